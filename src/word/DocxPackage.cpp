/*
 * Holds a docx package as a map of parts keyed by lower-case name. Each part is kept as raw bytes
 * until xml() asks for it; it then becomes a pugixml tree whose bytes are dropped, and the tree is
 * serialized back whenever bytes are needed again. Loading stores the zip entries, parses the
 * content types and every rels part (rewriting prefixed package XML into the default-namespace
 * form), finds the main part through the package officeDocument relationship, and checks its root
 * and prefixes. Relationship lookups go through the rels trees with a per-part id cache that is
 * dropped whenever a rels part may change. Content types, media reuse by byte content, unique part
 * names, drawing ids and bookmarks build on these.
 */
#include "word/DocxPackage.h"

#include "word/DocxTemplate.h"
#include "word/ImportMemo.h"
#include "word/OoxmlNames.h"
#include "word/WordError.h"
#include "word/XmlIo.h"
#include "word/XmlNamespaces.h"
#include "word/XmlTree.h"
#include "word/ZipArchive.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>

namespace korvo::word {

using Code = WordError::Code;

namespace {

// Gives each Impl a distinct instance number. It is atomic so that packages made on different
// threads still get distinct numbers.
std::atomic<quint64> g_nextInstance{1};

// A part as stored: its name in the original case, plus raw data or, once parsed, the xml tree.
// Parsing clears data, so from then on the tree alone is the content.
struct Part
{
    QString name;
    QByteArray data;
    std::unique_ptr<pugi::xml_document> xml;
};

// Only these parts are parsed by check(), and they are kept out of the content index used for
// media.
bool isXmlName(const QString& name)
{
    return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive);
}

// Lower-cased extension of the last path segment, or empty when that segment has no dot. E.g.
// "word/media/a.PNG" gives "png", while "word/media.v2/img" gives empty because its dot lies
// before the last slash.
QString extensionOf(const QString& name)
{
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? name.mid(dot + 1).toLower() : QString();
}

// Drops empty and "." segments, so leading, doubled and trailing slashes vanish, and resolves ".."
// against the segments before it. E.g. {"word","..","media","x.png"} gives "media/x.png". A ".."
// that would climb above the root makes the whole result empty.
QString normalize(const QStringList& segments)
{
    QStringList out;
    for (const QString& s : segments) {
        if (s.isEmpty() || s == QLatin1String("."))
            continue;
        if (s == QLatin1String("..")) {
            if (out.isEmpty())
                return {};
            out.removeLast();
        } else {
            out.append(s);
        }
    }
    return out.join(QLatin1Char('/'));
}

// The namespace URI an element's prefix (or its default namespace) is bound to.
const char* namespaceOf(pugi::xml_node element)
{
    const char* name = element.name();
    const char* colon = std::strchr(name, ':');
    // For "pr:Relationships" the attribute sought is "xmlns:pr"; an unprefixed name looks for the
    // default "xmlns".
    const std::string attribute =
        colon ? "xmlns:" + std::string(name, size_t(colon - name)) : std::string("xmlns");
    // Walks up through element ancestors only, so the nearest declaration wins; with no
    // declaration anywhere the result is an empty string.
    for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent()) {
        if (pugi::xml_attribute a = n.attribute(attribute.c_str()))
            return a.value();
    }
    return "";
}

// Brings a relationship or content-type part written with a namespace prefix
// (`<pr:Relationships xmlns:pr="...">`) into the usual form with a default namespace, so that it is
// read and extended like any other. Elements of other namespaces are no part of it and are dropped.
void normalizePackageXml(pugi::xml_document& doc, const char* ns)
{
    pugi::xml_node root = doc.document_element();
    // A tree is rewritten only when its root or a direct child element carries a prefix and the
    // root's prefix is bound to the expected namespace; otherwise it is left as it is.
    bool prefixed = std::strchr(root.name(), ':') != nullptr;
    for (pugi::xml_node c = root.first_child(); c && !prefixed; c = c.next_sibling())
        prefixed = c.type() == pugi::node_element && std::strchr(c.name(), ':') != nullptr;
    if (!prefixed || std::strcmp(namespaceOf(root), ns) != 0)
        return;
    // Foreign children are gathered first and removed afterwards, so that no node is removed while
    // the sibling walk still stands on it.
    QList<pugi::xml_node> foreign;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (std::strcmp(namespaceOf(c), ns) != 0)
            foreign.append(c);
    }
    for (pugi::xml_node c : foreign)
        root.remove_child(c);
    // Only the root and its direct children are renamed. Deeper elements and attributes keep their
    // names.
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element)
            c.set_name(XmlNamespaces::localName(c.name()));
    }
    root.set_name(XmlNamespaces::localName(root.name()));
    // The default namespace is set, added first among the attributes when absent, so the now
    // unprefixed names mean the expected namespace. The old prefix declaration is not removed.
    pugi::xml_attribute xmlns = root.attribute("xmlns");
    if (!xmlns)
        xmlns = root.prepend_attribute("xmlns");
    xmlns.set_value(ns);
}

bool isRelsName(const QString& name)
{
    return name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive);
}

} // namespace

struct DocxPackage::Impl
{
    // Lower-case keys make every lookup ignore case, while Part::name keeps the spelling used for
    // writing. The map keeps keys sorted, which fixes the order of partNames() and of the later
    // zip entries.
    std::map<QString, Part> parts; // key: lower-case name
    // Taken from the global counter at construction. A move carries the Impl, and its number,
    // along; clone() builds a new Impl and so gets a new number.
    quint64 instance = g_nextInstance++;
    // Size and depth limits applied whenever a part is parsed.
    PackageLimits limits;
    QString mainPart;
    unsigned nextDrawingId = 0; // 0: not yet scanned
    // Binary parts by their size: what is compared byte by byte when a part with some content is
    // looked for. Entries of parts replaced since are found wanting by the comparison.
    QMultiHash<qsizetype, QString> contentIndex;
    // False until findPartWithContent() builds the index. removePart() resets it, and
    // setPartData() only extends an index that is already built.
    bool contentIndexed = false;
    // One memo per source package instance, created empty on first request by importMemo().
    std::map<quint64, ImportMemo> memos;
    // Relationships of a part by id (the first of an id, as a scan finds it), made on the first
    // lookup: a document with a picture per question has thousands, looked up once per picture.
    // Key: lower-case rels part name. Dropped whenever the rels part may change.
    QHash<QString, QHash<QString, Relationship>> relsById;

    // Lower-cases the name like the keys of relsById, so the case of the given name does not
    // matter.
    void forgetRelationships(const QString& relsName) { relsById.remove(relsName.toLower()); }

    // Case-insensitive lookup. The pointer stays usable until that key is erased, because std::map
    // entries do not move when others are inserted.
    Part* find(const QString& name)
    {
        auto it = parts.find(name.toLower());
        return it == parts.end() ? nullptr : &it->second;
    }
    const Part* find(const QString& name) const
    {
        auto it = parts.find(name.toLower());
        return it == parts.end() ? nullptr : &it->second;
    }
};

// Each package owns its Impl through d; a moved-from package has no Impl left.
DocxPackage::DocxPackage() : d(std::make_unique<Impl>()) {}
DocxPackage::~DocxPackage() = default;
DocxPackage::DocxPackage(DocxPackage&&) noexcept = default;
DocxPackage& DocxPackage::operator=(DocxPackage&&) noexcept = default;

// Builds a package from the template parts without parsing any of them. The main part name is set
// directly instead of being read from the package relationships, so validateMain() does not run
// here.
DocxPackage DocxPackage::createEmpty()
{
    DocxPackage p;
    auto add = [&](const char* name, const QByteArray& data) {
        p.d->parts[QString::fromLatin1(name).toLower()] = Part{QString::fromLatin1(name), data, nullptr};
    };
    add("[Content_Types].xml", DocxTemplate::contentTypes());
    add("_rels/.rels", DocxTemplate::packageRels());
    add("word/_rels/document.xml.rels", DocxTemplate::documentRels());
    add("word/document.xml", DocxTemplate::document());
    add("word/styles.xml", DocxTemplate::styles());
    add("word/settings.xml", DocxTemplate::settings());
    add("docProps/core.xml", DocxTemplate::coreProperties());
    add("docProps/app.xml", DocxTemplate::appProperties());
    p.d->mainPart = QStringLiteral("word/document.xml");
    return p;
}

// load() throws WordError when a required part is missing or the main document is refused.
DocxPackage DocxPackage::fromBytes(const QByteArray& bytes, const PackageLimits& limits)
{
    DocxPackage p;
    p.load(bytes, limits);
    return p;
}

DocxPackage DocxPackage::fromFile(const QString& path, const PackageLimits& limits)
{
    DocxPackage p;
    p.load(ZipArchive::readFile(path, limits), limits);
    return p;
}

// Loads the bytes, then parses every .xml and .rels part, so that errors which only appear on
// parsing are reported too. The first WordError thrown becomes the result and success gives
// nullopt; exceptions of other types are not caught.
std::optional<WordError> DocxPackage::check(const QByteArray& bytes, const PackageLimits& limits)
{
    try {
        DocxPackage p = fromBytes(bytes, limits);
        for (const QString& name : p.partNames()) {
            if (isXmlName(name))
                p.xml(name);
        }
        return std::nullopt;
    } catch (const WordError& e) {
        return e;
    }
}

void DocxPackage::load(const QByteArray& bytes, const PackageLimits& limits)
{
    load(ZipArchive::read(bytes, limits), limits);
}

// Entries whose names differ only in case overwrite each other, and the later one is kept. Order
// matters here: parts are stored first, then the content types and rels parts are parsed, then the
// main part is found and checked.
void DocxPackage::load(const QList<ZipEntry>& entries, const PackageLimits& limits)
{
    d->limits = limits;
    for (const ZipEntry& e : entries)
        d->parts[e.name.toLower()] = Part{e.name, e.data, nullptr};
    if (!hasPart(QStringLiteral("[Content_Types].xml")))
        throw WordError(Code::MissingPart, QStringLiteral("[Content_Types].xml"));
    // Parsed at once, so a malformed or prefixed content-types part fails or is rewritten before
    // anything reads or extends it.
    xml(QStringLiteral("[Content_Types].xml"));
    if (!hasPart(QStringLiteral("_rels/.rels")))
        throw WordError(Code::MissingPart, QStringLiteral("_rels/.rels"));
    // Relationship parts are small; reading them now brings prefixed ones into their usual form
    // before anything is added to them or they are written back.
    for (const auto& [key, part] : d->parts) {
        if (isRelsName(key))
            xml(part.name);
    }
    // The first internal officeDocument relationship decides the main part. A strict-format
    // relationship seen before it matters only when no officeDocument relationship follows.
    bool strict = false;
    for (const Relationship& r : relationships(QString())) {
        if (r.type == QLatin1String(ooxml::relOfficeDocument) && !r.external) {
            // Resolved against the package root, so "word/document.xml" and "/word/document.xml"
            // both give "word/document.xml".
            d->mainPart = resolvePartName(QString(), r.target);
            break;
        }
        strict |= r.type == QLatin1String(ooxml::relStrictOfficeDocument);
    }
    if (d->mainPart.isEmpty() && strict)
        throw WordError(Code::StrictFormat, QStringLiteral("strict Office Open XML"));
    if (d->mainPart.isEmpty())
        throw WordError(Code::MissingPart, QStringLiteral("main document (no officeDocument relationship)"));
    if (!hasPart(d->mainPart))
        throw WordError(Code::MissingPart, QStringLiteral("main document %1").arg(d->mainPart));
    validateMain();
}

// Refuses main documents read by prefix: w bound to the strict namespace, a root other than
// w:document, or w not bound to the transitional namespace. Each usual prefix declared on the root
// must also be bound to its usual URI, and a w:body must exist.
void DocxPackage::validateMain()
{
    pugi::xml_node root = document().document_element();
    const QString rootName = QString::fromUtf8(root.name());
    const QString wUri = QString::fromUtf8(root.attribute("xmlns:w").value());
    if (wUri == QLatin1String(ooxml::nsStrictW))
        throw WordError(Code::StrictFormat, QStringLiteral("strict Office Open XML"));
    if (rootName != QLatin1String("w:document") || wUri != QLatin1String(ooxml::nsW))
        throw WordError(Code::Unsupported, QStringLiteral("main document root %1 (%2)").arg(rootName, wUri));
    // pugixml matches names literally: the usual prefixes must mean the usual namespaces.
    static const std::pair<const char*, const char*> expected[] = {
        {"xmlns:r", ooxml::nsR}, {"xmlns:wp", ooxml::nsWp},   {"xmlns:a", ooxml::nsA},
        {"xmlns:m", ooxml::nsM}, {"xmlns:mc", ooxml::nsMc},   {"xmlns:v", ooxml::nsV},
        {"xmlns:o", ooxml::nsO}, {"xmlns:wps", ooxml::nsWps}, {"xmlns:pic", ooxml::nsPic}};
    for (const auto& [attr, uri] : expected) {
        pugi::xml_attribute a = root.attribute(attr);
        // An absent declaration passes; only a prefix bound to some other URI is refused.
        if (a && qstrcmp(a.value(), uri) != 0)
            throw WordError(Code::Unsupported,
                            QStringLiteral("prefix %1 bound to %2")
                                .arg(QString::fromLatin1(attr), QString::fromUtf8(a.value())));
    }
    if (!root.child("w:body"))
        throw WordError(Code::Corrupt, QStringLiteral("main document has no body"));
}

// Copies every part as bytes, serializing parsed trees, so the copy shares no tree with this
// package and parses again on demand. The limits and the main part name are copied; memos, the
// content index and the relationship cache are not.
DocxPackage DocxPackage::clone() const
{
    DocxPackage p;
    p.d->limits = d->limits;
    p.d->mainPart = d->mainPart;
    for (const auto& [key, part] : d->parts)
        p.d->parts[key] = Part{part.name, part.xml ? XmlIo::serialize(*part.xml) : part.data, nullptr};
    return p;
}

// Builds the zip in memory. Parsed parts are serialized and the others are written as stored;
// after the two fixed parts, the rest follow in the sorted order of their lower-case keys.
QByteArray DocxPackage::toBytes() const
{
    QList<ZipEntry> entries;
    entries.reserve(int(d->parts.size()));
    auto put = [&](const Part& part) {
        const QString ext = extensionOf(part.name);
        // Already compressed image formats are stored as they are; every other extension,
        // including none, is compressed.
        const bool compressed = !(ext == QLatin1String("png") || ext == QLatin1String("jpg") ||
                                  ext == QLatin1String("jpeg") || ext == QLatin1String("gif"));
        entries.append({part.name, part.xml ? XmlIo::serialize(*part.xml) : part.data, compressed});
    };
    // Content types first: some readers look for it at the start.
    if (const Part* ct = d->find(QStringLiteral("[Content_Types].xml")))
        put(*ct);
    if (const Part* rels = d->find(QStringLiteral("_rels/.rels")))
        put(*rels);
    for (const auto& [key, part] : d->parts) {
        // Keys are lower-case, so the two fixed parts are skipped by their lower-case names to
        // keep them from being written twice.
        if (key == QLatin1String("[content_types].xml") || key == QLatin1String("_rels/.rels"))
            continue;
        put(part);
    }
    return ZipArchive::write(entries);
}

// QSaveFile writes to a temporary file and replaces path only on commit(), so a failed save leaves
// an existing file as it was. Any failing step throws WordError with Qt's error text.
void DocxPackage::saveToFile(const QString& path) const
{
    const QByteArray bytes = toBytes();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw WordError(Code::Io, QStringLiteral("%1: %2").arg(path, f.errorString()));
}

// True for a default-constructed package, which has no main part name; createEmpty() and a
// successful load() set one.
bool DocxPackage::isNull() const
{
    return d->mainPart.isEmpty();
}

quint64 DocxPackage::instanceId() const
{
    return d->instance;
}

QStringList DocxPackage::partNames() const
{
    QStringList names;
    for (const auto& [key, part] : d->parts)
        names.append(part.name);
    return names;
}

bool DocxPackage::hasPart(const QString& name) const
{
    return d->find(name) != nullptr;
}

// Returns the current content. A parsed part is serialized anew, so edits made through xml() show
// up; an unknown name gives empty bytes.
QByteArray DocxPackage::partData(const QString& name) const
{
    const Part* p = d->find(name);
    if (!p)
        return {};
    return p->xml ? XmlIo::serialize(*p->xml) : p->data;
}

// Replaces any part of that name, in any case, with raw bytes, discarding its parsed tree and its
// relationship cache. Names refused by ZipArchive::isSafeEntryName throw InvalidArgument. A
// non-empty content type adds or updates an override.
void DocxPackage::setPartData(const QString& name, const QByteArray& data, const QString& contentType)
{
    if (!ZipArchive::isSafeEntryName(name))
        throw WordError(Code::InvalidArgument, name);
    d->parts[name.toLower()] = Part{name, data, nullptr};
    d->forgetRelationships(name);
    // The contains() check keeps a part rewritten at the same size from being listed twice under
    // that size.
    if (d->contentIndexed && !isXmlName(name) && !d->contentIndex.contains(data.size(), name))
        d->contentIndex.insert(data.size(), name);
    if (!contentType.isEmpty())
        setContentTypeOverride(name, contentType);
}

// Removes by case-insensitive name and drops the whole content index, which the next search
// rebuilds. Content-type overrides and relationships naming the part are not touched here.
void DocxPackage::removePart(const QString& name)
{
    d->parts.erase(name.toLower());
    d->forgetRelationships(name);
    d->contentIndexed = false;
    d->contentIndex.clear();
}

// Throws MissingPart for an unknown name.
pugi::xml_document& DocxPackage::xml(const QString& name)
{
    // The caller may change what it gets.
    if (isRelsName(name))
        d->forgetRelationships(name);
    return parsed(name);
}

// Parses on first use within the package limits and keeps the tree, dropping the raw bytes. Rels
// and content-types parts are normalized right after parsing. Unlike xml(), it keeps the
// relationship cache, so internal callers use it when they keep that cache right themselves.
pugi::xml_document& DocxPackage::parsed(const QString& name)
{
    Part* p = d->find(name);
    if (!p)
        throw WordError(Code::MissingPart, name);
    if (!p->xml) {
        p->xml = XmlIo::parse(p->data, p->name, d->limits.maxXmlPartSize, d->limits.maxXmlDepth);
        if (isRelsName(p->name))
            normalizePackageXml(*p->xml, ooxml::nsPkgRels);
        else if (p->name.compare(QLatin1String("[Content_Types].xml"), Qt::CaseInsensitive) == 0)
            normalizePackageXml(*p->xml, ooxml::nsContentTypes);
        p->data.clear();
    }
    return *p->xml;
}

// Case-insensitive check; a missing part gives nullptr instead of the MissingPart error that xml()
// would throw.
pugi::xml_document* DocxPackage::xmlIfExists(const QString& name)
{
    return hasPart(name) ? &xml(name) : nullptr;
}

// Makes an empty root element named rootName, carrying the template's namespace declarations. It
// is stored through setPartData(), replacing any part of that name, and its parsed tree is
// returned.
pugi::xml_document& DocxPackage::createXmlPart(const QString& name, const char* rootName,
                                               const QString& contentType)
{
    QByteArray data = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><)") + rootName +
                      DocxTemplate::rootNamespaces() + "/>";
    setPartData(name, data, contentType);
    return xml(name);
}

QString DocxPackage::mainPartName() const
{
    return d->mainPart;
}

pugi::xml_document& DocxPackage::document()
{
    return xml(d->mainPart);
}

// Null node when the root has no w:body; validateMain() refuses that case for loaded packages.
pugi::xml_node DocxPackage::body()
{
    return document().document_element().child("w:body");
}

// ---- relationships --------------------------------------------------------------------------------

QString DocxPackage::relsPartName(const QString& sourcePart)
{
    // E.g. "word/document.xml" gives "word/_rels/document.xml.rels", and the empty source,
    // standing for the package itself, gives "_rels/.rels".
    const int slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : sourcePart.left(slash + 1);
    const QString file = sourcePart.mid(slash + 1);
    return folder + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

QString DocxPackage::resolvePartName(const QString& sourcePart, const QString& target)
{
    // Cuts off any fragment after '#' and decodes percent escapes before joining the path. E.g.
    // from "word/document.xml", "media/image%201.png" gives "word/media/image 1.png" and
    // "../customXml/item1.xml" gives "customXml/item1.xml".
    QString t = target;
    const int hash = t.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        t.truncate(hash);
    t = QString::fromUtf8(QByteArray::fromPercentEncoding(t.toUtf8()));
    // An absolute target ignores the source folder; its leading empty segment vanishes in
    // normalize().
    if (t.startsWith(QLatin1Char('/')))
        return normalize(t.split(QLatin1Char('/')));
    const int slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : sourcePart.left(slash);
    return normalize((folder + QLatin1Char('/') + t).split(QLatin1Char('/')));
}

QString DocxPackage::relativeTarget(const QString& sourcePart, const QString& partName)
{
    // For parts in the source's folder or below it gives a relative path, e.g.
    // "word/media/image1.png" from "word/document.xml" gives "media/image1.png". Anything else,
    // and any part seen from a root-level source, gets an absolute "/..." target.
    const int slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : sourcePart.left(slash + 1);
    if (!folder.isEmpty() && partName.startsWith(folder))
        return partName.mid(folder.size());
    return QLatin1Char('/') + partName;
}

// Missing attributes read as empty strings. Only a TargetMode of exactly "External" marks an
// external target.
Relationship DocxPackage::readRelationship(pugi::xml_node r)
{
    return {QString::fromUtf8(r.attribute("Id").value()), QString::fromUtf8(r.attribute("Type").value()),
            QString::fromUtf8(r.attribute("Target").value()),
            qstrcmp(r.attribute("TargetMode").value(), "External") == 0};
}

// All relationships of a source part in document order, duplicates included; a missing rels part
// gives an empty list. It reads through parsed() so the id cache survives.
QList<Relationship> DocxPackage::relationships(const QString& sourcePart)
{
    QList<Relationship> out;
    const QString relsName = relsPartName(sourcePart);
    if (!hasPart(relsName))
        return out;
    for (pugi::xml_node r : parsed(relsName).document_element().children("Relationship"))
        out.append(readRelationship(r));
    return out;
}

// Looks the id up in a per-rels-part hash built on first use; when several relationships share an
// id, the first in document order wins. A missing rels part gives an invalid Relationship.
Relationship DocxPackage::relationship(const QString& sourcePart, const QString& id)
{
    const QString relsName = relsPartName(sourcePart);
    if (!hasPart(relsName))
        return {};
    const QString key = relsName.toLower();
    auto index = d->relsById.find(key);
    if (index == d->relsById.end()) {
        QHash<QString, Relationship> byId;
        for (pugi::xml_node r : parsed(relsName).document_element().children("Relationship")) {
            Relationship rel = readRelationship(r);
            if (!byId.contains(rel.id))
                byId.insert(rel.id, std::move(rel));
        }
        index = d->relsById.insert(key, std::move(byId));
    }
    // An empty id gives an invalid Relationship even when a relationship with an empty Id was
    // indexed.
    if (const auto found = index->constFind(id); found != index->constEnd())
        return id.isEmpty() ? Relationship() : *found;
    // Not among those indexed: one appended through xml() since is found as before.
    const QByteArray utf8 = id.toUtf8();
    pugi::xml_node r =
        parsed(relsName).document_element().find_child_by_attribute("Relationship", "Id", utf8.constData());
    return r && !id.isEmpty() ? readRelationship(r) : Relationship();
}

// Returns the id of an existing relationship with the same type, target and mode, compared
// exactly. Otherwise it appends one numbered past the highest "rId<n>": with rId1, rId7 and image3
// present the new id is rId8. A missing rels part is first created empty.
QString DocxPackage::addRelationship(const QString& sourcePart, const QString& type, const QString& target,
                                     bool external)
{
    const QString relsName = relsPartName(sourcePart);
    if (!hasPart(relsName))
        setPartData(
            relsName,
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)");
    pugi::xml_node root = parsed(relsName).document_element();
    // Reuse an identical relationship.
    for (pugi::xml_node r : root.children("Relationship")) {
        if (QString::fromUtf8(r.attribute("Type").value()) == type &&
            QString::fromUtf8(r.attribute("Target").value()) == target &&
            (qstrcmp(r.attribute("TargetMode").value(), "External") == 0) == external)
            return QString::fromUtf8(r.attribute("Id").value());
    }
    int highest = 0;
    for (pugi::xml_node r : root.children("Relationship")) {
        const char* id = r.attribute("Id").value();
        // atoi reads only leading digits, so "rId12a" counts as 12 and "rIdx" as 0.
        if (qstrncmp(id, "rId", 3) == 0)
            highest = qMax(highest, atoi(id + 3));
    }
    const QString id = QStringLiteral("rId%1").arg(highest + 1);
    pugi::xml_node r = root.append_child("Relationship");
    r.append_attribute("Id") = id.toUtf8().constData();
    r.append_attribute("Type") = type.toUtf8().constData();
    r.append_attribute("Target") = target.toUtf8().constData();
    if (external)
        r.append_attribute("TargetMode") = "External";
    // A cache that is already built gets the new entry, so it need not be rebuilt; without a cache
    // the next lookup builds one from the tree.
    if (auto index = d->relsById.find(relsName.toLower()); index != d->relsById.end() && !index->contains(id))
        index->insert(id, readRelationship(r));
    return id;
}

// Removes only the first relationship with that id; the target part itself stays.
void DocxPackage::removeRelationship(const QString& sourcePart, const QString& id)
{
    const QString relsName = relsPartName(sourcePart);
    if (!hasPart(relsName))
        return;
    // The cache is dropped before the tree changes, so later lookups rebuild it.
    d->forgetRelationships(relsName);
    pugi::xml_node root = parsed(relsName).document_element();
    const QByteArray key = id.toUtf8();
    if (pugi::xml_node r = root.find_child_by_attribute("Relationship", "Id", key.constData()))
        root.remove_child(r);
}

// Gives the stored spelling of an existing internal target part. An unknown id, an external
// target, or a target with no such part gives an empty string.
QString DocxPackage::targetPart(const QString& sourcePart, const QString& id)
{
    const Relationship r = relationship(sourcePart, id);
    if (!r.isValid() || r.external)
        return {};
    const QString name = resolvePartName(sourcePart, r.target);
    const Part* p = d->find(name);
    return p ? p->name : QString();
}

// First internal relationship of the type from the main part whose target exists; relationships
// pointing at missing parts are passed over.
QString DocxPackage::mainRelatedPart(const char* type)
{
    const QString t = QString::fromLatin1(type);
    for (const Relationship& r : relationships(d->mainPart)) {
        if (r.type == t && !r.external) {
            const QString name = resolvePartName(d->mainPart, r.target);
            if (const Part* p = d->find(name))
                return p->name;
        }
    }
    return {};
}

// ---- content types --------------------------------------------------------------------------------

QString DocxPackage::contentTypeForExtension(const QString& extension)
{
    // Fixed table keyed by lower-case extension; unknown extensions fall back to
    // application/octet-stream.
    static const QHash<QString, QString> types = {
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},
        {QStringLiteral("tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("wmf"), QStringLiteral("image/x-wmf")},
        {QStringLiteral("emf"), QStringLiteral("image/x-emf")},
        {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
        {QStringLiteral("bin"), QString::fromLatin1(ooxml::ctOleObject)},
        {QStringLiteral("xml"), QStringLiteral("application/xml")},
        {QStringLiteral("rels"), QString::fromLatin1(ooxml::ctRels)},
        {QStringLiteral("xlsx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("docx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
    };
    return types.value(extension.toLower(), QStringLiteral("application/octet-stream"));
}

// An Override for "/partName", compared without case, wins; otherwise the Default for the part's
// extension applies, and otherwise the result is empty. It parses the content-types part through
// xml(), which throws if that part is gone.
QString DocxPackage::contentType(const QString& partName)
{
    pugi::xml_node types = xml(QStringLiteral("[Content_Types].xml")).document_element();
    const QString slashed = QLatin1Char('/') + partName;
    for (pugi::xml_node o : types.children("Override")) {
        if (QString::fromUtf8(o.attribute("PartName").value()).compare(slashed, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(o.attribute("ContentType").value());
    }
    const QString ext = extensionOf(partName);
    for (pugi::xml_node o : types.children("Default")) {
        if (QString::fromUtf8(o.attribute("Extension").value()).compare(ext, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(o.attribute("ContentType").value());
    }
    return {};
}

// Updates the first matching Override in place or appends a new one. The part name is stored with
// a leading slash, as the content-types part writes it.
void DocxPackage::setContentTypeOverride(const QString& partName, const QString& contentType)
{
    pugi::xml_node types = xml(QStringLiteral("[Content_Types].xml")).document_element();
    const QString slashed = QLatin1Char('/') + partName;
    for (pugi::xml_node o : types.children("Override")) {
        if (QString::fromUtf8(o.attribute("PartName").value()).compare(slashed, Qt::CaseInsensitive) == 0) {
            o.attribute("ContentType").set_value(contentType.toUtf8().constData());
            return;
        }
    }
    pugi::xml_node o = types.append_child("Override");
    o.append_attribute("PartName") = slashed.toUtf8().constData();
    o.append_attribute("ContentType") = contentType.toUtf8().constData();
}

// Adds a Default for the extension, stored lower-case, only when none exists. An existing Default
// with another type is kept, which is why addMedia() may add an Override as well.
void DocxPackage::ensureDefaultContentType(const QString& extension, const QString& contentType)
{
    pugi::xml_node types = xml(QStringLiteral("[Content_Types].xml")).document_element();
    for (pugi::xml_node o : types.children("Default")) {
        if (QString::fromUtf8(o.attribute("Extension").value()).compare(extension, Qt::CaseInsensitive) == 0)
            return;
    }
    // Defaults come before overrides.
    pugi::xml_node first = types.child("Override");
    pugi::xml_node o = first ? types.insert_child_before("Default", first) : types.append_child("Default");
    o.append_attribute("Extension") = extension.toLower().toUtf8().constData();
    o.append_attribute("ContentType") = contentType.toUtf8().constData();
}

// ---- well-known parts -----------------------------------------------------------------------------

namespace {

// Returns the main part's related part of a type. When there is none and create is set, a part
// already stored at the fixed name is reused or else created empty with its content type, and a
// relationship from the main part is added.
pugi::xml_document* relatedXml(DocxPackage& p, const char* relType, const char* partName, const char* root,
                               const char* contentType, bool create)
{
    QString name = p.mainRelatedPart(relType);
    if (!name.isEmpty())
        return &p.xml(name);
    if (!create)
        return nullptr;
    name = QString::fromLatin1(partName);
    if (!p.hasPart(name))
        p.createXmlPart(name, root, QString::fromLatin1(contentType));
    p.addRelationship(p.mainPartName(), QString::fromLatin1(relType),
                      DocxPackage::relativeTarget(p.mainPartName(), name));
    return &p.xml(name);
}

} // namespace

// Like relatedXml(), but creates the part from the template styles, replacing any part already
// stored at word/styles.xml.
pugi::xml_document* DocxPackage::styles(bool create)
{
    QString name = mainRelatedPart(ooxml::relStyles);
    if (!name.isEmpty())
        return &xml(name);
    if (!create)
        return nullptr;
    setPartData(QStringLiteral("word/styles.xml"), DocxTemplate::styles(),
                QString::fromLatin1(ooxml::ctStyles));
    addRelationship(d->mainPart, QString::fromLatin1(ooxml::relStyles),
                    relativeTarget(d->mainPart, QStringLiteral("word/styles.xml")));
    return &xml(QStringLiteral("word/styles.xml"));
}

// When create is set and none is related, creates one with a bare w:numbering root.
pugi::xml_document* DocxPackage::numbering(bool create)
{
    return relatedXml(*this, ooxml::relNumbering, "word/numbering.xml", "w:numbering", ooxml::ctNumbering,
                      create);
}

// Same pattern as styles(), using the template settings at word/settings.xml.
pugi::xml_document* DocxPackage::settings(bool create)
{
    QString name = mainRelatedPart(ooxml::relSettings);
    if (!name.isEmpty())
        return &xml(name);
    if (!create)
        return nullptr;
    setPartData(QStringLiteral("word/settings.xml"), DocxTemplate::settings(),
                QString::fromLatin1(ooxml::ctSettings));
    addRelationship(d->mainPart, QString::fromLatin1(ooxml::relSettings),
                    relativeTarget(d->mainPart, QStringLiteral("word/settings.xml")));
    return &xml(QStringLiteral("word/settings.xml"));
}

// ---- media ----------------------------------------------------------------------------------------

QString DocxPackage::uniquePartName(const QString& folder, const QString& base,
                                    const QString& extension) const
{
    // Counts up from 1 until a name is free, compared without case. E.g. with
    // word/media/image1.png and image2.png present, ("word/media", "image", "PNG") gives
    // word/media/image3.png.
    const QString prefix = folder.isEmpty() ? base : folder + QLatin1Char('/') + base;
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension.toLower();
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i) + suffix;
        if (!hasPart(name))
            return name;
    }
}

// Finds a stored binary part with exactly these bytes. A size index over the unparsed non-XML
// parts is built lazily; parts of the same size are then compared in full, so stale or
// since-parsed entries fail that check.
QString DocxPackage::findPartWithContent(const QByteArray& bytes)
{
    if (!d->contentIndexed) {
        d->contentIndex.clear();
        for (const auto& [key, part] : d->parts) {
            if (!part.xml && !isXmlName(part.name))
                d->contentIndex.insert(part.data.size(), part.name);
        }
        d->contentIndexed = true;
    }
    // QMultiHash keeps the values of one key next to each other, so iteration stops at the first
    // entry with another size.
    for (auto it = d->contentIndex.constFind(bytes.size());
         it != d->contentIndex.constEnd() && it.key() == bytes.size(); ++it) {
        const Part* p = d->find(it.value());
        if (p && !p->xml && p->data == bytes)
            return p->name;
    }
    return {};
}

// Reuses any part with identical bytes, whatever its name or extension, and always returns a
// relationship id from sourcePart to it. A new part goes to word/embeddings/oleObject<n> for OLE
// and package types, and to word/media/image<n> otherwise.
QString DocxPackage::addMedia(const QString& sourcePart, const QByteArray& bytes, const QString& extension,
                              const char* relType)
{
    const QString ext = extension.toLower();
    QString name = findPartWithContent(bytes);
    if (name.isEmpty()) {
        const bool ole =
            qstrcmp(relType, ooxml::relOleObject) == 0 || qstrcmp(relType, ooxml::relPackage) == 0;
        name = ole ? uniquePartName(QStringLiteral("word/embeddings"), QStringLiteral("oleObject"), ext)
                   : uniquePartName(QStringLiteral("word/media"), QStringLiteral("image"), ext);
        setPartData(name, bytes);
        const QString type = contentTypeForExtension(ext);
        // Adds the extension's Default when there is none. If a Default with a different type
        // already exists, the Override below gives this part the expected type instead.
        if (contentType(name).isEmpty() || contentType(name) != type)
            ensureDefaultContentType(ext, type);
        if (contentType(name) != type)
            setContentTypeOverride(name, type);
    }
    return addRelationship(sourcePart, QString::fromLatin1(relType), relativeTarget(sourcePart, name));
}

QString DocxPackage::addImage(const QString& sourcePart, const QByteArray& bytes, const QString& extension)
{
    return addMedia(sourcePart, bytes, extension, ooxml::relImage);
}

// Existing internal header and footer targets of the main part, in relationship order; a part
// related twice appears twice.
QStringList DocxPackage::headerFooterParts()
{
    QStringList out;
    for (const Relationship& r : relationships(d->mainPart)) {
        if (!r.external &&
            (r.type == QLatin1String(ooxml::relHeader) || r.type == QLatin1String(ooxml::relFooter))) {
            const QString name = resolvePartName(d->mainPart, r.target);
            if (const Part* p = d->find(name))
                out.append(p->name);
        }
    }
    return out;
}

// The main part first, then each existing part reached from it by a header, footer, footnotes,
// endnotes or comments relationship, listed once.
QStringList DocxPackage::storyParts()
{
    static const char* const storyTypes[] = {ooxml::relHeader, ooxml::relFooter, ooxml::relFootnotes,
                                             ooxml::relEndnotes, ooxml::relComments};
    QStringList out{d->mainPart};
    for (const Relationship& r : relationships(d->mainPart)) {
        if (r.external || std::none_of(std::begin(storyTypes), std::end(storyTypes),
                                       [&](const char* t) { return r.type == QLatin1String(t); }))
            continue;
        if (const Part* p = d->find(resolvePartName(d->mainPart, r.target)); p && !out.contains(p->name))
            out.append(p->name);
    }
    return out;
}

// The first call scans every story part for wp:docPr elements, matched by namespace URI rather
// than by prefix, and starts after the highest id; later calls just count up. E.g. ids 1, 4 and 2
// give 5, then 6. A missing id reads as 0.
unsigned DocxPackage::nextDrawingId()
{
    if (d->nextDrawingId == 0) {
        unsigned highest = 0;
        for (const QString& name : storyParts()) {
            NamespaceScope scope;
            XmlTree::walk(xml(name).document_element(), scope,
                          [&](pugi::xml_node e, const NamespaceScope& s) {
                              if (s.elementUri(e.name()) == ooxml::nsWp &&
                                  !std::strcmp(XmlNamespaces::localName(e.name()), "docPr"))
                                  highest = qMax(highest, e.attribute("id").as_uint());
                              return true;
                          });
        }
        d->nextDrawingId = highest + 1;
    }
    return d->nextDrawingId++;
}

// Collects across all story parts every bookmarkStart name and the highest w:id of any bookmark
// start or end, with a missing id counting as -1. Matching goes by namespace URI, so any prefix
// bound to the w namespace counts.
DocxPackage::Bookmarks DocxPackage::bookmarks()
{
    Bookmarks found;
    for (const QString& name : storyParts()) {
        NamespaceScope scope;
        XmlTree::walk(xml(name).document_element(), scope, [&](pugi::xml_node e, const NamespaceScope& s) {
            if (s.elementUri(e.name()) != ooxml::nsW)
                return true;
            const char* local = XmlNamespaces::localName(e.name());
            const bool start = !std::strcmp(local, "bookmarkStart");
            if (start || !std::strcmp(local, "bookmarkEnd")) {
                found.highestId =
                    qMax(found.highestId, XmlNamespaces::attribute(e, s, ooxml::nsW, "id").as_int(-1));
                if (start)
                    found.names.insert(
                        QString::fromUtf8(XmlNamespaces::attribute(e, s, ooxml::nsW, "name").value()));
            }
            return true;
        });
    }
    return found;
}

// An id at or past the next one moves the counter beyond it, so it is not handed out again. Before
// the first scan it does nothing, leaving the scan to find the highest id.
void DocxPackage::noteDrawingId(unsigned id)
{
    if (d->nextDrawingId != 0 && id >= d->nextDrawingId)
        d->nextDrawingId = id + 1;
}

// Creates an empty memo on first use. The reference stays valid because std::map entries do not
// move when others are added.
ImportMemo& DocxPackage::importMemo(quint64 sourceInstance)
{
    return d->memos[sourceInstance];
}

} // namespace korvo::word
