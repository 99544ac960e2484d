#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace korvo::word {

class DocxPackage;

// Windows metafile pictures (WMF, EMF: the previews of equations and other embedded objects), which no
// browser shows, turned into pictures a web copy can carry: PNG drawn by LibreOffice, all pictures of
// a document in one run, or, when LibreOffice is missing or cannot draw one, a placeholder picture
// (SVG) that names the object. Conversions are remembered by content for the life of the process, so
// saving a document again or cutting questions out of a converted document runs LibreOffice no more.
class MetafilePictures
{
public:
    struct Picture
    {
        QByteArray data;
        QString suffix; // "wmf" or "emf"
    };

    static bool isMetafile(const QString& contentType, const QString& partName);

    // PNG of each picture, in order; an empty entry where it could not be converted. Never throws.
    static QList<QByteArray> toPng(const QList<Picture>& pictures);
    // PNG of the metafile pictures of a document's body by part name, converted when `convert` (else
    // only those remembered); pictures without one are left out. Throws WordError on damaged parts.
    static QHash<QString, QByteArray> forDocument(DocxPackage& document, bool convert);
    // Converts the metafile pictures of a document's body ahead of writing its web copies or those of
    // pieces cut out of it (an import document, before its questions are saved).
    static void prepare(DocxPackage& document) { forDocument(document, true); }

    // The PNG remembered for these bytes, or empty.
    static QByteArray cached(const QByteArray& metafile);

    // A framed picture of the given size in points showing the name.
    static QByteArray placeholderSvg(const QString& name, double widthPt, double heightPt);
};

} // namespace korvo::word
