/*
 * Shows the courses the logged-in account can manage in a two-column list of id and name, and runs
 * course administration on the one selected row. The add, rename, delete and full-text handlers
 * each build a fresh CourseAdmin on the shared connection for m_session.UserAccount and call one
 * operation. They report the AdminOutcome, and add, rename and delete then re-read the list with
 * refill(). setBusy brackets the slower operations: it disables the five action buttons and pushes
 * a wait cursor that it later pops, so its true and false calls must pair up. Format conversion
 * needs no selected course; it runs FormatConversion on the connection behind a ProgressWindow.
 */
#include "admin/gui/TSetCourseForm.h"

#include "admin/AdminTexts.h"
#include "admin/CourseAdmin.h"
#include "admin/FormatConversion.h"
#include "admin/gui/OutcomeMessage.h"
#include "admin/gui/ProgressWindow.h"
#include "app/DataModule1.h"
#include "app/SessionState.h"
#include "ui/DialogService.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvo::admin {
namespace {

// Reminder used by rename and delete when not exactly one course is selected.
const QString ChooseCourse = QStringLiteral("请选择您要操作的课程！");

} // namespace

TSetCourseForm::TSetCourseForm(app::SessionState& session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TSetCourseForm"));
    setWindowTitle(QStringLiteral("课程管理"));
    resize(560, 420);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    // ExtendedSelection lets several rows be selected, but every action needs exactly one, which
    // selectedCourse enforces.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({QStringLiteral("课程编号"), QStringLiteral("课程名称")});

    auto* buttons = new QVBoxLayout;
    // Each action button is also kept in m_buttons so setBusy can disable them together; the close
    // button is not added there and stays usable.
    auto addButton = [&](const char* name, const QString& text, void (TSetCourseForm::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        m_buttons << b;
    };
    addButton("AddCourseButton", QStringLiteral("增加课程"), &TSetCourseForm::AddCourseClick);
    addButton("RenameCourseButton", QStringLiteral("课程改名"), &TSetCourseForm::RenameCourseClick);
    addButton("DeleteCourseButton", QStringLiteral("删除课程"), &TSetCourseForm::DeleteCourseClick);
    addButton("FullTextButton", QStringLiteral("全文填充"), &TSetCourseForm::FullTextClick);
    addButton("ConvertButton", QStringLiteral("格式转换"), &TSetCourseForm::ConvertClick);
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("取  消"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(QStringLiteral("请选择要操作的课程："), this));
    listColumn->addWidget(m_list, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(listColumn, 1);
    layout->addLayout(buttons);
    // The list is filled here and again in showEvent, so a dialog that is shown again lists the
    // current courses.
    refill();
}

void TSetCourseForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refill();
}

void TSetCourseForm::refill()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // Only a single selection is remembered, by the id text in column 0; with none or several
    // selected, keep is 0.
    const int keep = selected.size() == 1 ? selected.first()->text(0).toInt() : 0;
    m_list->clear();
    QVector<db::CourseRow> courses;
    // A database error leaves the list empty instead of reaching the caller.
    try {
        courses = CourseAdmin(app::TDataModule1::instance().connection(), m_session.UserAccount).courses();
    } catch (const db::DbError&) {
    }
    for (const db::CourseRow& c : courses) {
        auto* item = new QTreeWidgetItem(m_list, {QString::number(c.id), c.name});
        if (c.id == keep)
            item->setSelected(true);
    }
}

std::optional<int> TSetCourseForm::selectedCourse(const QString& message)
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.size() != 1) {
        ui::remind(message);
        return std::nullopt;
    }
    // The course id is read back from the text of column 0, as written by refill.
    return selected.first()->text(0).toInt();
}

void TSetCourseForm::setBusy(bool busy)
{
    for (QPushButton* b : m_buttons)
        b->setEnabled(!busy);
    // Qt's override cursors stack, so each setBusy(true) needs exactly one later setBusy(false) to
    // pop its wait cursor.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TSetCourseForm::AddCourseClick()
{
    // A cancelled input box gives no value and nothing is added; the suggested name is only
    // pre-filled.
    const auto name = ui::inputBox(QStringLiteral("课程名称"), QStringLiteral("请输入课程名称"),
                                   QStringLiteral("默认课程名"));
    if (!name)
        return;
    setBusy(true);
    const AdminOutcome o =
        CourseAdmin(app::TDataModule1::instance().connection(), m_session.UserAccount).add(*name);
    setBusy(false);
    showOutcome(o);
    refill();
}

void TSetCourseForm::RenameCourseClick()
{
    const std::optional<int> course = selectedCourse(ChooseCourse);
    if (!course)
        return;
    const auto name = ui::inputBox(QStringLiteral("课程名称"), QStringLiteral("请输入课程名称"),
                                   m_list->selectedItems().first()->text(1));
    if (!name)
        return;
    showOutcome(CourseAdmin(app::TDataModule1::instance().connection(), m_session.UserAccount)
                    .rename(*course, *name));
    refill();
}

void TSetCourseForm::DeleteCourseClick()
{
    const std::optional<int> course = selectedCourse(ChooseCourse);
    if (!course)
        return;
    // Deletion cannot be undone, so any answer but Yes leaves the course untouched.
    if (ui::DialogService::instance().ask(QStringLiteral("警告!"),
                                          QStringLiteral("删除课程后无法恢复，真的要删除该课程吗？"),
                                          ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
        return;
    setBusy(true);
    const AdminOutcome o =
        CourseAdmin(app::TDataModule1::instance().connection(), m_session.UserAccount).remove(*course);
    setBusy(false);
    // A failed deletion is a reminder: the course is still there.
    if (o.kind == AdminOutcome::Kind::Failed)
        ui::remind(o.message);
    else
        showOutcome(o);
    refill();
}

void TSetCourseForm::FullTextClick()
{
    const std::optional<int> course = selectedCourse(QStringLiteral("请选择您要进行全文填充的课程！"));
    if (!course)
        return;
    setBusy(true);
    const AdminOutcome o = CourseAdmin(app::TDataModule1::instance().connection(), m_session.UserAccount)
                               .rebuildFullText(*course);
    setBusy(false);
    // Success gets a fixed completion message instead of the outcome's own text.
    if (o.isDone())
        ui::inform(QStringLiteral("全文填充完成。"));
    else
        showOutcome(o);
}

void TSetCourseForm::ConvertClick()
{
    setBusy(true);
    FormatConversion::Outcome outcome;
    bool failed = false;
    {
        ProgressWindow progress(QStringLiteral("ConvertProgress"), QStringLiteral("格式转换"),
                                QStringLiteral("正在转换试题格式，请稍等..."), this);
        // The wait cursor pushed by setBusy is popped while the progress window is up, so the user
        // gets a normal cursor there; it is pushed again before the window's scope ends, so
        // setBusy(false) still has one to pop.
        QApplication::restoreOverrideCursor();
        try {
            // The lambda hands progress.report's return value back to run after each step; a run
            // that stops early comes back with outcome.stopped set.
            outcome = FormatConversion(app::TDataModule1::instance().connection())
                          .run([&progress](int done, int total) { return progress.report(done, total); });
        } catch (const db::DbError&) {
            failed = true;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    setBusy(false);
    if (failed) {
        ui::error(QStringLiteral("格式转换失败！已转换的试题已经保存，再次转换时将继续转换其余的试题。"));
        return;
    }
    // Example: a run stopped after 40 conversions with 3 unreadable documents gives the stopped
    // text with 40, plus a second line naming 3.
    QString text = outcome.stopped
                       ? QStringLiteral("格式转换已停止：已转换 %1 道试题，再次转换时将继续转换其余的试题。")
                             .arg(outcome.converted)
                       : QStringLiteral("格式转换完成：共转换 %1 道试题。").arg(outcome.converted);
    if (outcome.unreadable > 0)
        text += QStringLiteral("\n另有 %1 道试题的文档无法读取，没有转换。").arg(outcome.unreadable);
    ui::inform(text);
}

} // namespace korvo::admin
