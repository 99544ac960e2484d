#pragma once

#include "word/PackageLimits.h"

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

#include <cstring>
#include <memory>

namespace korvo::word {

// Parsing and writing XML parts the way every part of a package must be handled: whitespace-only text
// kept (a run holding one space is text), declaration kept, no DTD accepted, written without
// indentation.
class XmlIo
{
public:
    static constexpr unsigned parseFlags =
        pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration | pugi::parse_doctype;

    // Throws WordError (Corrupt, Doctype, TooLarge; TooDeep when elements nest deeper than maxDepth).
    static std::unique_ptr<pugi::xml_document> parse(const QByteArray& data, const QString& partName,
                                                     qint64 maxSize, int maxDepth = defaultMaxDepth);
    static constexpr int defaultMaxDepth = PackageLimits{}.maxXmlDepth;

    // True when elements below `node` nest deeper than maxDepth (its children count as depth 1).
    static bool nestsDeeperThan(const pugi::xml_node& node, int maxDepth);
    static QByteArray serialize(const pugi::xml_document& doc);
    static QByteArray serialize(const pugi::xml_node& node);

    // A fresh document with the standard declaration.
    static std::unique_ptr<pugi::xml_document> create();
};

// pugixml hands out names and text as UTF-8.
inline QString str(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Whether an element has exactly this qualified name.
inline bool is(pugi::xml_node node, const char* qualifiedName)
{
    return std::strcmp(node.name(), qualifiedName) == 0;
}

// Whether two names are the same.
inline bool is(const char* name, const char* other)
{
    return std::strcmp(name, other) == 0;
}

} // namespace korvo::word
