/*
 * Implements the user properties dialog, for a new user or an existing one. The constructor builds
 * the fields, the right check boxes, the department tree and the course list, and fills them from
 * the passed UserRecord and from UserDirectory::courses. The department choice, the management
 * right and the folder rights edited for an unsaved user are held in members until "确  定". Then
 * BitBtn1Click gathers everything into a UserEdit and hands it to UserEditor::save. On success the
 * dialog closes with the saved account and department kept for its caller. A refusal or failure
 * leaves it open for correction.
 */
#include "admin/gui/TAppendUserForm.h"

#include "admin/AdminTexts.h"
#include "admin/UserDirectory.h"
#include "admin/UserEditor.h"
#include "admin/gui/DepartmentTreeWidget.h"
#include "admin/gui/TDEpManagerRightForm.h"
#include "admin/gui/TTiKuQuanxianForm.h"
#include "app/DataModule1.h"
#include "app/SessionState.h"
#include "db/CatalogueKind.h"
#include "ui/DialogService.h"

#include <QCheckBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <limits>

namespace korvo::admin {
namespace {

// The course list's columns: the number with the tick, the name, then the four course-level rights.
enum CourseColumn
{
    // These values are the tree's column indexes and must match the order of the header labels set
    // in the constructor.
    CourseNumber,
    CourseName,
    UpdateSt,
    UpdateStMulu,
    UpdateSj,
    UpdateSjMulu,
};

Qt::CheckState state(bool on)
{
    return on ? Qt::Checked : Qt::Unchecked;
}

// A partially checked state counts as not ticked.
bool ticked(const QTreeWidgetItem* item, int column)
{
    return item->checkState(column) == Qt::Checked;
}

} // namespace

TAppendUserForm::TAppendUserForm(app::SessionState& session, const db::CatalogueNodes& departments,
                                 bool superUser, bool isNew, int department,
                                 const std::optional<UserRecord>& user, QWidget* parent)
    : QDialog(parent), m_session(session), m_superUser(superUser), m_isNew(isNew), m_user(user),
      m_department(department), m_departments(departments)
{
    setObjectName(QStringLiteral("TAppendUserForm"));
    setWindowTitle(QStringLiteral("用户属性"));
    resize(720, 560);

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_number = edit("SAccountEdit");
    m_accountName = edit("AccountNameEdit");
    m_name = edit("SNameEdit");
    m_password = edit("PasswordEdit");
    m_repeated = edit("RepeatPasswordEdit");
    for (QLineEdit* e : {m_password, m_repeated})
        e->setEchoMode(QLineEdit::Password);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("工号"), m_number);
    fields->addRow(QStringLiteral("帐户"), m_accountName);
    fields->addRow(QStringLiteral("姓 名"), m_name);
    fields->addRow(QStringLiteral("登陆密码"), m_password);
    fields->addRow(QStringLiteral("重复密码"), m_repeated);

    auto box = [this](const char* name, const QString& text) {
        auto* b = new QCheckBox(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_invigilate = box("JiaoKaoCheckBox", QStringLiteral("监考权"));
    m_grade = box("YuejuanCheckBox", QStringLiteral("阅卷权"));
    m_queryScores = box("ChengjiCaxunCheckBox", QStringLiteral("成绩查询权"));
    m_manageButton = new QPushButton(QStringLiteral("部门用户管理权"), this);
    m_manageButton->setObjectName(QStringLiteral("ZonggongButton"));
    m_manageButton->setCheckable(true);
    // Only a super user sees the management button. For others, m_manage and m_managed keep the
    // stored values and go to the save unchanged.
    m_manageButton->setVisible(m_superUser);
    connect(m_manageButton, &QPushButton::clicked, this, &TAppendUserForm::ZonggongButtonClick);
    auto* rights = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_invigilate, m_grade, m_queryScores, m_manageButton})
        rights->addWidget(w);
    rights->addStretch();

    m_departmentTree = new QTreeWidget(this);
    m_departmentTree->setObjectName(QStringLiteral("DepTreeView"));
    m_departmentTree->setHeaderLabel(QStringLiteral("所属部门"));
    DepartmentTreeWidget::setUp(m_departmentTree);
    DepartmentTreeWidget::fill(m_departmentTree, departments);
    // Opens the tree at the department the dialog was started for, which also sets m_department's
    // tree item.
    DepartmentTreeWidget::select(m_departmentTree, department);
    connect(m_departmentTree, &QTreeWidget::currentItemChanged, this, [this] { departmentChanged(); });

    m_courses = new QTreeWidget(this);
    m_courses->setObjectName(QStringLiteral("CourseListView"));
    m_courses->setRootIsDecorated(false);
    m_courses->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("课程名称"),
                                QStringLiteral("试题修改权"), QStringLiteral("只有试题增加权限"),
                                QStringLiteral("试卷读写权"), QStringLiteral("只有试卷增加权限")});
    connect(m_courses, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { CourseListDblClick(item); });
    m_coursePopup = new QMenu(this);
    m_coursePopup->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* tiku = m_coursePopup->addAction(QStringLiteral("题库权限"));
    tiku->setObjectName(QStringLiteral("N1"));
    connect(tiku, &QAction::triggered, this, &TAppendUserForm::TikuRightClick);
    auto* courseBox = new QGroupBox(QStringLiteral("课程及权限"), this);
    auto* courseLayout = new QVBoxLayout(courseBox);
    courseLayout->addWidget(m_courses);

    auto* ok = new QPushButton(QStringLiteral("确  定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &TAppendUserForm::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(rights);
    left->addWidget(courseBox, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 2);
    columns->addWidget(m_departmentTree, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    if (m_isNew) {
        // A new user starts with only the score query right ticked.
        m_queryScores->setChecked(true);
    } else if (m_user) {
        m_number->setText(QString::number(m_user->account));
        // The number and account name of an existing user are shown read-only, since the save
        // ignores them.
        m_number->setReadOnly(true);
        m_accountName->setText(m_user->accountName);
        m_accountName->setReadOnly(true);
        m_name->setText(m_user->name);
        m_password->setPlaceholderText(QStringLiteral("不修改密码请留空"));
        m_invigilate->setChecked(m_user->invigilate);
        m_grade->setChecked(m_user->grade);
        m_queryScores->setChecked(m_user->queryScores);
        m_manage = m_user->manageDepartment;
        m_managed = m_user->managedDepartment;
    }
    showManageRight();
    // A new user passes the smallest int as the account. Saved numbers below 0 are refused on
    // save, so the join normally ticks no course for him.
    fillCourses(m_user ? m_user->account : std::numeric_limits<int>::min());
}

void TAppendUserForm::fillCourses(int account)
{
    QVector<UserCourse> courses;
    try {
        // A database error leaves the course list empty, without a message.
        courses = UserDirectory(app::TDataModule1::instance().connection()).courses(account);
    } catch (const db::DbError&) {
    }
    for (const UserCourse& c : courses) {
        auto* item = new QTreeWidgetItem(m_courses);
        item->setText(CourseNumber, QString::number(c.courseId));
        // The course id is kept in UserRole, so the save and the popup do not depend on the
        // displayed text.
        item->setData(CourseNumber, Qt::UserRole, c.courseId);
        item->setText(CourseName, c.courseName);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(CourseNumber, state(c.granted));
        item->setCheckState(UpdateSt, state(c.rights.updateSt));
        item->setCheckState(UpdateStMulu, state(c.rights.updateStMulu));
        item->setCheckState(UpdateSj, state(c.rights.updateSj));
        item->setCheckState(UpdateSjMulu, state(c.rights.updateSjMulu));
    }
    m_courses->resizeColumnToContents(CourseNumber);
}

void TAppendUserForm::showManageRight()
{
    // The checkable button toggles itself on every click. It is reset here to m_manage, which the
    // chooser decides, with its signals blocked meanwhile.
    const QSignalBlocker block(m_manageButton);
    m_manageButton->setChecked(m_manage);
    m_manageButton->setIcon(
        style()->standardIcon(m_manage ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton));
}

void TAppendUserForm::departmentChanged()
{
    const int department = DepartmentTreeWidget::departmentOf(m_departmentTree->currentItem());
    // A current item without a department, or none at all, leaves m_department as it was.
    if (department <= 0)
        return;
    const bool titled = m_manage || (m_user && (m_user->director || m_user->specialist));
    // A titled user moved into the root department from elsewhere is told that his titles go. The
    // management tick is cleared here, and the save clears director and specialist too.
    if (department == db::RootDepartmentId && m_department != db::RootDepartmentId && titled) {
        ui::inform(Texts::JobTitlesCleared);
        m_manage = false;
        showManageRight();
    }
    m_department = department;
}

void TAppendUserForm::ZonggongButtonClick()
{
    // The chooser opens on the current managed department. Whatever it reports after closing
    // becomes the management right. Without management, m_managed keeps its old value.
    TDEpManagerRightForm chooser(m_departments, m_managed, this);
    chooser.exec();
    m_manage = chooser.manages();
    if (m_manage)
        m_managed = chooser.managedDepartment();
    showManageRight();
}

void TAppendUserForm::CourseListDblClick(QTreeWidgetItem* item)
{
    // The popup only opens for a selected course that is ticked.
    if (item && ticked(item, CourseNumber) && item->isSelected())
        m_coursePopup->popup(QCursor::pos());
}

void TAppendUserForm::TikuRightClick()
{
    QTreeWidgetItem* item = m_courses->currentItem();
    if (!item || !ticked(item, CourseNumber))
        return;
    // The number is read from the field as typed, so a new user must have entered a valid number
    // first.
    const std::optional<int> account = UserDirectory::parseNumber(m_number->text());
    if (!account) {
        ui::remind(Texts::EnterCorrectNumber);
        return;
    }
    const int course = item->data(CourseNumber, Qt::UserRole).toInt();
    // A user who is not saved yet gets his folder rights with his row; a saved one at once.
    TTiKuQuanxianForm rights(m_session, course, *account,
                             m_isNew ? TTiKuQuanxianForm::Mode::Collect : TTiKuQuanxianForm::Mode::Save,
                             this);
    // Rights collected earlier for this course are loaded again, so that reopening the dialog
    // keeps the earlier edits.
    if (m_isNew && m_folderRights.contains(course))
        rights.setGrants(m_folderRights.value(course));
    // Only accepted, changed collections are kept. In Save mode nothing is stored here.
    if (rights.exec() == QDialog::Accepted && m_isNew && rights.changed())
        m_folderRights.insert(course, rights.grants());
}

void TAppendUserForm::BitBtn1Click()
{
    UserEdit e;
    e.isNew = m_isNew;
    e.originalAccount = m_user ? m_user->account : 0;
    e.number = m_number->text();
    e.accountName = m_accountName->text();
    e.name = m_name->text();
    e.password = m_password->text();
    e.repeatedPassword = m_repeated->text();
    e.department = m_department;
    e.invigilate = m_invigilate->isChecked();
    e.grade = m_grade->isChecked();
    e.queryScores = m_queryScores->isChecked();
    e.manageDepartment = m_manage;
    e.managedDepartment = m_managed;
    // Every course row is sent, unticked ones included. The save writes rights only for granted
    // courses.
    for (int i = 0; i < m_courses->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_courses->topLevelItem(i);
        UserCourse c;
        c.courseId = item->data(CourseNumber, Qt::UserRole).toInt();
        c.courseName = item->text(CourseName);
        c.granted = ticked(item, CourseNumber);
        c.rights = {ticked(item, UpdateSt), ticked(item, UpdateStMulu), ticked(item, UpdateSj),
                    ticked(item, UpdateSjMulu)};
        e.courses.push_back(c);
    }
    e.folderRights = m_folderRights;

    AdminOutcome o;
    try {
        // save handles its own database errors. This catch covers errors raised around it, such as
        // while getting the connection.
        o = UserEditor(app::TDataModule1::instance().connection(), m_session.UserAccount).save(e);
    } catch (const db::DbError&) {
        o = AdminOutcome::failed(Texts::SaveUserFailed);
    }
    if (o.kind == AdminOutcome::Kind::Refused) {
        ui::remind(o.message);
        return;
    }
    if (o.kind == AdminOutcome::Kind::Failed) {
        ui::error(o.message);
        return;
    }
    // o.id is the account the editor wrote. It is kept with the department so the caller can show
    // the saved user.
    m_savedAccount = o.id;
    m_savedDepartment = m_department;
    accept();
}

} // namespace korvo::admin
