/*
 * Runs a user search beside the rights window and hands each hit to TRightForm::showUser, which
 * moves the tree and the grid to him. A search by number parses the text first; a search by name
 * passes the account the grid is on, so that pressing again steps on to the next match. A hit or
 * "取消" only hides the dialog, so its text and chosen mode are still there next time it is shown.
 */
#include "admin/gui/TFindUserForm.h"

#include "admin/AdminTexts.h"
#include "admin/UserDirectory.h"
#include "admin/gui/TRightForm.h"
#include "app/DataModule1.h"
#include "ui/DialogService.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <limits>

namespace korvo::admin {

TFindUserForm::TFindUserForm(TRightForm& rights, QWidget* parent) : QDialog(parent), m_rights(rights)
{
    setObjectName(QStringLiteral("TFindUserForm"));
    setWindowTitle(QStringLiteral("查找用户"));
    // Non-modal so the rights window stays usable and its grid row, where a by-name search goes on
    // from, can change between presses.
    setModal(false);

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Edit1"));
    auto* group = new QGroupBox(QStringLiteral("查找方式"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    m_byNumber = new QRadioButton(QStringLiteral("按工号"), group);
    m_byNumber->setObjectName(QStringLiteral("ByNumberRadio"));
    m_byName = new QRadioButton(QStringLiteral("按姓名"), group);
    m_byName->setObjectName(QStringLiteral("ByNameRadio"));
    m_byName->setChecked(true);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_byNumber);
    groupLayout->addWidget(m_byName);

    auto* next = new QPushButton(QStringLiteral("查找下一个"), this);
    next->setObjectName(QStringLiteral("FindNextButton"));
    next->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(next, &QPushButton::clicked, this, &TFindUserForm::FindNextClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("查找内容："), this));
    row->addWidget(m_text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void TFindUserForm::FindNextClick()
{
    // Stays empty on a database error as well as on a miss, so both end in the same "not found"
    // reminder.
    std::optional<UserDirectory::Found> found;
    try {
        UserDirectory users(app::TDataModule1::instance().connection());
        if (m_byNumber->isChecked()) {
            const std::optional<int> number = UserDirectory::parseNumber(m_text->text());
            // Text that is not a valid number stops here with its own reminder, before any search
            // runs.
            if (!number) {
                ui::remind(Texts::EnterCorrectNumber);
                return;
            }
            found = users.findByNumber(*number);
        } else {
            const std::optional<UserRecord> current = m_rights.selectedUser();
            // With no user on the grid the smallest int is passed as the account to go on from.
            found = users.findByName(m_text->text(),
                                     current ? current->account : std::numeric_limits<int>::min());
        }
    } catch (const db::DbError&) {
        // A database error is treated as nothing found.
        found.reset();
    }
    if (!found) {
        ui::remind(Texts::NoUserFound);
        return;
    }
    // A user whose department is not in the tree (a super user, for a manager) selects nothing.
    m_rights.showUser(found->department, found->account);
    // Hides after every hit, including one whose department the tree lacks, since the result of
    // showUser is not checked.
    hide();
}

} // namespace korvo::admin
