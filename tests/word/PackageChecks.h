#pragma once

// Checks of written packages that do not trust the engine's own reading: every XML part is parsed
// again with a namespace-aware parser (QXmlStreamReader), so an undeclared prefix, a markup-
// compatibility list naming an undeclared prefix or a relationship attribute under an unusual prefix
// is seen as a consuming word processor sees it. Usable from any test: include this header and call
// packageProblems() (a list of findings) or expectValidPackage() / expectConsistent().

#include "word/DocxPackage.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <string>

namespace korvo::word::test {

inline const QString kRelationshipsNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
inline const QString kMarkupCompatibilityNs =
    QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");
inline const QString kOfficeNs = QStringLiteral("urn:schemas-microsoft-com:office:office");
inline const QString kDrawingNs =
    QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");

// What one namespace-aware pass over an XML part finds besides well-formedness.
struct XmlPartScan
{
    QStringList problems;
    QStringList relationshipIds; // values of attributes that name a relationship of the part
    QList<quint64> drawingIds;   // wp:docPr/@id, whatever the prefix
    int maxDepth = 0;
};

// Parses one part. Problems: not well-formed, an element or attribute prefix that is not declared
// (the reader's own error), a prefix named by mc:Ignorable, mc:MustUnderstand, mc:ProcessContent,
// mc:PreserveElements/PreserveAttributes or mc:Choice/@Requires that is not declared where it is named.
inline XmlPartScan scanXmlPart(const QByteArray& xml, const QString& partName = {})
{
    XmlPartScan scan;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(true);
    // Prefix -> stack of bindings, and the prefixes each open element declared (to unwind them).
    QHash<QString, int> bound;
    QStringList declared;          // prefixes declared by the open elements, in order
    QList<qsizetype> declaredEnds; // per open element: where its declarations end in `declared`
    int depth = 0;
    auto isBound = [&](const QString& prefix) {
        return prefix == QLatin1String("xml") || bound.value(prefix) > 0;
    };
    auto checkPrefixes = [&](const QString& what, const QString& value, bool qualifiedNames) {
        for (const QString& token : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString prefix = qualifiedNames ? token.section(QLatin1Char(':'), 0, 0) : token;
            if (!isBound(prefix))
                scan.problems.append(QStringLiteral("%1: %2 names undeclared prefix '%3' (line %4)")
                                         .arg(partName, what, prefix)
                                         .arg(reader.lineNumber()));
        }
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType t = reader.readNext();
        if (t == QXmlStreamReader::StartElement) {
            scan.maxDepth = qMax(scan.maxDepth, ++depth);
            for (const QXmlStreamNamespaceDeclaration& d : reader.namespaceDeclarations()) {
                declared.append(d.prefix().toString());
                ++bound[d.prefix().toString()];
            }
            declaredEnds.append(declared.size());
            const bool choice =
                reader.namespaceUri() == kMarkupCompatibilityNs && reader.name() == QLatin1String("Choice");
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                const QString ns = a.namespaceUri().toString();
                const QString local = a.name().toString();
                if (ns == kMarkupCompatibilityNs) {
                    if (local == QLatin1String("Ignorable") || local == QLatin1String("MustUnderstand"))
                        checkPrefixes(a.qualifiedName().toString(), a.value().toString(), false);
                    else if (local == QLatin1String("ProcessContent") ||
                             local == QLatin1String("PreserveElements") ||
                             local == QLatin1String("PreserveAttributes"))
                        checkPrefixes(a.qualifiedName().toString(), a.value().toString(), true);
                } else if (choice && ns.isEmpty() && local == QLatin1String("Requires")) {
                    checkPrefixes(QStringLiteral("mc:Choice/@Requires"), a.value().toString(), false);
                } else if (ns == kRelationshipsNs || (ns == kOfficeNs && local == QLatin1String("relid"))) {
                    scan.relationshipIds.append(a.value().toString());
                }
            }
            if (reader.namespaceUri() == kDrawingNs && reader.name() == QLatin1String("docPr"))
                scan.drawingIds.append(reader.attributes().value(QLatin1String("id")).toULongLong());
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
            declaredEnds.removeLast();
            while (declared.size() > (declaredEnds.isEmpty() ? 0 : declaredEnds.last()))
                --bound[declared.takeLast()];
        }
    }
    if (reader.hasError())
        scan.problems.append(
            QStringLiteral("%1: %2 (line %3)").arg(partName, reader.errorString()).arg(reader.lineNumber()));
    return scan;
}

inline QStringList xmlNamespaceProblems(const QByteArray& xml, const QString& partName = {})
{
    return scanXmlPart(xml, partName).problems;
}

// Everything wrong with a written package as a reader that resolves namespaces sees it: namespace
// problems of each XML part, relationship attributes (any prefix bound to the relationships
// namespace, and VML's o:relid) that name no relationship of their part, internal relationships
// whose target part is missing, duplicate relationship ids, parts without a content type, and
// drawing ids used twice across document, headers, footers and notes.
inline QStringList packageProblems(const QByteArray& docx)
{
    QStringList problems;
    DocxPackage p = DocxPackage::fromBytes(docx);
    const QStringList names = p.partNames();
    QSet<QString> lowerNames;
    for (const QString& n : names)
        lowerNames.insert(n.toLower());

    // [Content_Types].xml read on its own.
    QHash<QString, QString> defaults, overrides;
    {
        QXmlStreamReader r(p.partData(QStringLiteral("[Content_Types].xml")));
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (r.name() == QLatin1String("Default"))
                defaults.insert(r.attributes().value(QLatin1String("Extension")).toString().toLower(),
                                r.attributes().value(QLatin1String("ContentType")).toString());
            else if (r.name() == QLatin1String("Override"))
                overrides.insert(r.attributes().value(QLatin1String("PartName")).toString().toLower(),
                                 r.attributes().value(QLatin1String("ContentType")).toString());
        }
    }
    QHash<quint64, QString> drawingIds;
    for (const QString& name : names) {
        if (name == QLatin1String("[Content_Types].xml"))
            continue;
        const QString file = name.section(QLatin1Char('/'), -1);
        const QString ext =
            file.contains(QLatin1Char('.')) ? file.section(QLatin1Char('.'), -1).toLower() : QString();
        if (file.endsWith(QLatin1Char('.')))
            problems.append(QStringLiteral("part name ends with a dot: %1").arg(name));
        if (!overrides.contains(QLatin1Char('/') + name.toLower()) && !defaults.contains(ext))
            problems.append(QStringLiteral("no content type: %1").arg(name));
        const bool isRels = name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive);
        if (!isRels && !name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            continue;
        const XmlPartScan scan = scanXmlPart(p.partData(name), name);
        problems += scan.problems;
        if (isRels)
            continue;
        // The part's relationships, read on their own.
        QHash<QString, QString> rels; // id -> target part ("" when external)
        const QString relsName = DocxPackage::relsPartName(name);
        if (p.hasPart(relsName)) {
            QXmlStreamReader r(p.partData(relsName));
            while (!r.atEnd()) {
                if (r.readNext() != QXmlStreamReader::StartElement ||
                    r.name() != QLatin1String("Relationship"))
                    continue;
                const QString id = r.attributes().value(QLatin1String("Id")).toString();
                if (rels.contains(id))
                    problems.append(QStringLiteral("%1: relationship id %2 used twice").arg(relsName, id));
                const bool external =
                    r.attributes().value(QLatin1String("TargetMode")) == QLatin1String("External");
                const QString target =
                    external ? QString()
                             : DocxPackage::resolvePartName(
                                   name, r.attributes().value(QLatin1String("Target")).toString());
                if (!external && !lowerNames.contains(target.toLower()))
                    problems.append(
                        QStringLiteral("%1: %2 points at missing part %3").arg(relsName, id, target));
                rels.insert(id, target);
            }
        }
        for (const QString& id : scan.relationshipIds) {
            if (!rels.contains(id))
                problems.append(QStringLiteral("%1: reference %2 names no relationship").arg(name, id));
        }
        for (quint64 id : scan.drawingIds) {
            if (drawingIds.contains(id))
                problems.append(
                    QStringLiteral("drawing id %1 in %2 and %3").arg(id).arg(drawingIds.value(id), name));
            drawingIds.insert(id, name);
        }
    }
    return problems;
}

inline void expectValidPackage(const QByteArray& docx)
{
    const QStringList problems = packageProblems(docx);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The checks above on the package as it would be saved, and every w:numId of the main document has
// a list definition.
inline void expectConsistent(DocxPackage& p)
{
    expectValidPackage(p.toBytes());
    pugi::xml_document* numbering = p.numbering(false);
    for (pugi::xpath_node n : p.document().select_nodes("//w:numPr/w:numId")) {
        const char* v = n.node().attribute("w:val").value();
        if (std::string(v) == "0")
            continue;
        ASSERT_TRUE(numbering);
        pugi::xml_node num = numbering->document_element().find_child_by_attribute("w:num", "w:numId", v);
        ASSERT_TRUE(num) << "numId " << v;
        EXPECT_TRUE(numbering->document_element().find_child_by_attribute(
            "w:abstractNum", "w:abstractNumId", num.child("w:abstractNumId").attribute("w:val").value()));
    }
}

} // namespace korvo::word::test
