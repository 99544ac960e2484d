/*
 * Holds the fixed user-facing messages of the Word import, grouped by the stage that reports them,
 * and builds the message for an import that would pass its stored-size limit.
 */
#pragma once

#include <QString>

namespace korvo::exchange::ImportTexts {

// Preparation.
inline const QString NoCatalogue = QStringLiteral("没有选定要增加试题的目录！");
inline const QString NoModifyRight = QStringLiteral("没有权限修改该目录！");
inline const QString HasSubCatalogues =
    QStringLiteral("当前选定题库有子目录库。请选择没有子库的题库加入试题！");
inline const QString FileDialogTitle = QStringLiteral("请输入WORD文档名");
inline const QString Caption = QStringLiteral("外部WORD文档批量读入试题");

// The document.
inline const QString NotAnImportDocument = QStringLiteral("不是外部读入文档！");
inline const QString TypeNotSet = QStringLiteral("题型未正确设置！");
inline const QString FormatWrong = QStringLiteral("参数格式有误！");
inline const QString TypeWrong = QStringLiteral("题型参数有误！");
inline const QString DifficultyWrong = QStringLiteral("难度参数有误！");
inline const QString AbilityWrong = QStringLiteral("能力层次参数有误！");
inline const QString DegreeWrong = QStringLiteral("教学要求度参数有误！");
inline const QString AnswerCountWrong = QStringLiteral("答案个数参数有误！");
inline const QString OutOfRange = QStringLiteral("参数不在指定范围内！");
inline const QString TrueFalseWrong = QStringLiteral("判断题答案有误！");
inline const QString SingleChoiceWrong = QStringLiteral("单选题答案有误！");
inline const QString MultipleChoiceWrong = QStringLiteral("多选题答案有误！");

// Blank-line errors: A before a parameter line, B to D around question and answer.
inline const QString BlankLinesA = QStringLiteral(
    "外部读入文档可能有问题！请检查A.空行是否太多B.试题内容和答案是否错位C.是否有文档结束标志“$TEXT$END$”");
inline const QString BlankLinesB = QStringLiteral(
    "外部读入文档可能有问题！请检查A.空行是否太多B.题目答案是否错位C.是否有文档结束标志“$TEXT$END$”");

// Writing.
inline const QString WriteFailed = QStringLiteral("写入新试题失败！");
// The questions' documents and web copies would pass the stored-size limit (in bytes).
inline QString tooLarge(qint64 limit)
{
    // The limit is rounded up to whole mebibytes by adding 2^20 − 1 before shifting right by 20:
    // exactly 104857600 bytes shows 100, one byte more shows 101.
    return QStringLiteral("导入的试题文档及其网页副本将超过%1MB的上限，没有导入任何试题。"
                          "请拆分文档或减少重复的图片后再导入。")
        .arg((limit + (1 << 20) - 1) >> 20);
}

} // namespace korvo::exchange::ImportTexts
