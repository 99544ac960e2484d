/*
 * Lists the courses the user has rights in, one row each with its course number, name and four
 * yes/no rights, and opens the chosen course's question bank or paper bank. BitBtn1Click records
 * the choice in the session through CourseChoice::enter, checks the course parameters when the
 * paper bank is wanted, then hides this dialog and runs the bank window from WindowFactory modally
 * behind a wait panel. Afterwards the session's ExitMode decides whether this dialog is rejected
 * (leaving the program or changing user) or shown again with the session's current course
 * selected. Rows are added in the order of m_courses, and BitBtn1Click relies on that to map a row
 * back to its rights.
 */
#include "app/gui/TSelectCourseForm.h"

#include "app/CourseParameterPrompt.h"
#include "app/DataModule1.h"
#include "app/gui/TWaitMessageForm.h"
#include "app/gui/WindowFactory.h"
#include "ui/DialogService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace korvo::app {

TSelectCourseForm::TSelectCourseForm(SessionState& session, const QVector<CourseRightsRow>& courses,
                                     Bank bank, QWidget* parent)
    : QDialog(parent), m_session(session), m_courses(courses), m_bank(bank)
{
    setObjectName(QStringLiteral("TSelectCourseForm"));
    setWindowTitle(QStringLiteral("课程选择"));
    resize(720, 420);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHeaderLabels({QStringLiteral("课程号"), QStringLiteral("课程列表"),
                             QStringLiteral("试题修改权"), QStringLiteral("只有试题增加权限"),
                             QStringLiteral("试卷读写权"), QStringLiteral("只有试卷增加权限")});
    m_list->header()->setStretchLastSection(false);
    for (const CourseRightsRow& c : m_courses) {
        auto* item = new QTreeWidgetItem(
            m_list, {QString::number(c.courseId), c.courseName, CourseChoice::yesNo(c.updateSt),
                     CourseChoice::yesNo(c.updateStMulu), CourseChoice::yesNo(c.updateSj),
                     CourseChoice::yesNo(c.updateSjMulu)});
        // The course id is kept on column 0 so that selectCurrentCourse can find the row again
        // after the bank window returns, without parsing the displayed text.
        item->setData(0, Qt::UserRole, c.courseId);
    }
    // A double-click on a row does the same as "进 入".
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { BitBtn1Click(); });

    auto* enter = new QPushButton(QStringLiteral("进 入"), this);
    enter->setObjectName(QStringLiteral("BitBtn1"));
    enter->setDefault(true);
    auto* leave = new QPushButton(QStringLiteral("退 出"), this);
    leave->setObjectName(QStringLiteral("BitBtn2"));
    connect(enter, &QPushButton::clicked, this, &TSelectCourseForm::BitBtn1Click);
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(enter);
    buttons->addWidget(leave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    // Runs only after the layout is installed, because fitColumns reads layout()'s margins.
    fitColumns();
    // The first course is chosen already, so that "进 入" works without a click.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void TSelectCourseForm::BitBtn1Click()
{
    const auto selected = m_list->selectedItems();
    // SingleSelection allows at most one row; zero rows happen when the list is empty or nothing
    // is selected.
    if (selected.size() != 1) {
        ui::remind(QStringLiteral("请选择您要操作的课程！"));
        return;
    }
    // The row index is the index into m_courses, since rows are added in the same order and are
    // never sorted or removed.
    const int index = m_list->indexOfTopLevelItem(selected.first());
    CourseChoice::enter(m_courses.at(index), m_session);

    // Only the paper bank needs its course parameters checked; a false result or a database error
    // keeps this dialog open, with the course already recorded in the session by enter().
    if (m_bank == Bank::Paper) {
        try {
            if (!checkCourseParameters(TDataModule1::instance().connection(), m_session.CurCourseID))
                return;
        } catch (const db::DbError&) {
            ui::error(QStringLiteral("课程参数查询错误！"));
            return;
        }
    }

    // Hidden first so that only the wait panel is on screen while the bank window is built.
    hide();
    auto wait = std::make_unique<TWaitMessageForm>();
    wait->setText(QStringLiteral("正在读入当前目录数据，请稍等..."));
    wait->showAndPaint();

    const bool question = m_bank == Bank::Question;
    // Cleared so that an exit choice left by an earlier bank window cannot act now; OpenBank is 1
    // for the question bank, 2 for the paper bank, and goes back to 0 once the window is gone.
    m_session.ExitMode = ExitNone;
    m_session.OpenBank = question ? 1 : 2;
    const WindowFactory& factory = WindowFactory::instance();
    const WindowFactory::Maker& maker = question ? factory.questionBank : factory.paperBank;
    // An unwired maker gives no window, and the user is told that the function is not available.
    std::unique_ptr<QDialog> bank = maker ? maker(m_session, parentWidget()) : nullptr;
    // The wait panel is destroyed before exec so that it does not stay on screen over the bank
    // window.
    wait.reset();
    if (bank)
        bank->exec();
    else
        ui::inform(WindowFactory::notAvailableText());
    bank.reset();
    m_session.OpenBank = 0;

    // Leaving the program or changing user rejects this dialog as well; every other exit mode
    // brings the course list back.
    if (m_session.ExitMode == ExitProgram || m_session.ExitMode == ExitChangeUser) {
        reject();
        return;
    }
    show();
    selectCurrentCourse();
}

void TSelectCourseForm::fitColumns()
{
    // The course number and name keep their usual widths; every column is at least as wide as its header.
    const int usual[] = {55, 500, 20, 20, 20, 20};
    QHeaderView* header = m_list->header();
    int total = 0;
    for (int i = 0; i < m_list->columnCount(); ++i) {
        const int width = std::max(usual[i], header->sectionSizeHint(i));
        m_list->setColumnWidth(i, width);
        total += width;
    }
    // Wide enough to show every column without scrolling (room for a vertical scroll bar included),
    // where the screen allows it.
    const QMargins margins = layout()->contentsMargins();
    // Example: columns totalling 940, a frame of 1 on each side, margins of 9 and 9 and a 17-pixel
    // scroll bar ask for 977 pixels, then cut to the screen's available width.
    int width = total + 2 * m_list->frameWidth() + margins.left() + margins.right() +
                style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    if (const QScreen* s = screen())
        width = std::min(width, s->availableGeometry().width());
    // Never narrower than the dialog is now, such as the 720 set in the constructor.
    resize(std::max(width, this->width()), height());
}

void TSelectCourseForm::selectCurrentCourse()
{
    // When no row carries the session's current course, the selection stays as it was.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == m_session.CurCourseID) {
            m_list->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    // Focus goes back to the list only when the bank window was left to change course.
    if (m_session.ExitMode == ExitChangeCourse)
        m_list->setFocus();
}

} // namespace korvo::app
