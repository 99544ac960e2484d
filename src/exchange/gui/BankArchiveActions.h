#pragma once

#include <QString>

namespace korvo::questionbank {
struct QuestionBankActions;
class QuestionBankHost;
} // namespace korvo::questionbank

namespace korvo::exchange {

// Plugs the export and import of question-bank archives into the question-bank window's entries
// "试题导出" and "试题导入". The program calls this once at start-up.
void installBankArchiveActions(questionbank::QuestionBankActions& actions);

namespace BankArchiveActions {
// "试题导出": the selected catalogue, the sub-catalogues the window shows below it, and their questions.
void N_dcClick(questionbank::QuestionBankHost& host);
// "试题导入": adds an archive's catalogues and questions to the course as new top-level catalogues;
// after an import, whether it succeeded or failed, the window closes (the user opens it again to see
// them); a file that is no bank archive or a question-type mismatch leaves it open.
void N_drClick(questionbank::QuestionBankHost& host);

// The folder the file dialogs start in: "Backupdb" below the program's folder, made when missing.
QString startFolder(const QString& programDir);
// The name chosen in the save dialog, with the extension ".bck" added when it has none.
QString withExtension(const QString& path);
} // namespace BankArchiveActions

} // namespace korvo::exchange
