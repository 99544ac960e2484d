#pragma once

#include <QString>

namespace korvo::app {

// The offline store: two SQLite table files in the OFFLINE folder of the data folder, copied from the
// empty templates kept beside them.
namespace OfflineTemplates {

inline const QString FolderName = QStringLiteral("OFFLINE");
inline const QString WatchFile = QStringLiteral("SJWatch.db");
inline const QString AnswerFile = QStringLiteral("STUDENT_SJ_ST.db");

// Writes the empty template files into programDir where they are missing.
void ensureTemplates(const QString& programDir);
// Creates OFFLINE/ and copies each template that has no copy there yet. Existing copies are kept.
// A template that cannot be copied is skipped: the offline exam reports it when it opens the table.
void prepareOfflineFolder(const QString& programDir);

} // namespace OfflineTemplates
} // namespace korvo::app
