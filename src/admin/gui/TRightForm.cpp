/*
 * Builds the rights window's tool bar, menus, department tree and user grid, and keeps the grid in
 * step with the tree. A change of the tree's current item lists that department's users into
 * m_users, whose order matches the grid rows, so that selectedUser() can map the current row back
 * to its record. The constructor loads the tree once and stores in m_opened whether this
 * administrator may use the window; exec() does not show it otherwise. Actions carry object names
 * that entry() looks up, which is how loadTree disables the entries a manager may not use.
 */
#include "admin/gui/TRightForm.h"

#include "admin/AdminActor.h"
#include "admin/AdminTexts.h"
#include "admin/Departments.h"
#include "admin/UserDirectory.h"
#include "admin/UserEditor.h"
#include "admin/gui/AdminHooks.h"
#include "admin/gui/BackupCommand.h"
#include "admin/gui/DepartmentTreeWidget.h"
#include "admin/gui/OutcomeMessage.h"
#include "admin/gui/TAppendUserForm.h"
#include "admin/gui/TFindUserForm.h"
#include "admin/gui/TSetCourseForm.h"
#include "app/DataModule1.h"
#include "app/SessionState.h"
#include "app/gui/WindowFactory.h"
#include "db/CatalogueKind.h"
#include "ui/DialogService.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvo::admin {
namespace {

QString yesNo(bool v)
{
    // Text for the yes/no columns of the grid.
    return v ? QStringLiteral("是") : QStringLiteral("否");
}

// The grid's columns; the last three are kept hidden.
enum Column
{
    Account,
    AccountName,
    Name,
    Manage,
    Position,
    Level,
    Invigilate,
    Grade,
    QueryScores,
    Department,
    Director,
    Specialist,
    // Twelve columns, matching the twelve header labels in buildLayout in the same order; a new
    // column needs a label at the same position.
    ColumnCount
};

} // namespace

TRightForm::TRightForm(app::SessionState& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TRightForm"));
    setWindowTitle(QStringLiteral("权限管理"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(960, 600);
    // buildMenus puts its bar into the layout made by buildLayout, so the order matters; loadTree
    // comes last because it fills the tree and disables actions that both must already have
    // created.
    buildLayout();
    buildMenus();
    m_opened = loadTree();
}

TRightForm::~TRightForm() = default;

int TRightForm::exec()
{
    // A refused window returns Rejected without showing; loadTree has already shown the reason.
    return m_opened ? QDialog::exec() : int(QDialog::Rejected);
}

db::Database& TRightForm::database()
{
    // Every call goes back to the shared data module for its connection; nothing is kept in the
    // window.
    return app::TDataModule1::instance().connection();
}

void TRightForm::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a text-only tool action, names it so entry() can find it and connects it to a command
    // with no arguments.
    auto addTool = [&](const char* name, const QString& text, void (TRightForm::*slot)(),
                       bool visible = true) {
        QAction* a = tools->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setVisible(visible);
        connect(a, &QAction::triggered, this, slot);
    };
    // The tool buttons share their commands with menu entries, so RootDepButton and N4 both start
    // NewRootDepartmentClick, and loadTree disables both for a manager.
    addTool("RootDepButton", QStringLiteral("根部门"), &TRightForm::NewRootDepartmentClick);
    addTool("SubDepButton", QStringLiteral("子部门"), &TRightForm::NewSubDepartmentClick);
    addTool("DeleteDepButton", QStringLiteral("删除部门"), &TRightForm::DeleteDepartmentClick);
    tools->addSeparator();
    addTool("ModityCanshuButton", QStringLiteral("修改用户"), &TRightForm::ModityCanshuButtonClick);
    addTool("ToolButton1", QStringLiteral("查找用户"), &TRightForm::ToolButton1Click);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("UserTreeView"));
    m_tree->setHeaderLabel(QStringLiteral("  按部门管理用户"));
    DepartmentTreeWidget::setUp(m_tree);
    // Setting the current item from code also emits this, which is how choosing a department in
    // showUser and reloadTree lists its users.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { UserTreeViewChange(current); });

    m_grid = new QTreeWidget(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setRootIsDecorated(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setHeaderLabels({QStringLiteral("工号"), QStringLiteral("帐户名"), QStringLiteral("姓名"),
                             QStringLiteral("部门用户管理权"), QStringLiteral("岗位"), QStringLiteral("等级"),
                             QStringLiteral("监考权"), QStringLiteral("阅卷权"), QStringLiteral("成绩查询权"),
                             QStringLiteral("部门"), QStringLiteral("是否主任工"),
                             QStringLiteral("是否专工")});
    // The hidden columns are still filled by listUsers; they are only not shown.
    for (int c : {Department, Director, Specialist})
        m_grid->setColumnHidden(c, true);
    // A double-click on any row does the same as "修改用户" on the current row.
    connect(m_grid, &QTreeWidget::itemDoubleClicked, this, [this] { ModityCanshuButtonClick(); });

    auto* split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(m_grid);
    // The grid takes the spare width when the window grows.
    split->setStretchFactor(1, 3);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    status->addWidget(m_status, 1);

    layout->addWidget(tools);
    layout->addWidget(split, 1);
    layout->addWidget(status);
}

void TRightForm::buildMenus()
{
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Uses the layout created by buildLayout and places the bar above the tool bar.
    layout()->setMenuBar(bar);
    // Takes a QWidget so that a QMenu and the QMenuBar itself can both receive actions; N13, N7
    // and N15 sit directly on the bar.
    auto add = [this](QWidget* menu, const char* name, const QString& text, void (TRightForm::*slot)()) {
        auto* a = new QAction(text, menu);
        a->setObjectName(QLatin1String(name));
        menu->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* departments = bar->addMenu(QStringLiteral("部门管理"));
    departments->setObjectName(QStringLiteral("N1"));
    add(departments, "N4", QStringLiteral("新建根部门"), &TRightForm::NewRootDepartmentClick);
    add(departments, "N5", QStringLiteral("新建子部门"), &TRightForm::NewSubDepartmentClick);
    add(departments, "N6", QStringLiteral("删除部门及其员工"), &TRightForm::DeleteDepartmentClick);
    departments->addSeparator();
    add(departments, "N8", QStringLiteral("返回主菜单"), &TRightForm::N8Click);
    add(departments, "N9", QStringLiteral("完全退出"), &TRightForm::N9Click);
    QMenu* users = bar->addMenu(QStringLiteral("用户管理"));
    users->setObjectName(QStringLiteral("N2"));
    add(users, "N3", QStringLiteral("修改用户"), &TRightForm::ModityCanshuButtonClick);
    add(users, "N10", QStringLiteral("增加用户"), &TRightForm::AddUserClick);
    add(users, "N11", QStringLiteral("删除用户"), &TRightForm::DeleteUserClick);
    add(bar, "N13", QStringLiteral("考试信息查询"), &TRightForm::N13Click);
    add(bar, "N7", QStringLiteral("课程管理"), &TRightForm::N7Click);
    add(bar, "N15", QStringLiteral("备份"), &TRightForm::N15Click);
}

QAction* TRightForm::entry(const QString& objectName) const
{
    // Searches all descendants for the object name and returns null when none matches; loadTree
    // dereferences the result, so the names there must match those given here.
    return findChild<QAction*>(objectName);
}

bool TRightForm::loadTree()
{
    // The administrator and the department rows are loaded in one try, so a database error in
    // either shows an error and refuses the window.
    std::optional<AdminActor> actor;
    QVector<db::TMyRec> rows;
    try {
        actor = AdminActor::load(database(), m_session.UserAccount);
        rows = Departments(database(), m_session.UserAccount).rows();
    } catch (const db::DbError&) {
        ui::error(Texts::UserAccountNotFound);
        return false;
    }
    if (!actor) {
        ui::remind(Texts::UserAccountNotFound);
        return false;
    }
    // An account that is neither a super user nor a manager cannot open the window.
    if (!actor->administers()) {
        ui::remind(Texts::NoDepartmentRight);
        return false;
    }
    m_superUser = actor->superUser;
    // m_superUser must be set first because it decides which departments the tree gets.
    DepartmentTreeWidget::fill(m_tree, Departments::tree(rows, m_superUser));
    if (!m_superUser) {
        // A manager cannot create root departments or use course management, exam queries or
        // backup.
        for (const char* name : {"N4", "RootDepButton", "N7", "N13", "N15"})
            entry(QLatin1String(name))->setEnabled(false);
        // A manager's tree opens at his managed department; if it is gone from the tree the window
        // refuses to open.
        if (!DepartmentTreeWidget::select(m_tree, actor->managedDepartment)) {
            ui::remind(Texts::ManagedDepartmentNotFound);
            return false;
        }
    } else if (m_tree->topLevelItemCount() > 0) {
        // A super user starts on the first top-level department, which lists it through the change
        // signal.
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    }
    return true;
}

void TRightForm::reloadTree(int selectDepartment)
{
    // Refills the tree after a department was added or removed; on a database error the old tree
    // stays as it was and nothing is said.
    try {
        DepartmentTreeWidget::fill(
            m_tree, Departments::tree(Departments(database(), m_session.UserAccount).rows(), m_superUser));
    } catch (const db::DbError&) {
        return;
    }
    // A department not in the tree, such as 0 after deleting a top-level department, clears the
    // grid, since no change of selection lists anything.
    if (!DepartmentTreeWidget::select(m_tree, selectDepartment))
        listUsers(0);
}

int TRightForm::selectedDepartment() const
{
    return DepartmentTreeWidget::departmentOf(m_tree->currentItem());
}

std::optional<UserRecord> TRightForm::selectedUser() const
{
    // A grid with no current item gives -1 and so returns nothing; rows line up with m_users
    // because listUsers adds them in the same order.
    const int row = m_grid->indexOfTopLevelItem(m_grid->currentItem());
    if (row < 0 || row >= m_users.size())
        return std::nullopt;
    return m_users.at(row);
}

void TRightForm::UserTreeViewChange(QTreeWidgetItem* item)
{
    listUsers(DepartmentTreeWidget::departmentOf(item));
}

void TRightForm::listUsers(int department, int selectAccount)
{
    // The grid and m_users are cleared together to keep row numbers and records aligned.
    m_grid->clear();
    m_users.clear();
    // Department 0 or less lists nobody and the status shows a count of 0.
    if (department > 0) {
        try {
            m_users = UserDirectory(database()).usersOf(department);
        } catch (const db::DbError&) {
        }
    }
    QList<QTreeWidgetItem*> items;
    for (const UserRecord& u : m_users) {
        auto* item = new QTreeWidgetItem;
        item->setText(Account, QString::number(u.account));
        item->setText(AccountName, u.accountName);
        item->setText(Name, u.name);
        item->setText(Manage, yesNo(u.manageDepartment));
        item->setText(Position, u.position);
        item->setText(Level, u.level);
        item->setText(Invigilate, yesNo(u.invigilate));
        item->setText(Grade, yesNo(u.grade));
        item->setText(QueryScores, yesNo(u.queryScores));
        item->setText(Department, QString::number(u.department));
        item->setText(Director, yesNo(u.director));
        item->setText(Specialist, yesNo(u.specialist));
        items << item;
    }
    m_grid->addTopLevelItems(items);
    // The first row is current unless selectAccount matches; for accounts 5, 7 and 9 with
    // selectAccount 7 the grid lands on row 1, and with no match it stays on row 0.
    int current = items.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_users.size(); ++i)
        if (m_users[i].account == selectAccount)
            current = i;
    if (current >= 0)
        m_grid->setCurrentItem(items.at(current));
    m_status->setText(QStringLiteral("当前统计记录数:") + QString::number(m_users.size()));
}

bool TRightForm::showUser(int department, int account)
{
    // Choosing the department lists it; the grid then goes to the user.
    if (!DepartmentTreeWidget::select(m_tree, department))
        return false;
    // Listing again puts the grid on the account, and also covers a department that was already
    // current, where the tree sends no change signal.
    listUsers(department, account);
    return true;
}

bool TRightForm::checkChange(int department)
{
    try {
        // The outcome is passed to showOutcome whether or not it is done; the result says if the
        // change may go ahead, and a database error counts as no right.
        const AdminOutcome o = Departments(database(), m_session.UserAccount).checkChange(department);
        showOutcome(o);
        return o.isDone();
    } catch (const db::DbError&) {
        ui::remind(Texts::NoDepartmentRight);
        return false;
    }
}

} // namespace korvo::admin
