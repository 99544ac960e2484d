/*
 * Asks for a new paper's name and type. The type list is filled from PaperTypeStore in showEvent,
 * so it reflects the types stored at the moment the dialog opens. The buttons only close the
 * dialog, and the caller reads paperName and paperTypeId afterwards.
 */
#include "paperbank/gui/TInitShougongzujuanForm.h"

#include "db/DbError.h"
#include "paperbank/PaperTypeStore.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvo::paperbank {

TInitShougongzujuanForm::TInitShougongzujuanForm(db::Database& db, QWidget* parent)
    : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TInitShougongzujuanForm"));
    setWindowTitle(QStringLiteral("人工组卷"));
    m_name = new QLineEdit(QStringLiteral("默认试卷名"), this);
    m_name->setObjectName(QStringLiteral("Edit1"));
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("DBLookupComboBox1"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("请输入试卷名称:"), m_name);
    form->addRow(QStringLiteral("请选择试卷类型:"), m_types);

    auto* ok = new QPushButton(QStringLiteral("确 定"), this);
    ok->setObjectName(QStringLiteral("BitBtn5"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn1"));
    connect(ok, &QPushButton::clicked, this, &TInitShougongzujuanForm::BitBtn5Click);
    connect(cancel, &QPushButton::clicked, this, &TInitShougongzujuanForm::BitBtn1Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(380, 130);
}

void TInitShougongzujuanForm::setPaperName(const QString& name)
{
    m_name->setText(name);
}

QString TInitShougongzujuanForm::paperName() const
{
    return m_name->text();
}

int TInitShougongzujuanForm::paperTypeId() const
{
    // The type id is kept as item data; with nothing selected currentData is invalid and reads as
    // 0.
    return m_types->currentData().toInt();
}

void TInitShougongzujuanForm::showEvent(QShowEvent* event)
{
    // Loaded before the base show, so the list is complete when the dialog appears.
    loadTypes();
    QDialog::showEvent(event);
}

void TInitShougongzujuanForm::loadTypes()
{
    // Cleared first, so showing the dialog again does not duplicate the types.
    m_types->clear();
    QVector<PaperType> types;
    // A failed read is swallowed and leaves the list empty, so paperTypeId gives 0.
    try {
        types = PaperTypeStore(m_db).types();
    } catch (const db::DbError&) {
    }
    for (const PaperType& t : types)
        m_types->addItem(t.name, t.id);
    m_types->setCurrentIndex(types.isEmpty() ? -1 : 0);
}

void TInitShougongzujuanForm::BitBtn5Click()
{
    accept();
}

void TInitShougongzujuanForm::BitBtn1Click()
{
    reject();
}

} // namespace korvo::paperbank
