#pragma once

#include <QString>

// The texts and names of the question-bank export and import.
namespace korvo::exchange::BankArchiveTexts {

// The archive's title marks a bank export; the two table files inside it.
inline const QString Title = QStringLiteral("webpart");
inline const QString QuestionsFile = QStringLiteral("zel.bck");
inline const QString CataloguesFile = QStringLiteral("zelmulu.bck");

// File dialogs: the folder below the program's folder where they start.
inline const QString FileDialogTitle = QStringLiteral("请输入文件名");
inline const QString BackupFolder = QStringLiteral("Backupdb");
inline const QString FileFilter = QStringLiteral("Backup files (*.bck)");
inline const QString Extension = QStringLiteral("bck");

inline const QString NoExportCatalogue = QStringLiteral("没有选定要导出试题的目录！");
inline const QString NoExportRight = QStringLiteral("没有权限导出该目录！");
inline const QString Exporting = QStringLiteral("正在导出试题，请稍等:");
inline const QString ExportSucceeded = QStringLiteral("试题导出成功！");
inline const QString ExportFailed = QStringLiteral("导出出错！");

inline const QString WrongFile = QStringLiteral("用于导入的文件不对，请检查！");
inline const QString Importing = QStringLiteral("正在导入试题，请稍等:");
inline const QString TypesMismatch = QStringLiteral("导入试题目录题型不对应，请检查！");
inline const QString ImportSucceeded = QStringLiteral("导入成功！");
inline const QString ImportFailed = QStringLiteral("导入出错！");
// A stored document of the archive does not open; kind is "题目" or "答案", problem the document's
// own message.
inline QString damagedDocument(qint64 question, const QString& kind, const QString& problem)
{
    return QStringLiteral("导入出错！文件中第%1道试题的%2文档无法打开，没有导入任何内容。\n%3")
        .arg(question)
        .arg(kind, problem);
}

} // namespace korvo::exchange::BankArchiveTexts
