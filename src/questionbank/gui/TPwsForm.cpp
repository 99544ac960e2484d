/*
 * Asks twice for the access password of one catalogue and stores it. BitBtn1Click compares the two
 * entries and picks paper or question catalogues from the session's OpenBank. It then writes
 * through a QuestionCatalogueStore on the application's shared connection, tied to the session's
 * course and user account.
 */
#include "questionbank/gui/TPwsForm.h"

#include "app/DataModule1.h"
#include "app/SessionState.h"
#include "questionbank/QuestionCatalogueStore.h"
#include "ui/DialogService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvo::questionbank {

// muluId names the catalogue to change; the session is held by reference and must outlive the
// dialog.
TPwsForm::TPwsForm(app::SessionState& session, int muluId, QWidget* parent)
    : QDialog(parent), m_session(session), m_muluId(muluId)
{
    setObjectName(QStringLiteral("TPwsForm"));
    setWindowTitle(QStringLiteral("口令设置"));

    auto* prompt = new QLabel(QStringLiteral(" 请输入要设置的口令："), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    m_first = new QLineEdit(this);
    m_first->setObjectName(QStringLiteral("Edit1"));
    m_first->setEchoMode(QLineEdit::Password);
    m_second = new QLineEdit(this);
    m_second->setObjectName(QStringLiteral("Edit2"));
    m_second->setEchoMode(QLineEdit::Password);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("输入口令："), m_first);
    fields->addRow(QStringLiteral("确认口令："), m_second);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &TPwsForm::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

void TPwsForm::BitBtn1Click()
{
    // Two empty fields are equal, so an empty password reaches setPassword.
    if (m_first->text() != m_second->text()) {
        ui::remind(QStringLiteral("两个口令应该相同！"));
        return;
    }
    // An OpenBank of 2 selects paper catalogues; any other value selects question catalogues.
    const db::CatalogueKind kind =
        m_session.OpenBank == 2 ? db::CatalogueKind::Paper : db::CatalogueKind::Question;
    try {
        QuestionCatalogueStore store(app::TDataModule1::instance().connection(), m_session.CurCourseID,
                                     m_session.UserAccount);
        // Any outcome other than Done rejects the dialog, because retrying the same catalogue
        // cannot help. A DbError instead keeps the dialog open so the user can retry.
        if (store.setPassword(kind, m_muluId, m_first->text()) != QuestionCatalogueStore::Outcome::Done) {
            ui::error(QStringLiteral("修改口令失败！该目录可能已经被删除。"));
            reject();
            return;
        }
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("修改口令失败！"));
        return;
    }
    accept();
}

} // namespace korvo::questionbank
