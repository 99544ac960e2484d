#pragma once

#include <QByteArray>

namespace korvo::word {

// The parts of a new empty document.
class DocxTemplate
{
public:
    static QByteArray contentTypes();
    static QByteArray packageRels();
    static QByteArray documentRels();
    static QByteArray document();
    static QByteArray styles();
    static QByteArray settings();
    static QByteArray coreProperties();
    static QByteArray appProperties();
    // Namespace declarations put on the root of every part this engine creates.
    static const char* rootNamespaces();
};

} // namespace korvo::word
