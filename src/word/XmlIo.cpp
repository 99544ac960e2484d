/*
 * Turns package part bytes into pugixml documents and back. parse rejects, in order, oversized
 * input, input pugixml cannot parse, a document type declaration, a missing root element and
 * excessive nesting, throwing WordError with the part name in the detail. serialize writes without
 * indentation into a QByteArray through a small writer adapter.
 */
#include "word/XmlIo.h"

#include "word/WordError.h"
#include "word/XmlWalk.h"

namespace korvo::word {

namespace {

// Collects everything pugixml writes, in order, into one buffer.
struct ByteArrayWriter : pugi::xml_writer
{
    QByteArray out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
};

} // namespace

bool XmlIo::nestsDeeperThan(const pugi::xml_node& node, int maxDepth)
{
    return XmlWalk::depth(node, maxDepth) > maxDepth;
}

std::unique_ptr<pugi::xml_document> XmlIo::parse(const QByteArray& data, const QString& partName,
                                                 qint64 maxSize, int maxDepth)
{
    using Code = WordError::Code;
    // Size is checked before parsing, so an oversized part costs no parse.
    if (data.size() > maxSize)
        throw WordError(Code::TooLarge, QStringLiteral("%1: %2 bytes of XML").arg(partName).arg(data.size()));
    auto doc = std::make_unique<pugi::xml_document>();
    // parse_doctype is among the flags, so a DTD becomes a node that the loop below finds and
    // rejects instead of being skipped silently.
    const pugi::xml_parse_result result =
        doc->load_buffer(data.constData(), size_t(data.size()), parseFlags, pugi::encoding_auto);
    if (!result)
        throw WordError(Code::Corrupt, QStringLiteral("%1: %2 at offset %3")
                                           .arg(partName, QString::fromUtf8(result.description()))
                                           .arg(result.offset));
    // Only top-level nodes are checked, since a doctype can only stand before the root element.
    for (pugi::xml_node n = doc->first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_doctype)
            throw WordError(Code::Doctype, partName);
    }
    if (!doc->document_element())
        throw WordError(Code::Corrupt, QStringLiteral("%1: no root element").arg(partName));
    // Code handed this tree (copying content, pugixml's own node removal) may recurse per level.
    if (nestsDeeperThan(*doc, maxDepth))
        throw WordError(
            Code::TooDeep,
            QStringLiteral("%1: elements nest deeper than %2 levels").arg(partName).arg(maxDepth));
    return doc;
}

QByteArray XmlIo::serialize(const pugi::xml_document& doc)
{
    ByteArrayWriter writer;
    writer.out.reserve(4096);
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.out;
}

QByteArray XmlIo::serialize(const pugi::xml_node& node)
{
    ByteArrayWriter writer;
    // Prints just this node and its subtree, with no XML declaration.
    node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.out;
}

std::unique_ptr<pugi::xml_document> XmlIo::create()
{
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_node decl = doc->append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    return doc;
}

} // namespace korvo::word
