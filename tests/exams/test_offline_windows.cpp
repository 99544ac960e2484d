// The offline exam's windows: the download from the selection window, the local selection window and
// the local exam window.
#include "ExamDbTest.h"
#include "ModalDriver.h"

#include "app/DataModule1.h"
#include "app/OfflineTemplates.h"
#include "app/SessionState.h"
#include "exams/CandidateConnection.h"
#include "exams/CandidateStore.h"
#include "exams/InvigilatorStore.h"
#include "exams/OfflineStore.h"
#include "exams/WaitingRoom.h"
#include "exams/gui/TOfflineWorkForm.h"
#include "exams/gui/TSelectOfflineForm.h"
#include "exams/gui/TselectkaoshiForm.h"
#include "ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace korvo;

namespace {

// Looks a child up by object name and records a non-fatal failure when it is absent. It returns
// the pointer as it was found, which can be null.
template <typename T> T* child(QWidget& w, const char* name)
{
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// After the click it processes events, so that work queued by the click runs before the test
// checks anything.
void click(QWidget& w, const char* name)
{
    child<QAbstractButton>(w, name)->click();
    QCoreApplication::processEvents();
}

// SetUp builds its own paper, which includes a single-choice question with only two options. It
// connects the TDataModule1 singleton, points the session's folders at a temporary directory and
// prepares the offline files there. It then logs the candidate in online and admits them, because
// a download needs a started attempt.
class OfflineWindowsTest : public test::ExamDbTest
{
protected:
    void SetUp() override
    {
        ExamDbTest::SetUp();
        fixture->trueFalse = fixture->addQuestion({1, std::nullopt, true, {}});
        fixture->singleChoice = fixture->addQuestion({2, 4, std::nullopt, QStringLiteral("C")});
        twoOptions = fixture->addQuestion({2, 2, std::nullopt, QStringLiteral("A")});
        fixture->writtenAnswer = fixture->addQuestion({5, std::nullopt, std::nullopt, {}});
        fixture->addPaper({fixture->trueFalse, fixture->singleChoice, twoOptions, fixture->writtenAnswer});
        fixture->addUser(1, QStringLiteral("张三"));
        exams::InvigilatorStore invigilator(db());
        exam =
            invigilator
                .createExam(invigilator.shortcutPapers().value(0), 60, 30, 900, QStringLiteral("10.0.0.99"))
                .examId;
        ASSERT_TRUE(app::TDataModule1::instance().connect(scratch().url()));
        session.UserAccount = 1;
        session.UserName = QStringLiteral("张三");
        session.LocalIP = QStringLiteral("10.0.0.1");
        session.TempDir = temp.path();
        session.ProgramDir = temp.path() + QLatin1Char('/');
        app::OfflineTemplates::ensureTemplates(session.ProgramDir);
        app::OfflineTemplates::prepareOfflineFolder(session.ProgramDir);

        // The candidate started the exam online.
        exams::OwnConnection own(scratch().url(), QStringLiteral("online"));
        exams::CandidateStore online(own, {1, session.UserName, session.LocalIP});
        ASSERT_EQ(online.login(exam), exams::CandidateStore::Login::LoggedIn);
        exams::WaitingRoom room(online, exam);
        invigilator.startExam(exam, 60, 30);
        ASSERT_EQ(room.tick(), exams::WaitingRoom::Phase::Admitted);
    }
    // Disconnects the singleton so that the next test can connect to its own scratch database.
    void TearDown() override
    {
        app::TDataModule1::instance().disconnect();
        DbTest::TearDown();
    }
    QVariant answer(int bankQuestion, const char* column)
    {
        return fixture->answerValue(exam, 1, fixture->copyOf(exam, bankQuestion),
                                    QString::fromLatin1(column));
    }
    // Button5 with no row selected must give the select-exam message. Only after row 0 is selected
    // does the download run and the dialog get accepted.
    void download()
    {
        exams::TselectkaoshiForm f(session);
        f.show();
        QCoreApplication::processEvents();
        click(f, "Button5");
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择要参加的考试！"));
        child<QTableWidget>(f, "DBGrid2")->selectRow(0);
        click(f, "Button5");
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }

    ui::ScriptedDialogs dialogs;
    QTemporaryDir temp;
    app::SessionState session;
    int twoOptions = 0;
    int exam = 0;
};

TEST_P(OfflineWindowsTest, DownloadAnswerLocallyHandInAndDelete)
{
    download();
    exams::TSelectOfflineForm f(session);
    f.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("选择本地试卷"));
    auto* grid = child<QTableWidget>(f, "DBGrid1");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QString::number(exam));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("期末试卷"));
    // With no grid row selected, opening, handing in and deleting each show the select-paper
    // message.
    for (const char* button : {"Button1", "Button2", "Button3"}) {
        dialogs.clear();
        click(f, button);
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择试卷！")) << button;
    }

    grid->selectRow(0);
    bool sawWindow = false;
    // The callback runs while the local exam window is open modally. It closes the window at the
    // end, so the click on Button1 below can finish.
    test::onNextModal(
        [&](QWidget* modal) {
            auto* work = qobject_cast<exams::TOfflineWorkForm*>(modal);
            ASSERT_TRUE(work);
            sawWindow = true;
            EXPECT_EQ(work->windowTitle(), QStringLiteral("本地考试"));
            EXPECT_FALSE(child<QStatusBar>(*work, "StatusBar1")->isVisible());
            EXPECT_EQ(work->findChild<QPushButton*>(QStringLiteral("Button2")), nullptr); // no "退出考试"
            EXPECT_EQ(child<QPushButton>(*work, "Button6")->text(), QStringLiteral("不答此题，将答案空缺"));
            EXPECT_EQ(child<QPushButton>(*work, "Button1")->text(), QStringLiteral("撰写非标准化试题答案"));
            EXPECT_FALSE(work->isAnswered(0));
            for (auto* radio : child<QWidget>(*work, "RadioGroup1")->findChildren<QRadioButton*>())
                if (radio->text() == QStringLiteral("  对"))
                    radio->click();
            // Moving on to the next question leaves the first one marked as answered.
            work->showQuestionAt(1);
            EXPECT_TRUE(work->isAnswered(0));
            QStringList items;
            for (auto* radio : child<QWidget>(*work, "RadioGroup2")->findChildren<QRadioButton*>()) {
                items << radio->text();
                if (radio->text() == QStringLiteral("C"))
                    radio->click();
            }
            EXPECT_EQ(items, (QStringList{"A", "C", "B", "D"}));

            // Two options: answerable online, not offline.
            dialogs.clear();
            // The question with two options shows both error messages and disables the option
            // group, so it cannot be answered offline.
            work->showQuestionAt(2);
            EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("读入错误答案选项个数参数。"),
                                                    QStringLiteral("答案选项小于3个或超过6个。")}));
            EXPECT_FALSE(child<QWidget>(*work, "RadioGroup2")->isEnabled());
            work->close();
        },
        "korvo::exams::TOfflineWorkForm");
    click(f, "Button1");
    ASSERT_TRUE(sawWindow);
    // Closing the exam window keeps answers only in the local store, and the server row is still
    // empty.
    EXPECT_TRUE(answer(fixture->trueFalse, "FINISH_TORF").isNull()); // nothing reaches the server yet

    grid->selectRow(0);
    // Handing in grades on the server: the true/false answer is stored as chosen and marked
    // correct, and C is stored for the single choice.
    click(f, "Button2");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("递交成功！"));
    EXPECT_TRUE(answer(fixture->trueFalse, "FINISH_TORF").toBool());
    EXPECT_TRUE(answer(fixture->trueFalse, "IsCorrect").toBool());
    EXPECT_TRUE(answer(fixture->singleChoice, "FINISH_C").toBool());

    // Deleting asks nothing.
    dialogs.clear();
    grid->selectRow(0);
    // Delete removes the selected local exam at once and leaves the grid empty.
    click(f, "Button3");
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(grid->rowCount(), 0);
}

// The exam ended one second ago by the server's clock. Handing in shows the expired message and
// closes the selection window.
TEST_P(OfflineWindowsTest, HandInOneSecondAfterTheEndIsRefusedAndTheWindowCloses)
{
    download();
    db().exec(QStringLiteral("UPDATE KAOSHILIST SET EndTime = ? WHERE Kaoshi_ID = ?"),
              {db().serverTime().addSecs(-1), exam});
    exams::TSelectOfflineForm f(session);
    f.show();
    QCoreApplication::processEvents();
    child<QTableWidget>(f, "DBGrid1")->selectRow(0);
    click(f, "Button2");
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("递交时间已经超过考试规定时间，该试卷已经无法递交！请在本地删除！"));
    EXPECT_FALSE(f.isVisible());
}

TEST_P(OfflineWindowsTest, ADamagedLocalFileIsReported)
{
    // 2048 bytes of 0x07 replace the local SJWatch.db. The window reports the damaged file as soon
    // as it is shown and lists no exams.
    const QString file =
        QDir(exams::OfflineStore::folderOf(session.ProgramDir)).filePath(QStringLiteral("SJWatch.db"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(2048, '\x07'));
    f.close();
    exams::TSelectOfflineForm w(session);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("本地试卷库文件“%1”已损坏，无法读写。请删除该文件后重新下载试卷。").arg(file));
    EXPECT_EQ(child<QTableWidget>(w, "DBGrid1")->rowCount(), 0);
}

KORVO_DB_TEST_SUITE(OfflineWindowsTest);

} // namespace
