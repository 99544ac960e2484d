/*
 * Shows the given hand-entered values in line edits and a type list. On confirm it parses the
 * numbers and copies everything back into m_values, which values() returns.
 */
#include "paperbank/gui/TSjAttrForm.h"

#include "db/DbError.h"
#include "paperbank/PaperRecord.h"
#include "paperbank/PaperTypeStore.h"
#include "ui/DialogService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace korvo::paperbank {

namespace {

// Line edit carrying an object name, so each field can be found by name.
QLineEdit* field(const QString& name, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

TSjAttrForm::TSjAttrForm(db::Database& db, const PaperStore::HandEnteredValues& values, QWidget* parent)
    : QDialog(parent), m_db(db), m_values(values)
{
    setObjectName(QStringLiteral("TSjAttrForm"));
    setWindowTitle(QStringLiteral("试卷参数设置"));
    m_name = field(QStringLiteral("Edit1"), values.name, this);
    m_total = field(QStringLiteral("Edit2"), PaperTexts::number(values.total), this);
    m_count = field(QStringLiteral("Edit3"), QString::number(values.questionCount), this);
    m_time = field(QStringLiteral("Edit4"), QString::number(values.totalTime), this);
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("DBLookupComboBox1"));
    loadTypes();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("试卷名称："), m_name);
    form->addRow(QStringLiteral("试卷总分数："), m_total);
    form->addRow(QStringLiteral("试卷试题数："), m_count);
    form->addRow(QStringLiteral("试卷答题时间（分钟数）："), m_time);
    form->addRow(QStringLiteral("试卷类型:"), m_types);

    auto* ok = new QPushButton(QStringLiteral("确  定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TSjAttrForm::BitBtn1Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, 220);
}

void TSjAttrForm::loadTypes()
{
    QVector<PaperType> types;
    try {
        types = PaperTypeStore(m_db).types();
    } catch (const db::DbError&) {
    }
    for (const PaperType& t : types)
        m_types->addItem(t.name, t.id);
    // A type id that is not listed, or a failed read that leaves the list empty, gives index -1,
    // so nothing is selected.
    m_types->setCurrentIndex(m_types->findData(m_values.typeId));
}

void TSjAttrForm::BitBtn1Click()
{
    // Numbers are read in the C locale, so "12.5" is accepted and "12,5" is refused on any system.
    // The count and the time must be whole, so "3.0" is refused, and infinite or NaN totals are
    // refused too. Nothing is stored unless all three parse.
    const QLocale c = QLocale::c();
    bool totalOk = false, countOk = false, timeOk = false;
    const double total = c.toDouble(m_total->text().trimmed(), &totalOk);
    const int count = c.toInt(m_count->text().trimmed(), &countOk);
    const int time = c.toInt(m_time->text().trimmed(), &timeOk);
    if (!totalOk || !std::isfinite(total) || !countOk || !timeOk) {
        ui::inform(QStringLiteral("请输入数值!"));
        return;
    }
    // The name is taken as typed, without trimming.
    m_values.name = m_name->text();
    m_values.total = total;
    m_values.questionCount = count;
    m_values.totalTime = time;
    // A type that is no longer listed stays as it was.
    if (m_types->currentIndex() >= 0)
        m_values.typeId = m_types->currentData().toInt();
    accept();
}

} // namespace korvo::paperbank
