#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace korvo::word {

// Something a relationship of carried XML points at: a part (its bytes travel along) or an external
// address.
struct XmlResource
{
    QString id;     // the r:… value used inside the XML
    QString type;   // relationship type
    QString target; // the external address; for parts the source's target (for its file name)
    bool external = false;
    QByteArray data; // the part's bytes
};

// WordprocessingML the editor carries without editing it: an equation, text box, field, embedded
// object, note reference or complex table, or the original markup of a picture. It holds everything
// its XML refers to outside itself, so that it can be written into the document it came from as well
// as pasted into another one.
struct XmlPayload
{
    enum class Kind
    {
        Picture,
        Equation,
        TextBox,
        Field,
        Drawing,
        EmbeddedObject,
        Note,
        Marker, // zero-width (bookmark and permission marks)
        Table,
        Other,
    };

    Kind kind = Kind::Other;
    QByteArray xml;                                  // one or more sibling elements
    QList<QPair<QByteArray, QByteArray>> namespaces; // prefix and URI declared by the source document
    QByteArray ignorable;                            // the source root's mc:Ignorable
    QList<XmlResource> resources;
    QString hint;       // text shown in the placeholder
    bool block = false; // a body-level element, written between paragraphs

    bool isNull() const { return xml.isEmpty(); }
    QByteArray toBytes() const;
    static XmlPayload fromBytes(const QByteArray& bytes);

    // The short name of the kind shown in placeholders ("公式", "文本框" ...).
    static QString kindLabel(Kind kind);
    // Bytes of the first picture among the resources that Qt can decode, for a preview.
    QByteArray previewImage() const;
};

} // namespace korvo::word
