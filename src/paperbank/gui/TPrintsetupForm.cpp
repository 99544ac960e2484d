/*
 * Offers the printers and a page range. Choosing a printer in the box calls the makeDefault hook
 * at once. 确 定 parses both page numbers, checks them with PaperPrinter::isValidRange and stores
 * them before accepting. The caller reads printerName, firstPage and lastPage after exec; they
 * stay 1 and the page count if the dialog is cancelled.
 */
#include "paperbank/gui/TPrintsetupForm.h"

#include "ui/DialogService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace korvo::paperbank {

TPrintsetupForm::TPrintsetupForm(const QList<PrinterInfo>& printers, int pageCount, QWidget* parent,
                                 MakeDefault makeDefault)
    : QDialog(parent), m_printers(printers), m_pageCount(pageCount), m_makeDefault(std::move(makeDefault)),
      m_last(pageCount)
{
    // The default hook runs makeDefault on its own thread, which deletes itself when it finishes.
    if (!m_makeDefault)
        m_makeDefault = [](const QString& printer) {
            // CUPS may be on another machine: the window does not wait for it.
            QThread* worker = QThread::create([printer] { PaperPrinter::makeDefault(printer); });
            QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
            worker->start();
        };
    setObjectName(QStringLiteral("TPrintsetupForm"));
    setWindowTitle(QStringLiteral("打印设置"));

    m_printerBox = new QComboBox(this);
    m_printerBox->setObjectName(QStringLiteral("ComboBox1"));
    int current = 0;
    for (int i = 0; i < printers.size(); ++i) {
        const PrinterInfo& p = printers.at(i);
        // The label is the name alone, or name (description) when they differ; the item data is
        // always the bare name, which printerName returns.
        m_printerBox->addItem(p.description == p.name
                                  ? p.name
                                  : p.name + QStringLiteral(" (") + p.description + QLatin1Char(')'),
                              p.name);
        // The last printer marked default wins; with none marked, the first is selected.
        if (p.isDefault)
            current = i;
    }
    // With no printers nothing is selected, so printerName returns an empty string.
    m_printerBox->setCurrentIndex(printers.isEmpty() ? -1 : current);
    // activated fires only for the user's choice, not for the setCurrentIndex above, so opening
    // the dialog changes no default.
    connect(m_printerBox, &QComboBox::activated, this, &TPrintsetupForm::ComboBox1Change);

    m_fromEdit = new QLineEdit(QStringLiteral("1"), this);
    m_fromEdit->setObjectName(QStringLiteral("Edit1"));
    m_toEdit = new QLineEdit(QString::number(pageCount), this);
    m_toEdit->setObjectName(QStringLiteral("Edit2"));
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("第"), this));
    range->addWidget(m_fromEdit);
    range->addWidget(new QLabel(QStringLiteral("到"), this));
    range->addWidget(m_toEdit);
    range->addWidget(new QLabel(QStringLiteral("页"), this));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("打印机:"), m_printerBox);
    form->addRow(QStringLiteral("打印范围:"), range);

    auto* ok = new QPushButton(QStringLiteral("确 定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &TPrintsetupForm::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &TPrintsetupForm::BitBtn2Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, 140);
}

QString TPrintsetupForm::printerName() const
{
    return m_printerBox->currentData().toString();
}

void TPrintsetupForm::ComboBox1Change(int index)
{
    // Indexes match m_printers because the box was filled in the same order.
    if (index >= 0 && index < m_printers.size())
        m_makeDefault(m_printers.at(index).name);
}

QString TPrintsetupForm::rangeErrorText(int pageCount)
{
    // Example: 12 pages give 请输入正确小于等于12的值!.
    return QStringLiteral("请输入正确小于等于") + QString::number(pageCount) + QStringLiteral("的值!");
}

void TPrintsetupForm::BitBtn1Click()
{
    bool fromOk = false, toOk = false;
    const int from = m_fromEdit->text().trimmed().toInt(&fromOk);
    const int to = m_toEdit->text().trimmed().toInt(&toOk);
    // Example with 5 pages: from 1 and to abc fails to parse, and the message names 5; the dialog
    // stays open and the kept range is unchanged.
    if (!fromOk || !toOk || !PaperPrinter::isValidRange(from, to, m_pageCount)) {
        ui::inform(rangeErrorText(m_pageCount));
        return;
    }
    m_first = from;
    m_last = to;
    accept();
}

void TPrintsetupForm::BitBtn2Click()
{
    reject();
}

} // namespace korvo::paperbank
