/*
 * Builds the "打印设置" dialog with a printer list and a first-to-last page range. It accepts only a
 * valid range, keeps the chosen pages, and, only when the list came from the print system, makes
 * the chosen printer the system default.
 */
#include "layout/gui/TPrintsetupForm.h"

#include "layout/PrinterList.h"
#include "ui/DialogService.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvo::layout {

// Delegates to the list constructor and then marks the list as the print system's. Only this
// constructor sets that mark.
TPrintsetupForm::TPrintsetupForm(int pageCount, QWidget* parent)
    : TPrintsetupForm(pageCount, PrinterList::printers(), PrinterList::defaultPrinter(), parent)
{
    m_systemPrinters = true;
}

TPrintsetupForm::TPrintsetupForm(int pageCount, const QStringList& printers, const QString& current,
                                 QWidget* parent)
    : QDialog(parent), m_pageCount(qMax(pageCount, 1))
{
    setObjectName(QStringLiteral("PrintsetupForm"));
    setWindowTitle(QStringLiteral("打印设置"));
    auto* layout = new QVBoxLayout(this);

    m_printers = new QComboBox(this);
    m_printers->setObjectName(QStringLiteral("ComboBox1"));
    m_printers->addItems(printers);
    // When the current printer is not in the list, the combo box keeps its first entry.
    if (const int i = int(printers.indexOf(current)); i >= 0)
        m_printers->setCurrentIndex(i);
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(QStringLiteral("打印机："), this));
    printerRow->addWidget(m_printers, 1);
    layout->addLayout(printerRow);

    m_from = new QLineEdit(QStringLiteral("1"), this);
    m_from->setObjectName(QStringLiteral("Edit1"));
    m_to = new QLineEdit(QString::number(m_pageCount), this);
    m_to->setObjectName(QStringLiteral("Edit2"));
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("第"), this));
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("到"), this));
    range->addWidget(m_to);
    range->addWidget(new QLabel(QStringLiteral("页"), this));
    layout->addLayout(range);

    auto* ok = new QPushButton(QStringLiteral("确 定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TPrintsetupForm::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TPrintsetupForm::printer() const
{
    return m_printers->currentText();
}

QString TPrintsetupForm::rangeMessage(int pageCount)
{
    return QStringLiteral("请输入正确小于等于") + QString::number(pageCount) + QStringLiteral("的值!");
}

// Validates the range against the page count before accepting. With 8 pages, 3 to 9 is refused (to
// > 8), 5 to 4 is refused (from > to), and a blank or non-numeric field is refused because toInt
// fails.
void TPrintsetupForm::BitBtn1Click()
{
    bool toOk = false, fromOk = false;
    const int to = m_to->text().trimmed().toInt(&toOk);
    const int from = m_from->text().trimmed().toInt(&fromOk);
    if (!toOk || !fromOk || to > m_pageCount || from < 1 || from > to) {
        ui::inform(rangeMessage(m_pageCount));
        return;
    }
    // firstPage() and lastPage() change only on a valid "确 定"; after a cancel they keep 1 and 1.
    m_first = from;
    m_last = to;
    // The system default changes only for a non-empty printer that differs from the current
    // default.
    if (m_systemPrinters && !printer().isEmpty() && printer() != PrinterList::defaultPrinter())
        PrinterList::setDefaultPrinter(printer());
    accept();
}

} // namespace korvo::layout
