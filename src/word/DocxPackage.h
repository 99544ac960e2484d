#pragma once

#include "word/PackageLimits.h"
#include "word/Relationship.h"
#include "word/WordError.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <pugixml.hpp>

#include <memory>
#include <optional>

namespace korvo::word {

struct ZipEntry;

struct ImportMemo;

// A WordprocessingML package held in memory: the zip entries, with XML parts parsed on first use and
// written back on save. Part names are package paths without the leading slash
// ("word/document.xml"); lookups ignore ASCII case as packages require.
//
// Reading from outside is bounded (PackageLimits) and every failure is a WordError. The main document
// is checked on load: transitional WordprocessingML with the usual `w:` prefix and a body. Other XML
// parts are parsed, with the same bounds, when first used. Relationship and content-type parts are
// read namespace-aware and kept in their usual unprefixed form.
class DocxPackage
{
public:
    DocxPackage();
    ~DocxPackage();
    DocxPackage(DocxPackage&&) noexcept;
    DocxPackage& operator=(DocxPackage&&) noexcept;
    DocxPackage(const DocxPackage&) = delete;
    DocxPackage& operator=(const DocxPackage&) = delete;

    // A new document: one empty paragraph, A4 portrait, styles with 宋体/Times New Roman 10.5 pt.
    static DocxPackage createEmpty();
    static DocxPackage fromBytes(const QByteArray& bytes, const PackageLimits& limits = {});
    static DocxPackage fromFile(const QString& path, const PackageLimits& limits = {});
    // Whether bytes from outside (a stored document, an archive entry) are a package this engine
    // reads: what fromBytes() refuses, and every XML part damaged, with a DTD or nested too deeply.
    // The error says why; nothing when the document is fine.
    static std::optional<WordError> check(const QByteArray& bytes, const PackageLimits& limits = {});

    DocxPackage clone() const;
    QByteArray toBytes() const;
    // Writes through a temporary file and renames it into place.
    void saveToFile(const QString& path) const;

    bool isNull() const;
    // Distinguishes package instances (a clone gets a new one); used to remember imports per source.
    quint64 instanceId() const;

    // Parts.
    QStringList partNames() const;
    bool hasPart(const QString& name) const;
    QByteArray partData(const QString& name) const; // current bytes (XML serialized if parsed)
    void setPartData(const QString& name, const QByteArray& data, const QString& contentType = {});
    void removePart(const QString& name);
    // Parsed XML of a part; throws WordError when missing or damaged. Changes are saved.
    pugi::xml_document& xml(const QString& name);
    pugi::xml_document* xmlIfExists(const QString& name);
    // A new empty XML part with the given root element (name with prefix) and content type.
    pugi::xml_document& createXmlPart(const QString& name, const char* rootName, const QString& contentType);

    // The main document.
    QString mainPartName() const;
    pugi::xml_document& document();
    pugi::xml_node body();

    // Relationships of a part.
    static QString relsPartName(const QString& sourcePart);
    QList<Relationship> relationships(const QString& sourcePart);
    Relationship relationship(const QString& sourcePart, const QString& id);
    QString addRelationship(const QString& sourcePart, const QString& type, const QString& target,
                            bool external = false);
    void removeRelationship(const QString& sourcePart, const QString& id);
    // The part a relationship points at ("" for external or dangling targets).
    QString targetPart(const QString& sourcePart, const QString& id);
    // Resolves a target against the folder of the source part; "" when it leaves the package.
    static QString resolvePartName(const QString& sourcePart, const QString& target);
    static QString relativeTarget(const QString& sourcePart, const QString& partName);
    // First relationship of the main document of the type, or "" (e.g. ooxml::relStyles).
    QString mainRelatedPart(const char* type);

    // Content types.
    QString contentType(const QString& partName);
    void setContentTypeOverride(const QString& partName, const QString& contentType);
    void ensureDefaultContentType(const QString& extension, const QString& contentType);
    static QString contentTypeForExtension(const QString& extension);

    // Well-known parts of the main document, created when asked to and missing.
    pugi::xml_document* styles(bool create);
    pugi::xml_document* numbering(bool create);
    pugi::xml_document* settings(bool create);

    // Adds binary content (an image, an embedded object) as a new part related from sourcePart and
    // returns the relationship id. Identical bytes already in the package are reused.
    QString addMedia(const QString& sourcePart, const QByteArray& bytes, const QString& extension,
                     const char* relType);
    QString addImage(const QString& sourcePart, const QByteArray& bytes, const QString& extension);
    QString uniquePartName(const QString& folder, const QString& base, const QString& extension) const;
    // A package part holding these bytes already, or "".
    QString findPartWithContent(const QByteArray& bytes);

    // Header and footer parts related from the main document.
    QStringList headerFooterParts();
    // The parts that hold the document's text: the main document, headers, footers, footnotes,
    // endnotes and comments. Drawing and bookmark ids are unique across all of them.
    QStringList storyParts();
    // One more than the largest drawing object id (wp:docPr/@id, by namespace) of the story parts.
    unsigned nextDrawingId();
    void noteDrawingId(unsigned id);

    // The bookmarks of the story parts as they are now: the largest id (-1 when there is none) and
    // the names in use.
    struct Bookmarks
    {
        int highestId = -1;
        QSet<QString> names;
    };
    Bookmarks bookmarks();

    // Imports remembered per source instance, so that consecutive pastes from one source share lists.
    ImportMemo& importMemo(quint64 sourceInstance);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    void load(const QByteArray& bytes, const PackageLimits& limits);
    void load(const QList<ZipEntry>& entries, const PackageLimits& limits);
    void validateMain();
    // xml() without forgetting what is known of a rels part: for lookups that change nothing.
    pugi::xml_document& parsed(const QString& name);
    static Relationship readRelationship(pugi::xml_node r);
};

} // namespace korvo::word
