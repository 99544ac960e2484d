#include "word/ContentImporter.h"

#include "word/DocxPackage.h"
#include "word/ImportMemo.h"
#include "word/OoxmlNames.h"

#include <QRandomGenerator>

#include <cstring>
#include <vector>

namespace korvo::word {

namespace {

bool is(pugi::xml_node n, const char* name)
{
    return std::strcmp(n.name(), name) == 0;
}

QString str(const char* s)
{
    return QString::fromUtf8(s);
}

QByteArray bytes(const QString& s)
{
    return s.toUtf8();
}

int maxIntAttribute(pugi::xml_node root, const char* element, const char* attribute)
{
    int highest = -1;
    for (pugi::xml_node c : root.children(element))
        highest = qMax(highest, c.attribute(attribute).as_int());
    return highest;
}

void collectElements(pugi::xml_node root, std::vector<pugi::xml_node>& out)
{
    out.push_back(root);
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element)
            collectElements(c, out);
    }
}

QString baseNameOf(const QString& partName, QString* folder, QString* extension)
{
    const int slash = partName.lastIndexOf(QLatin1Char('/'));
    *folder = slash < 0 ? QString() : partName.left(slash);
    QString file = partName.mid(slash + 1);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    *extension = dot < 0 ? QString() : file.mid(dot + 1);
    QString base = dot < 0 ? file : file.left(dot);
    while (!base.isEmpty() && base.back().isDigit())
        base.chop(1);
    return base.isEmpty() ? QStringLiteral("part") : base;
}

const char* const noteSeparators =
    R"(<w:%1 w:type="separator" w:id="-1"><w:p><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:r><w:separator/></w:r></w:p></w:%1>)"
    R"(<w:%1 w:type="continuationSeparator" w:id="0"><w:p><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:r><w:continuationSeparator/></w:r></w:p></w:%1>)";

} // namespace

ContentImporter::ContentImporter(DocxPackage& source, DocxPackage& target)
    : m_source(source), m_target(target), m_memo(target.importMemo(source.instanceId())),
      m_sourceMain(source.mainPartName()), m_targetMain(target.mainPartName())
{
}

pugi::xml_node ContentImporter::importNode(pugi::xml_node node, pugi::xml_node parent, pugi::xml_node before)
{
    mergeNamespaces();
    pugi::xml_node copy = before ? parent.insert_copy_before(node, before) : parent.append_copy(node);
    remap(copy, m_sourceMain, m_targetMain);
    return copy;
}

void ContentImporter::mergeNamespaces()
{
    if (m_namespacesMerged)
        return;
    m_namespacesMerged = true;
    pugi::xml_node src = m_source.document().document_element();
    pugi::xml_node dst = m_target.document().document_element();
    for (pugi::xml_attribute a : src.attributes()) {
        if (std::strncmp(a.name(), "xmlns:", 6) == 0 && !dst.attribute(a.name()))
            dst.append_attribute(a.name()) = a.value();
    }
    // Prefixes the source lets readers ignore stay ignorable in the target.
    const QStringList srcIgnorable =
        str(src.attribute("mc:Ignorable").value()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (srcIgnorable.isEmpty())
        return;
    pugi::xml_attribute dstAttr = dst.attribute("mc:Ignorable");
    QStringList merged = str(dstAttr.value()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& p : srcIgnorable) {
        if (!merged.contains(p) && dst.attribute(bytes(QStringLiteral("xmlns:") + p).constData()))
            merged.append(p);
    }
    if (!dstAttr)
        dstAttr = dst.append_attribute("mc:Ignorable");
    dstAttr.set_value(bytes(merged.join(QLatin1Char(' '))).constData());
}

void ContentImporter::remap(pugi::xml_node copy, const QString& sourcePart, const QString& targetPart)
{
    std::vector<pugi::xml_node> elements;
    collectElements(copy, elements);
    std::vector<pugi::xml_node> doomed;

    for (pugi::xml_node e : elements) {
        const char* n = e.name();
        // Section settings and header/footer links belong to the source's layout.
        if (is(e, "w:sectPr") && is(e.parent(), "w:pPr")) {
            doomed.push_back(e);
            continue;
        }
        if (is(e, "w:commentRangeStart") || is(e, "w:commentRangeEnd") || is(e, "w:commentReference")) {
            doomed.push_back(e);
            continue;
        }
        // Relationship references.
        for (pugi::xml_attribute a = e.first_attribute(); a;) {
            pugi::xml_attribute next = a.next_attribute();
            const char* an = a.name();
            if (an[0] == 'r' && an[1] == ':' && *a.value()) {
                a.set_value(bytes(mapRelationship(sourcePart, str(a.value()), targetPart)).constData());
            } else if (!std::strcmp(an, "w14:paraId") || !std::strcmp(an, "w14:textId")) {
                e.remove_attribute(a);
            }
            a = next;
        }
        if (n[0] == 'w' && n[1] == ':') {
            const char* l = n + 2;
            if (!std::strcmp(l, "pStyle") || !std::strcmp(l, "rStyle") || !std::strcmp(l, "tblStyle")) {
                pugi::xml_attribute v = e.attribute("w:val");
                v.set_value(bytes(mapStyle(str(v.value()))).constData());
            } else if (!std::strcmp(l, "numId") && is(e.parent(), "w:numPr")) {
                pugi::xml_attribute v = e.attribute("w:val");
                v.set_value(bytes(mapNumbering(str(v.value()))).constData());
            } else if (!std::strcmp(l, "footnoteReference") || !std::strcmp(l, "endnoteReference")) {
                pugi::xml_attribute v = e.attribute("w:id");
                v.set_value(bytes(mapNote(l[0] == 'f', str(v.value()))).constData());
            } else if (!std::strcmp(l, "bookmarkStart") || !std::strcmp(l, "bookmarkEnd")) {
                const bool start = l[8] == 'S';
                const QString name = str(e.attribute("w:name").value());
                const QString id = str(e.attribute("w:id").value());
                if (start && name == QLatin1String("_GoBack")) {
                    m_memo.bookmarks.insert(id, QString());
                    doomed.push_back(e);
                    continue;
                }
                QString mapped = m_memo.bookmarks.value(id, QStringLiteral("?"));
                if (mapped.isEmpty()) { // end of a dropped bookmark
                    doomed.push_back(e);
                    continue;
                }
                if (mapped == QLatin1String("?")) {
                    mapped = QString::number(nextBookmarkId());
                    m_memo.bookmarks.insert(id, mapped);
                }
                e.attribute("w:id").set_value(bytes(mapped).constData());
                if (start) {
                    QString unique = name;
                    for (int i = 2; m_bookmarkNames.contains(unique); ++i)
                        unique = name + QLatin1Char('_') + QString::number(i);
                    m_bookmarkNames.insert(unique);
                    if (unique != name)
                        e.attribute("w:name").set_value(bytes(unique).constData());
                }
            }
        } else if (!std::strcmp(n, "wp:docPr")) {
            const unsigned id = m_target.nextDrawingId();
            if (pugi::xml_attribute a = e.attribute("id"))
                a.set_value(id);
            else
                e.append_attribute("id") = id;
        }
    }
    for (pugi::xml_node e : doomed) {
        if (e.parent())
            e.parent().remove_child(e);
    }
}

QString ContentImporter::mapRelationship(const QString& sourcePart, const QString& id,
                                         const QString& targetPart)
{
    const Relationship rel = m_source.relationship(sourcePart, id);
    if (!rel.isValid())
        return id; // dangling in the source already
    if (rel.external)
        return m_target.addRelationship(targetPart, rel.type, rel.target, true);
    if (rel.type == QLatin1String(ooxml::relHeader) || rel.type == QLatin1String(ooxml::relFooter))
        return QString();
    const QString sourceName = m_source.targetPart(sourcePart, id);
    if (sourceName.isEmpty())
        return id;
    QString targetName = m_memo.parts.value(sourceName);
    if (targetName.isEmpty() || !m_target.hasPart(targetName)) {
        targetName = copyPart(sourceName, rel.type);
        m_memo.parts.insert(sourceName, targetName);
    }
    return m_target.addRelationship(targetPart, rel.type,
                                    DocxPackage::relativeTarget(targetPart, targetName));
}

QString ContentImporter::copyPart(const QString& sourceName, const QString& relType)
{
    const QByteArray data = m_source.partData(sourceName);
    const QString type = m_source.contentType(sourceName);
    const QList<Relationship> rels = m_source.relationships(sourceName);

    QString folder, ext;
    QString base = baseNameOf(sourceName, &folder, &ext);
    QString targetName;
    if (rels.isEmpty())
        targetName = m_target.findPartWithContent(data);
    if (targetName.isEmpty()) {
        if (relType == QLatin1String(ooxml::relImage)) {
            folder = QStringLiteral("word/media");
            base = QStringLiteral("image");
        } else if (relType == QLatin1String(ooxml::relOleObject) ||
                   relType == QLatin1String(ooxml::relPackage)) {
            folder = QStringLiteral("word/embeddings");
        }
        targetName = m_target.uniquePartName(folder, base, ext);
        m_target.setPartData(targetName, data);
        // The part keeps its relationship ids: write its rels with each target copied in turn.
        for (const Relationship& r : rels) {
            QString target = r.target;
            if (!r.external) {
                const QString inner = DocxPackage::resolvePartName(sourceName, r.target);
                if (!m_source.hasPart(inner))
                    continue;
                QString copied = m_memo.parts.value(inner);
                if (copied.isEmpty() || !m_target.hasPart(copied)) {
                    copied = copyPart(inner, r.type);
                    m_memo.parts.insert(inner, copied);
                }
                target = DocxPackage::relativeTarget(targetName, copied);
            }
            const QString relsName = DocxPackage::relsPartName(targetName);
            if (!m_target.hasPart(relsName))
                m_target.setPartData(
                    relsName,
                    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)");
            pugi::xml_node x = m_target.xml(relsName).document_element().append_child("Relationship");
            x.append_attribute("Id") = bytes(r.id).constData();
            x.append_attribute("Type") = bytes(r.type).constData();
            x.append_attribute("Target") = bytes(target).constData();
            if (r.external)
                x.append_attribute("TargetMode") = "External";
        }
    }
    if (!type.isEmpty() && m_target.contentType(targetName) != type) {
        if (m_target.contentType(targetName).isEmpty() && !ext.isEmpty())
            m_target.ensureDefaultContentType(ext, type);
        if (m_target.contentType(targetName) != type)
            m_target.setContentTypeOverride(targetName, type);
    }
    return targetName;
}

QString ContentImporter::mapStyle(const QString& sourceStyleId)
{
    if (sourceStyleId.isEmpty())
        return sourceStyleId;
    auto cached = m_memo.styleIds.constFind(sourceStyleId);
    if (cached != m_memo.styleIds.constEnd())
        return *cached;

    pugi::xml_document* srcStyles = m_source.styles(false);
    if (!srcStyles)
        return sourceStyleId;
    const QByteArray key = bytes(sourceStyleId);
    pugi::xml_node style =
        srcStyles->document_element().find_child_by_attribute("w:style", "w:styleId", key.constData());
    if (!style)
        return sourceStyleId;
    const QString name = str(style.child("w:name").attribute("w:val").value());
    const char* type = style.attribute("w:type").value();

    pugi::xml_node dstRoot = m_target.styles(true)->document_element();
    for (pugi::xml_node s : dstRoot.children("w:style")) {
        if (!std::strcmp(s.attribute("w:type").value(), type) &&
            str(s.child("w:name").attribute("w:val").value()).compare(name, Qt::CaseInsensitive) == 0) {
            const QString id = str(s.attribute("w:styleId").value());
            m_memo.styleIds.insert(sourceStyleId, id);
            return id;
        }
    }
    // Not in the target: copy it under a free id.
    QString id = sourceStyleId;
    for (int i = 2; dstRoot.find_child_by_attribute("w:style", "w:styleId", bytes(id).constData()); ++i)
        id = sourceStyleId + QLatin1Char('_') + QString::number(i);
    m_memo.styleIds.insert(sourceStyleId, id);
    pugi::xml_node copy = dstRoot.append_copy(style);
    copy.attribute("w:styleId").set_value(bytes(id).constData());
    copy.remove_attribute("w:default");
    for (const char* ref : {"w:basedOn", "w:next", "w:link"}) {
        if (pugi::xml_node r = copy.child(ref))
            r.attribute("w:val").set_value(bytes(mapStyle(str(r.attribute("w:val").value()))).constData());
    }
    if (pugi::xml_node num = copy.child("w:pPr").child("w:numPr").child("w:numId"))
        num.attribute("w:val").set_value(
            bytes(mapNumbering(str(num.attribute("w:val").value()))).constData());
    return id;
}

QString ContentImporter::mapNumbering(const QString& sourceNumId)
{
    if (sourceNumId.isEmpty() || sourceNumId == QLatin1String("0"))
        return sourceNumId;
    auto cached = m_memo.numIds.constFind(sourceNumId);
    if (cached != m_memo.numIds.constEnd())
        return *cached;

    pugi::xml_document* srcNumbering = m_source.numbering(false);
    pugi::xml_node num = srcNumbering ? srcNumbering->document_element().find_child_by_attribute(
                                            "w:num", "w:numId", bytes(sourceNumId).constData())
                                      : pugi::xml_node();
    if (!num) {
        m_memo.numIds.insert(sourceNumId, QStringLiteral("0")); // a list the source does not define
        return QStringLiteral("0");
    }
    pugi::xml_node srcRoot = srcNumbering->document_element();
    pugi::xml_node dstRoot = m_target.numbering(true)->document_element();

    const QString srcAbstract = str(num.child("w:abstractNumId").attribute("w:val").value());
    QString dstAbstract = m_memo.abstractNums.value(srcAbstract);
    if (dstAbstract.isEmpty()) {
        pugi::xml_node abs = srcRoot.find_child_by_attribute("w:abstractNum", "w:abstractNumId",
                                                             bytes(srcAbstract).constData());
        if (!abs) {
            m_memo.numIds.insert(sourceNumId, QStringLiteral("0"));
            return QStringLiteral("0");
        }
        dstAbstract = QString::number(maxIntAttribute(dstRoot, "w:abstractNum", "w:abstractNumId") + 1);
        m_memo.abstractNums.insert(srcAbstract, dstAbstract);
        // Abstract definitions come before every w:num.
        pugi::xml_node firstNum = dstRoot.child("w:num");
        pugi::xml_node copy = firstNum ? dstRoot.insert_copy_before(abs, firstNum) : dstRoot.append_copy(abs);
        copy.attribute("w:abstractNumId").set_value(bytes(dstAbstract).constData());
        // A fresh list identity, so that the list does not merge with one already in the target.
        const QString nsid = QStringLiteral("%1")
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                 .toUpper();
        if (pugi::xml_node n = copy.child("w:nsid"))
            n.attribute("w:val").set_value(bytes(nsid).constData());
        for (pugi::xml_node lvl : copy.children("w:lvl")) {
            if (pugi::xml_node ps = lvl.child("w:pStyle"))
                ps.attribute("w:val").set_value(
                    bytes(mapStyle(str(ps.attribute("w:val").value()))).constData());
        }
        for (const char* link : {"w:styleLink", "w:numStyleLink"}) {
            if (pugi::xml_node l = copy.child(link))
                l.attribute("w:val").set_value(
                    bytes(mapStyle(str(l.attribute("w:val").value()))).constData());
        }
        copy.remove_child("w:numPicBullet");
    }
    const QString dstNum = QString::number(qMax(0, maxIntAttribute(dstRoot, "w:num", "w:numId")) + 1);
    m_memo.numIds.insert(sourceNumId, dstNum);
    pugi::xml_node cleanup = dstRoot.child("w:numIdMacAtCleanup");
    pugi::xml_node copy = cleanup ? dstRoot.insert_copy_before(num, cleanup) : dstRoot.append_copy(num);
    copy.attribute("w:numId").set_value(bytes(dstNum).constData());
    copy.child("w:abstractNumId").attribute("w:val").set_value(bytes(dstAbstract).constData());
    return dstNum;
}

QString ContentImporter::mapNote(bool footnote, const QString& id)
{
    QHash<QString, QString>& memo = footnote ? m_memo.footnotes : m_memo.endnotes;
    auto cached = memo.constFind(id);
    if (cached != memo.constEnd())
        return *cached;
    const char* relType = footnote ? ooxml::relFootnotes : ooxml::relEndnotes;
    const char* element = footnote ? "w:footnote" : "w:endnote";
    const QString srcPart = m_source.mainRelatedPart(relType);
    if (srcPart.isEmpty())
        return id;
    pugi::xml_node note = m_source.xml(srcPart).document_element().find_child_by_attribute(
        element, "w:id", bytes(id).constData());
    if (!note)
        return id;
    QString dstPart = m_target.mainRelatedPart(relType);
    if (dstPart.isEmpty()) {
        dstPart = footnote ? QStringLiteral("word/footnotes.xml") : QStringLiteral("word/endnotes.xml");
        const char* root = footnote ? "w:footnotes" : "w:endnotes";
        m_target.createXmlPart(dstPart, root,
                               QString::fromLatin1(footnote ? ooxml::ctFootnotes : ooxml::ctEndnotes));
        pugi::xml_document separators;
        const QByteArray sep =
            QString::fromLatin1(noteSeparators).arg(QString::fromLatin1(element + 2)).toUtf8();
        const QByteArray wrapped = "<x xmlns:w=\"" + QByteArray(ooxml::nsW) + "\">" + sep + "</x>";
        separators.load_buffer(wrapped.constData(), size_t(wrapped.size()));
        for (pugi::xml_node s : separators.document_element().children())
            m_target.xml(dstPart).document_element().append_copy(s);
        m_target.addRelationship(m_targetMain, QString::fromLatin1(relType),
                                 DocxPackage::relativeTarget(m_targetMain, dstPart));
    }
    pugi::xml_node dstRoot = m_target.xml(dstPart).document_element();
    const QString newId = QString::number(qMax(0, maxIntAttribute(dstRoot, element, "w:id")) + 1);
    memo.insert(id, newId);
    pugi::xml_node copy = dstRoot.append_copy(note);
    copy.attribute("w:id").set_value(bytes(newId).constData());
    remap(copy, srcPart, dstPart);
    return newId;
}

int ContentImporter::nextBookmarkId()
{
    if (m_nextBookmark < 0) {
        int highest = -1;
        for (pugi::xpath_node n : m_target.document().select_nodes("//w:bookmarkStart")) {
            highest = qMax(highest, n.node().attribute("w:id").as_int());
            m_bookmarkNames.insert(str(n.node().attribute("w:name").value()));
        }
        m_nextBookmark = highest + 1;
    }
    return m_nextBookmark++;
}

} // namespace korvo::word
