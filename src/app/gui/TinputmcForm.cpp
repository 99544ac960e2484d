/*
 * Small modal dialog that edits the name of a composition strategy, capped at MaxLength characters
 * both in the starting text and in what can be typed; askName runs it and returns the name, or an
 * empty text when it was not accepted.
 */
#include "app/gui/TinputmcForm.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace korvo::app {

TinputmcForm::TinputmcForm(const QString& initialName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TinputmcForm"));
    setWindowTitle(QStringLiteral("组卷方案名称输入"));
    auto* layout = new QFormLayout(this);
    // Example: a 40-character initial name starts as its first 32 characters.
    m_edit = new QLineEdit(initialName.left(MaxLength), this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->setMaxLength(MaxLength);
    layout->addRow(QStringLiteral("组卷方案名称"), m_edit);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString TinputmcForm::name() const
{
    // Cancel, Escape and closing the window leave the result Rejected and give an empty text; an
    // accepted empty field gives an empty text as well.
    return result() == QDialog::Accepted ? m_edit->text() : QString();
}

QString TinputmcForm::askName(const QString& initialName, QWidget* parent)
{
    TinputmcForm form(initialName, parent);
    form.exec();
    return form.name();
}

} // namespace korvo::app
