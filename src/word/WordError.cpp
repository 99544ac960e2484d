/*
 * Builds the two texts of a WordError from its code and detail. what() gets the user text with the
 * detail in ASCII parentheses, while message() uses full-width parentheses to suit the Chinese
 * user text. userText maps each code to one fixed sentence.
 */
#include "word/WordError.h"

namespace korvo::word {

// The std::string behind what() is built once here, from the UTF-8 form of the combined text.
WordError::WordError(Code code, const QString& detail)
    : std::runtime_error((userText(code) + QStringLiteral(" (") + detail + QLatin1Char(')')).toStdString()),
      m_code(code), m_detail(detail)
{
}

QString WordError::message() const
{
    return userText(m_code) + QStringLiteral("（") + m_detail + QStringLiteral("）");
}

// A value outside the enumeration yields an empty string.
QString WordError::userText(Code code)
{
    switch (code) {
    case Code::NotAPackage:
        return QStringLiteral("文件不是有效的Word文档（DOCX），或文件不完整。");
    case Code::Corrupt:
        return QStringLiteral("Word文档已损坏，无法读取。");
    case Code::TooLarge:
        return QStringLiteral("Word文档过大或包含的部件过多，已拒绝读取。");
    case Code::UnsafeEntry:
        return QStringLiteral("Word文档包含不安全的部件路径，已拒绝读取。");
    case Code::Doctype:
        return QStringLiteral("Word文档包含DTD或外部实体声明，已拒绝读取。");
    case Code::MissingPart:
        return QStringLiteral("Word文档缺少必要的部件。");
    case Code::Unsupported:
        return QStringLiteral("Word文档使用了不支持的格式。");
    case Code::Io:
        return QStringLiteral("读写文件失败。");
    case Code::OfficeMissing:
        return QStringLiteral("没有安装LibreOffice，无法完成此操作。");
    case Code::OfficeFailed:
        return QStringLiteral("LibreOffice转换文档失败。");
    case Code::InvalidArgument:
        return QStringLiteral("文档操作的参数无效。");
    case Code::TooDeep:
        return QStringLiteral("Word文档的结构嵌套过深，已拒绝读取。");
    case Code::StrictFormat:
        return QStringLiteral("不支持“Strict Open XML”格式的Word文档。请在Word中用“另存为”把它保存为“Word "
                              "文档(*.docx)”后再使用。");
    }
    return {};
}

} // namespace korvo::word
