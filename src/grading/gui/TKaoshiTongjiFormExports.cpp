// The exports of the exam statistics window: spreadsheets of the exam list, of a candidate's history and
// of an exam's score list, and a candidate's script as a word-processor document.
#include "grading/gui/TKaoshiTongjiForm.h"

#include "db/DbError.h"
#include "exchange/OutputFile.h"
#include "grading/ScoreBands.h"
#include "grading/ScoreWorkbooks.h"
#include "grading/ScriptWordExport.h"
#include "grading/gui/FileOpener.h"
#include "ui/DialogService.h"
#include "word/WordError.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTableWidget>

namespace korvo::grading {

namespace {

const QString WorkbookFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString DocumentFilter = QStringLiteral("Word 文档 (*.docx)");
const QString SaveFailedText = QStringLiteral("输出文件失败！");

// Characters a file name cannot hold on common systems become "_".
QString fileNamePart(QString text)
{
    // Control characters below 32 are replaced too, and a name that is blank after trimming
    // becomes "输出". For example, "a/b" gives "a_b" and "  " gives "输出".
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : text)
        if (bad.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    return text.trimmed().isEmpty() ? QStringLiteral("输出") : text.trimmed();
}

} // namespace

QString TKaoshiTongjiForm::askFile(const QString& suggested, const QString& filter, const QString& suffix)
{
    // Suggests a file in the user's documents folder, or in the home folder when the platform
    // reports none.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    QString path = ui::DialogService::instance().saveFile(
        QStringLiteral("输出到文件"), QDir(dir).filePath(fileNamePart(suggested) + suffix), filter);
    // A name typed without an extension gets the expected one, e.g. "scores" becomes
    // "scores.xlsx"; a name with any extension is kept as typed.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += suffix;
    return path;
}

void TKaoshiTongjiForm::Button3Click()
{
    // The history export needs the by-account mode and reruns the query, so the file matches the
    // account now in the edit box.
    if (!m_byAccount->isChecked()) {
        ui::remind(HistoryFirstText);
        return;
    }
    if (!Button2Click())
        return;
    // Button2Click has already checked that this parses.
    const int account = m_account->text().trimmed().toInt();
    // The candidate's name is taken from the first history row; with no rows it is empty.
    const QString name = m_exams.isEmpty() ? QString() : m_exams.first().candidateName;
    const QString path =
        askFile(QStringLiteral("员工%1考试列表").arg(account), WorkbookFilter, QStringLiteral(".xlsx"));
    if (path.isEmpty())
        return;
    if (const auto failure = ScoreWorkbooks::history(path, name, account, m_exams, m_now)) {
        ui::error(SaveFailedText + QLatin1Char('\n') + *failure);
        return;
    }
    FileOpener::open(path);
}

void TKaoshiTongjiForm::Button6Click()
{
    const QString path = askFile(QStringLiteral("考试列表"), WorkbookFilter, QStringLiteral(".xlsx"));
    if (path.isEmpty())
        return;
    // Exports m_shown, so the time filter carries into the file.
    if (const auto failure = ScoreWorkbooks::examList(path, m_shown)) {
        ui::error(SaveFailedText + QLatin1Char('\n') + *failure);
        return;
    }
    FileOpener::open(path);
}

void TKaoshiTongjiForm::BitBtn1Click()
{
    // Needs an open, non-empty score list; otherwise nothing happens and no message is shown.
    if (!m_scoreExam || m_scores.isEmpty())
        return;
    const QString path = askFile(m_scoreExam->paperName, WorkbookFilter, QStringLiteral(".xlsx"));
    if (path.isEmpty())
        return;
    QProgressDialog progress(QStringLiteral("正在输出成绩列表..."), QString(), 0, int(m_scores.size()), this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // The callback moves the bar and processes only non-input events, so the progress repaints
    // while the user cannot act during the write.
    const ScoreWorkbooks::Written written = ScoreWorkbooks::scoreList(
        path, m_scoreExam->paperName, m_passMark->text().trimmed(), m_scores, [&progress](int done, int) {
            progress.setValue(done);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    // Hides the progress before any message box appears.
    progress.reset();
    if (written.error) {
        ui::error(SaveFailedText + QLatin1Char('\n') + *written.error);
        return;
    }
    // The score band table lists at most ScoreBands::MaxDepartments departments; the number left
    // out is reported, and the file is still opened.
    if (written.departmentsLeftOut > 0)
        ui::warn(QStringLiteral("部门超过%1个，分数段统计只列出前%1个部门，其余%2个部门未列出。")
                     .arg(ScoreBands::MaxDepartments)
                     .arg(written.departmentsLeftOut));
    FileOpener::open(path);
}

void TKaoshiTongjiForm::Button9Click()
{
    const ScoreListRow* candidate = selectedCandidate();
    if (!candidate || !m_scoreExam)
        return;
    // The document is built and serialised under the wait cursor; each catch restores the cursor
    // before it shows its error.
    std::optional<word::DocxPackage> doc;
    QByteArray bytes;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        doc = ScriptWordExport(m_db).build(m_scoreExam->examId, candidate->account);
        if (doc)
            bytes = doc->toBytes();
        QApplication::restoreOverrideCursor();
    } catch (const db::DbError&) {
        QApplication::restoreOverrideCursor();
        ui::error(QStringLiteral("读取考生答卷出错！"));
        return;
    } catch (const word::WordError& e) {
        QApplication::restoreOverrideCursor();
        ui::error(e.message());
        return;
    }
    // No document and no error means there is nothing to export, so no file is asked for.
    if (!doc)
        return;
    // The suggested name joins paper name and account, e.g. paper "期中" and account 1024 give
    // "期中_1024.docx".
    const QString path = askFile(QStringLiteral("%1_%2").arg(m_scoreExam->paperName).arg(candidate->account),
                                 DocumentFilter, QStringLiteral(".docx"));
    if (path.isEmpty())
        return;
    // Writes the bytes serialised above; a failure shows the writer's message under the standard
    // text, and nothing is opened.
    if (const auto failure = exchange::OutputFile::write(path, bytes)) {
        ui::error(exchange::OutputFile::FailedText + QLatin1Char('\n') + *failure);
        return;
    }
    FileOpener::open(path);
}

} // namespace korvo::grading
