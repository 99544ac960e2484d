#pragma once

#include "word/DocxPackage.h"

#include <QSet>
#include <QString>
#include <gtest/gtest.h>

namespace korvo::word::test {

// Checks that a package is consistent: every relationship reference of the main document resolves,
// every part has a content type, drawing ids are unique, every w:numId has a definition.
inline void expectConsistent(DocxPackage& p)
{
    const QString main = p.mainPartName();
    for (pugi::xpath_node n : p.document().select_nodes("//@*[starts-with(name(), 'r:')]")) {
        const QString id = QString::fromUtf8(n.attribute().value());
        EXPECT_TRUE(p.relationship(main, id).isValid())
            << "dangling " << n.attribute().name() << "=" << id.toStdString();
        const Relationship rel = p.relationship(main, id);
        if (rel.isValid() && !rel.external) {
            EXPECT_FALSE(p.targetPart(main, id).isEmpty()) << id.toStdString();
        }
    }
    for (const QString& name : p.partNames())
        EXPECT_FALSE(p.contentType(name).isEmpty()) << "no content type: " << name.toStdString();
    QSet<unsigned> ids;
    for (pugi::xpath_node n : p.document().select_nodes("//wp:docPr")) {
        const unsigned id = n.node().attribute("id").as_uint();
        EXPECT_FALSE(ids.contains(id)) << "duplicate drawing id " << id;
        ids.insert(id);
    }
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
