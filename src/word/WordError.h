#pragma once

#include <QString>
#include <stdexcept>

namespace korvo::word {

// A document could not be read, written or converted. message() is the text for the user (Chinese);
// detail() says what exactly was wrong, for logs and tests.
class WordError : public std::runtime_error
{
public:
    enum class Code
    {
        NotAPackage,   // not a zip archive, or truncated
        Corrupt,       // zip or XML damaged
        TooLarge,      // entry count or inflated size over the limits
        UnsafeEntry,   // entry path escaping the package
        Doctype,       // XML with a DTD
        MissingPart,   // a required part is absent
        Unsupported,   // a construct this engine does not handle (strict OOXML, foreign prefixes)
        Io,            // file system
        OfficeMissing, // LibreOffice not installed
        OfficeFailed,  // LibreOffice failed or timed out
        InvalidArgument,
        TooDeep,      // XML elements nested deeper than the limits
        StrictFormat, // Strict Open XML (ISO/IEC 29500 strict namespaces)
    };

    WordError(Code code, const QString& detail);

    Code code() const { return m_code; }
    QString message() const;
    const QString& detail() const { return m_detail; }

    static QString userText(Code code);

private:
    Code m_code;
    QString m_detail;
};

} // namespace korvo::word
