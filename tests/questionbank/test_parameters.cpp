/*
 * Tests the question-bank parameter features: batch changes of question parameters, question
 * deletion, subtree statistics, the editable parameter tables, and the editor entries that open
 * their dialogs. FakeHost stands in for the question-bank window: it lists the selected
 * catalogue's question ids in a tree widget, treats the highlighted rows as the selection, and
 * counts reloads, listings and clears so tests can see which callbacks an action made.
 * ScriptedDialogs records every message box shown and supplies queued answers, while onNextModal
 * lets a test drive a modal dialog from inside. Each test starts with one catalogue and a session
 * set to the fixture's course.
 */
#include "ModalDriver.h"
#include "TestDatabase.h"
#include "test_catalogue_ops_support.h"

#include "app/SessionState.h"
#include "db/TMyRec.h"
#include "questionbank/BatchChange.h"
#include "questionbank/CourseParameterNames.h"
#include "questionbank/ParameterTableModel.h"
#include "questionbank/ParameterTableStore.h"
#include "questionbank/QuestionDeletion.h"
#include "questionbank/StatisticsTable.h"
#include "questionbank/SubtreeStatistics.h"
#include "questionbank/gui/EditorActions.h"
#include "questionbank/gui/QuestionBankActions.h"
#include "questionbank/gui/QuestionBankHost.h"
#include "questionbank/gui/TGeneralTongjiForm.h"
#include "questionbank/gui/TNewStCanshuForm.h"
#include "questionbank/gui/TSetCanshuForm.h"
#include "ui/ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

using namespace korvo;
using namespace korvo::questionbank;
using Kind = CourseParameterNames::Kind;

namespace {

// Looks a child widget up by object name and records a failure naming it when none is found.
template <class T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(c) << name;
    return c;
}

// The question-bank window as the plugged-in functions see it: a list of the catalogue's questions.
class FakeHost : public QuestionBankHost
{
public:
    // The list is filled at construction, so listings is already 1 before any action runs.
    FakeHost(app::SessionState& s, db::Database& d, db::TMyRec rec) : m_session(s), m_db(d), m_rec(rec)
    {
        // MultiSelection lets select() mark several rows at once without a modifier key.
        m_list.setSelectionMode(QAbstractItemView::MultiSelection);
        m_names = CourseParameterNames::load(d, s.CurCourseID);
        showSelectedCatalogue();
    }

    app::SessionState& session() override { return m_session; }
    db::Database& database() override { return m_db; }
    QWidget* window() override { return nullptr; }
    db::TMyRec* selectedCatalogue() override { return &m_rec; }
    bool unlockSelectedCatalogue() override { return true; }
    // Question ids are read back from the text of column 0 of each selected row.
    QList<int> selectedQuestionIds() const override
    {
        QList<int> ids;
        for (int i = 0; i < m_list.topLevelItemCount(); ++i)
            if (m_list.topLevelItem(i)->isSelected())
                ids << m_list.topLevelItem(i)->text(0).toInt();
        return ids;
    }
    QTreeWidget* questionList() override { return &m_list; }
    QTreeWidget* catalogueTree() override { return nullptr; }
    word::DocumentView* documentView() override { return nullptr; }
    QProgressBar* progressBar() override { return &m_progress; }
    const CourseParameterNames& parameterNames() const override { return m_names; }
    // Counts each reload and reports whether the freshly loaded names are complete.
    bool reloadParameterNames() override
    {
        ++reloads;
        m_names = CourseParameterNames::load(m_db, m_session.CurCourseID);
        return m_names.complete();
    }
    // Rebuilds the list from the database, ordered by ST_ID, so questions gone from the catalogue
    // disappear from the window.
    void showSelectedCatalogue() override
    {
        ++listings;
        m_list.clear();
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT ST_ID FROM ") + m_session.StidTable +
                                    QStringLiteral(" WHERE MULU_ID = ? ORDER BY ST_ID"),
                                {m_rec.MuluId});
        while (q.next())
            new QTreeWidgetItem(&m_list, {q.value(0).toString()});
    }
    void refreshQuestionRow(int) override {}
    void clearDocumentView() override { ++clears; }
    SubtreeStatistics selectedSubtreeStatistics() override
    {
        return SubtreeStatistics::forSubtree(m_db, m_session.CurCourseID, m_rec.MuluId);
    }
    int editMode() const override { return m_editMode; }
    void setEditMode(int mode) override { m_editMode = mode; }
    bool batchChange() const override { return m_batch; }
    void setBatchChange(bool on) override { m_batch = on; }
    bool isEntryEnabled(const QString&) const override { return true; }

    // Replaces the selection: rows whose id is not in ids are deselected.
    void select(const QList<int>& ids)
    {
        for (int i = 0; i < m_list.topLevelItemCount(); ++i)
            m_list.topLevelItem(i)->setSelected(ids.contains(m_list.topLevelItem(i)->text(0).toInt()));
    }

    // Counters the tests read to check how often an action reloaded names, relisted questions or
    // cleared the document view.
    int reloads = 0;
    int listings = 0;
    int clears = 0;
    db::TMyRec& record() { return m_rec; }

private:
    app::SessionState& m_session;
    db::Database& m_db;
    db::TMyRec m_rec;
    QTreeWidget m_list;
    QProgressBar m_progress;
    CourseParameterNames m_names;
    int m_editMode = 0;
    bool m_batch = false;
};

// Fixture with one catalogue and a session bound to the fixture's course, which FakeHost reads for
// the course id and question table.
class ParametersTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        bank = std::make_unique<test::Bank>(db());
        catalogue = bank->addCatalogue(QStringLiteral("第一章"));
        // The session must name the course before a FakeHost is built, since the host queries its
        // question table on construction.
        session.selectCourse(bank->course);
    }

    // A record granting every right on the catalogue; tests withdraw single rights to check
    // refusals.
    db::TMyRec fullRights(int muluId)
    {
        db::TMyRec r;
        r.Name = QStringLiteral("第一章");
        r.MuluId = muluId;
        r.CanView = r.CanAdd = r.CanModify = r.CanDelete = r.FullControl = true;
        return r;
    }

    QVariant value(int stId, const char* column) { return bank->questionValue(stId, QLatin1String(column)); }

    ui::ScriptedDialogs dialogs;
    std::unique_ptr<test::Bank> bank;
    int catalogue = 0;
    app::SessionState session;
};

// Every question starts with the same distinct parameter values, so any value a batch writes
// unticked would show up.
TEST_P(ParametersTest, BatchChangeTouchesOnlyTickedParameters)
{
    bank->addExerciseSet(11, catalogue);
    test::QuestionSpec question;
    question.nandu = 2;
    question.zhishi = 3;
    question.zhongyao = 4;
    question.fenzhi = 5;
    question.timeover = 6;
    question.zjtimes = 7;
    const int a = bank->addQuestion(catalogue, question);
    const int b = bank->addQuestion(catalogue, question);
    const int untouched = bank->addQuestion(catalogue, question);
    db().exec(QStringLiteral("INSERT INTO GameDetails (Game_id, st_id, Tx, Reserved, FENZHI, Timeover) "
                             "VALUES (11, ?, 1, 0, 5, 6)"),
              {a});
    const QVariant stamp = value(untouched, "MODIFYTIME");

    QuestionEditorRecord values;
    values.Tx = 3;
    values.Nandu = 5;
    values.Fenzhi = 9.5;
    values.ZjTimes = 1;
    ParameterTicks onlyScore;
    // Only fenzhi is ticked, so the new difficulty and usage values must be ignored.
    onlyScore.nandu = onlyScore.zhishi = onlyScore.zhongyao = false;
    onlyScore.fenzhi = true;
    // apply returns one step per question id given.
    const auto steps = BatchChange(db(), bank->course).apply(catalogue, {a, b}, values, onlyScore);
    ASSERT_EQ(steps.size(), 2);
    for (int id : {a, b}) {
        EXPECT_DOUBLE_EQ(value(id, "FENZHI").toDouble(), 9.5);
        EXPECT_EQ(value(id, "NANDU").toInt(), 2);
        EXPECT_EQ(value(id, "ZHISHI").toInt(), 3);
        EXPECT_EQ(value(id, "ZHONGYAO").toInt(), 4);
        EXPECT_EQ(value(id, "TIMEOVER").toInt(), 6);
        EXPECT_EQ(value(id, "ZJTIMES").toInt(), 7);
        // values.Tx is 3, yet the type stays 1.
        EXPECT_EQ(value(id, "TX").toInt(), 1) << "the type is never changed in a batch";
        // Changed questions get a new MODIFYTIME, while the unselected one keeps its stamp and
        // score.
        EXPECT_NE(value(id, "MODIFYTIME"), stamp);
    }
    EXPECT_EQ(value(untouched, "MODIFYTIME"), stamp);
    EXPECT_DOUBLE_EQ(value(untouched, "FENZHI").toDouble(), 5);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FENZHI FROM GameDetails WHERE st_id = ?"), {a}).toInt(), 5)
        << "exercise sets are not changed";

    // Difficulty and usage ticked; a question gone meanwhile is reported and the others go on.
    ParameterTicks two;
    // nandu stays at its default and is applied below, so it must be ticked by default; zhishi and
    // zhongyao are cleared and zjTimes ticked.
    two.zhishi = two.zhongyao = false;
    two.zjTimes = true;
    // This question lives in another catalogue, so apply reports it NotFound, goes on with the
    // next id, and leaves its values alone.
    const int moved = bank->addQuestion(bank->addCatalogue(QStringLiteral("别处")), question);
    const auto more = BatchChange(db(), bank->course).apply(catalogue, {moved, a}, values, two);
    ASSERT_EQ(more.size(), 2);
    EXPECT_EQ(more[0].status, BatchChange::Status::NotFound);
    EXPECT_EQ(more[1].status, BatchChange::Status::Changed);
    EXPECT_EQ(value(a, "NANDU").toInt(), 5);
    EXPECT_EQ(value(a, "ZJTIMES").toInt(), 1);
    EXPECT_EQ(value(a, "ZHISHI").toInt(), 3);
    EXPECT_EQ(value(moved, "NANDU").toInt(), 2);
}

TEST_P(ParametersTest, DeletionRemovesExerciseSetEntriesAndGoesOnAfterAFailure)
{
    bank->addExerciseSet(11, catalogue);
    bank->addExerciseSet(12, catalogue);
    const int other = bank->addCatalogue(QStringLiteral("别处"));
    const int a = bank->addQuestion(catalogue);
    const int b = bank->addQuestion(catalogue);
    const int c = bank->addQuestion(catalogue);
    // Each of the three questions is entered in both sets, six rows in all.
    for (int game : {11, 12})
        for (int id : {a, b, c})
            db().exec(
                QStringLiteral("INSERT INTO GameDetails (Game_id, st_id, Tx, Reserved, FENZHI, Timeover) "
                               "VALUES (?, ?, 1, 0, 5, 5)"),
                {game, id});

    FakeHost host(session, db(), fullRights(catalogue));
    host.select({a, b, c});
    // b is moved to another catalogue by another user before the deletion runs.
    db().exec(QStringLiteral("UPDATE ") + bank->stid + QStringLiteral(" SET MULU_ID = ? WHERE ST_ID = ?"),
              {other, b});

    // Queues the answer to the confirmation box shown before anything is deleted.
    dialogs.answer(ui::Answer::Yes);
    EditorActions::deleteQuestions(host);
    EXPECT_EQ(dialogs.shown().first().text, QuestionDeletion::ConfirmText);
    EXPECT_EQ(dialogs.shown().first().title, QStringLiteral("警告!"));
    // The last box reports the failure for b, and the questions after b are still deleted.
    EXPECT_EQ(dialogs.lastText(), QuestionDeletion::failedText(b));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("错误!"));
    EXPECT_EQ(bank->questionsIn(catalogue), 0) << "the questions after the failure are deleted too";
    EXPECT_EQ(bank->questionsIn(other), 1);
    for (int game : {11, 12}) {
        EXPECT_EQ(bank->setEntries(game, a), 0);
        EXPECT_EQ(bank->setEntries(game, c), 0);
        // The failed question keeps its set entries; the deleted ones lose theirs in both sets.
        EXPECT_EQ(bank->setEntries(game, b), 1);
    }
    // After deleting, the host relists the catalogue, now empty, and clears the document view.
    EXPECT_EQ(host.questionList()->topLevelItemCount(), 0);
    EXPECT_GE(host.clears, 1);

    // A question deleted by another user counts as deleted.
    const int d = bank->addQuestion(catalogue);
    db().exec(QStringLiteral("DELETE FROM ") + bank->stid + QStringLiteral(" WHERE ST_ID = ?"), {d});
    // deleteQuestion treats a row already deleted by someone else as a success.
    EXPECT_TRUE(QuestionDeletion(db(), bank->course).deleteQuestion(catalogue, d));
}

// Checks run in order: first a selection, then the delete right, then confirmation.
TEST_P(ParametersTest, DeletionNeedsSelectionRightsAndConfirmation)
{
    const int a = bank->addQuestion(catalogue);
    db::TMyRec rec = fullRights(catalogue);
    rec.CanDelete = false;
    FakeHost host(session, db(), rec);
    EditorActions::deleteQuestions(host);
    EXPECT_EQ(dialogs.lastText(), QuestionDeletion::NothingSelectedText);
    host.select({a});
    EditorActions::deleteQuestions(host);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有权限修改该目录！"));
    host.record().CanDelete = true;
    EditorActions::deleteQuestions(host); // no queued answer: "No"
    EXPECT_EQ(bank->questionsIn(catalogue), 1);
}

// Three questions in the subtree: left has (type 1, difficulty 1, score 2) and (type 1, difficulty
// 2, score 3), right has (type 2, difficulty 2, score 5).
TEST_P(ParametersTest, StatisticsOfASubtree)
{
    const int root = bank->addCatalogue(QStringLiteral("根"));
    const int left = bank->addCatalogue(QStringLiteral("左"), root);
    const int right = bank->addCatalogue(QStringLiteral("右"), root);
    auto add = [&](int mulu, int tx, int nandu, double score) {
        test::QuestionSpec s;
        s.tx = tx;
        s.nandu = nandu;
        s.fenzhi = score;
        bank->addQuestion(mulu, s);
    };
    add(left, 1, 1, 2);
    add(left, 1, 2, 3);
    add(right, 2, 2, 5);
    add(catalogue, 2, 2, 100); // outside the subtree

    const CourseParameterNames names = CourseParameterNames::load(db(), bank->course);
    const SubtreeStatistics stats = SubtreeStatistics::forSubtree(db(), bank->course, root);
    using Row = StatisticsTable::Row;
    const QList<Row> types = StatisticsTable::rows(stats, names, Kind::QuestionType);
    ASSERT_EQ(types.size(), 9); // eight default types and the total
    // Type 1 has two questions scoring 2 + 3 = 5; type 2 has one scoring 5; an empty type shows a
    // count of 0 and the text for no questions.
    EXPECT_EQ(types[0], (Row{QStringLiteral("判断题"), QStringLiteral("2"), QStringLiteral("5")}));
    EXPECT_EQ(types[1], (Row{QStringLiteral("单项选择题"), QStringLiteral("1"), QStringLiteral("5")}));
    EXPECT_EQ(types[2], (Row{QStringLiteral("多项选择题"), QStringLiteral("0"), QStringLiteral("无试题")}));
    // The total row counts 3 questions and 10 points; the question outside the subtree scoring 100
    // is excluded.
    EXPECT_EQ(types.last(), (Row{QStringLiteral(" 共 "), QStringLiteral("3"), QStringLiteral("10")}));

    const QList<Row> difficulties = StatisticsTable::rows(stats, names, Kind::Difficulty);
    // Difficulty 2 covers two questions, scoring 3 + 5 = 8.
    EXPECT_EQ(difficulties[1], (Row{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("8")}));

    // A subtree without questions: zeros, "无试题" and a total of 0.
    const int empty = bank->addCatalogue(QStringLiteral("空"));
    const QList<Row> none =
        StatisticsTable::rows(SubtreeStatistics::forSubtree(db(), bank->course, empty), names, Kind::Level);
    // Every row but the last total row shows zero and the no-question text.
    for (int i = 0; i + 1 < none.size(); ++i) {
        EXPECT_EQ(none[i].count, QStringLiteral("0"));
        EXPECT_EQ(none[i].score, QStringLiteral("无试题"));
    }
    EXPECT_EQ(none.last(), (Row{QStringLiteral(" 共 "), QStringLiteral("0"), QStringLiteral("0")}));

    // The window lists the chosen kind.
    TGeneralTongjiForm form(stats, names);
    EXPECT_EQ(form.list()->topLevelItemCount(), 9);
    form.choose(Kind::Difficulty);
    EXPECT_EQ(form.list()->topLevelItemCount(), 6);
    EXPECT_EQ(form.list()->topLevelItem(1)->text(2), QStringLiteral("8"));
}

TEST_P(ParametersTest, ParameterTablesInsertEditNeverDeleteAndFillTypeOrder)
{
    ParameterTableModel types(db(), bank->course, Kind::QuestionType);
    ASSERT_EQ(types.rowCount(), 8);
    EXPECT_EQ(types.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("题型名称"));
    // The id column is read-only because the database assigns the number on insert.
    EXPECT_FALSE(types.flags(types.index(0, 0)) & Qt::ItemIsEditable) << "the server assigns the number";

    // insertNew returns the new row's index and puts the model into Insert state until post or
    // cancel.
    const int row = types.insertNew();
    EXPECT_EQ(types.state(), ParameterTableModel::State::Insert);
    types.setData(types.index(row, 1), QStringLiteral("填空题"), Qt::EditRole);
    types.post();
    // The id assigned on post is read back into the row and lies above the eight default types.
    const int newId = types.data(types.index(row, 0), Qt::DisplayRole).toInt();
    EXPECT_GT(newId, 8);
    const QString tx = db::courseTable(db::CourseTable::Tx, bank->course);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT TX_NAME FROM ") + tx + QStringLiteral(" WHERE TX_ID = ?"), {newId})
            .toString(),
        QStringLiteral("填空题"));

    // Editing a cell changes that row on post; cancel restores a row.
    types.setData(types.index(0, 1), QStringLiteral("是非题"), Qt::EditRole);
    EXPECT_EQ(types.state(), ParameterTableModel::State::Edit);
    types.post();
    types.setData(types.index(1, 1), QStringLiteral("不要"), Qt::EditRole);
    // cancel drops the pending edit and restores the row's stored value.
    types.cancel();
    EXPECT_EQ(types.data(types.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("单项选择题"));
    // refresh rereads the table: the posted rename is kept, and the inserted type makes nine rows.
    types.refresh();
    EXPECT_EQ(types.data(types.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("是非题"));
    EXPECT_EQ(types.rowCount(), 9);

    // A row that cannot be written stays pending, and no other row is started.
    ParameterTableModel levels(db(), bank->course, Kind::Level);
    levels.setData(levels.index(0, 1), QStringLiteral("特级"), Qt::EditRole);
    const QString zhongyao = db::courseTable(db::CourseTable::Zhongyao, bank->course);
    // Deleting the edited row behind the model makes its post fail.
    db().exec(QStringLiteral("DELETE FROM ") + zhongyao + QStringLiteral(" WHERE Zhongyao_ID = ?"),
              {levels.data(levels.index(0, 0), Qt::DisplayRole)});
    // A failed post keeps the row pending in Edit state with an error message; inserting or
    // editing another row is refused until cancel.
    EXPECT_FALSE(levels.post());
    EXPECT_FALSE(levels.lastError().isEmpty());
    EXPECT_EQ(levels.state(), ParameterTableModel::State::Edit);
    EXPECT_EQ(levels.insertNew(), -1);
    EXPECT_FALSE(levels.setData(levels.index(1, 1), QStringLiteral("x"), Qt::EditRole));
    levels.cancel();
    EXPECT_EQ(levels.state(), ParameterTableModel::State::Browse);

    // The new type has order 0 until the window closes.
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT TX_PUB_ORDER FROM ") + tx + QStringLiteral(" WHERE TX_ID = ?"),
                    {newId})
            .toInt(),
        0);
    {
        // The form opens on the tab named at construction.
        TSetCanshuForm form(db(), bank->course, TSetCanshuForm::Kind::Difficulty);
        form.show();
        EXPECT_EQ(form.currentKind(), TSetCanshuForm::Kind::Difficulty);
        child<QPushButton>(&form, "InsertButton")->click();
        ParameterTableModel* nandu = form.model(Kind::Difficulty);
        // pendingRow is the row insertNew added, which the Insert button started.
        nandu->setData(nandu->index(nandu->pendingRow(), 1), QStringLiteral("6"), Qt::EditRole);
        nandu->setData(nandu->index(nandu->pendingRow(), 2), 95, Qt::EditRole);
        child<QPushButton>(&form, "PostButton")->click();
        EXPECT_EQ(nandu->state(), ParameterTableModel::State::Browse);
        // Closing the form hides it and fills in the missing type order, so the new type gets its
        // own id as order while type 4 keeps its existing 5.
        child<QPushButton>(&form, "BitBtn1")->click();
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT TX_PUB_ORDER FROM ") + tx + QStringLiteral(" WHERE TX_ID = ?"),
                    {newId})
            .toInt(),
        newId);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT TX_PUB_ORDER FROM ") + tx + QStringLiteral(" WHERE TX_ID = 4"))
            .toInt(),
        5)
        << "set orders stay";
    const QString nanduTable = db::courseTable(db::CourseTable::Nandu, bank->course);
    // The difficulty row inserted through the form is stored with its percent value of 95.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NANDU_percent FROM ") + nanduTable +
                              QStringLiteral(" WHERE NANDU_NAME = ?"),
                          {QStringLiteral("6")})
                  .toInt(),
              95);
}

// Drives the batch change through the editor entry with a scripted modal dialog.
TEST_P(ParametersTest, BatchChangeThroughTheBankEntry)
{
    const int a = bank->addQuestion(catalogue);
    const int b = bank->addQuestion(catalogue);
    FakeHost host(session, db(), fullRights(catalogue));

    // With nothing selected the entry only shows a message and opens no dialog.
    EditorActions::batchChange(host);
    EXPECT_EQ(dialogs.lastText(), BatchChange::NothingSelectedText);

    host.select({a});
    // Runs when the dialog is shown modally: the type list is hidden, the hint is shown, and
    // difficulty starts ticked.
    test::onNextModal([](QWidget* w) {
        EXPECT_FALSE(child<QComboBox>(w, "TxList")->isVisible());
        EXPECT_TRUE(child<QWidget>(w, "HintLabel")->isVisible());
        EXPECT_EQ(child<QLineEdit>(w, "ZjTimesEdit")->pos(), QPoint(24, 72));
        EXPECT_EQ(child<QCheckBox>(w, "ZjTimesCheck")->pos(), QPoint(73, 54));
        EXPECT_TRUE(child<QCheckBox>(w, "NanduCheck")->isChecked());
        // Unticks the three ticked-by-default parameters and ticks only the time limit before
        // confirming with BitBtn1.
        for (const char* box : {"NanduCheck", "ZhishiCheck", "ZhongyaoCheck"})
            child<QCheckBox>(w, box)->setChecked(false);
        child<QCheckBox>(w, "TimeOverCheck")->setChecked(true);
        child<QLineEdit>(w, "TimeOverEdit")->setText(QStringLiteral("12"));
        child<QPushButton>(w, "BitBtn1")->click();
    });
    EditorActions::batchChange(host);
    // Only the selected question gets the new limit; its score keeps its default of 5.
    EXPECT_EQ(value(a, "TIMEOVER").toInt(), 12);
    EXPECT_EQ(value(b, "TIMEOVER").toInt(), 5);
    EXPECT_DOUBLE_EQ(value(a, "FENZHI").toDouble(), 5);
    // The entry resets the host's batch-change flag, and listings rises from the initial 1 as the
    // list is refreshed.
    EXPECT_FALSE(host.batchChange());
    EXPECT_GE(host.listings, 2);

    // Cancelling the dialog changes nothing.
    host.select({a, b});
    test::onNextModal([](QWidget* w) {
        child<QLineEdit>(w, "TimeOverEdit")->setText(QStringLiteral("30"));
        // BitBtn2 cancels, so the typed limit of 30 must not be written.
        child<QPushButton>(w, "BitBtn2")->click();
    });
    EditorActions::batchChange(host);
    EXPECT_EQ(value(a, "TIMEOVER").toInt(), 12);
}

TEST_P(ParametersTest, ParameterSettingsEntryWarnsThenReloads)
{
    FakeHost host(session, db(), fullRights(catalogue));
    test::onNextModal([](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("TSetCanshuForm"));
        w->close();
    });
    // Opens the settings entry on the level tab; the scripted modal closes the form at once.
    EditorActions::parameterSettings(host, int(QuestionBankActions::ParameterTab::Level));
    ASSERT_FALSE(dialogs.shown().isEmpty());
    // An information box warns before the form opens, and the names are reloaded exactly once
    // after it closes.
    EXPECT_EQ(dialogs.shown().first().text,
              QStringLiteral("参数最好在加入试题前统筹设置。增加参数后将不允许被删除！"));
    EXPECT_EQ(dialogs.shown().first().icon, ui::Icon::Information);
    EXPECT_EQ(host.reloads, 1);
}

KORVO_DB_TEST_SUITE(ParametersTest);

} // namespace
