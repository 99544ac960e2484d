#pragma once

#include "paperbank/PaperPrinter.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;

namespace korvo::paperbank {

// "打印设置": the printer and the pages to print ("第" … "到" … "页"), offered from 1 to the page count of
// the document. Choosing a printer makes it the current one and the user's default printer. "确 定"
// takes a range of the document's pages and says "请输入正确小于等于<pages>的值!" otherwise.
class TPrintsetupForm : public QDialog
{
    Q_OBJECT
public:
    using MakeDefault = std::function<void(const QString& printer)>;

    // The printers as CUPS lists them; the default one is selected. makeDefault is called when the user
    // chooses a printer (PaperPrinter::makeDefault unless given).
    TPrintsetupForm(const QList<PrinterInfo>& printers, int pageCount, QWidget* parent = nullptr,
                    MakeDefault makeDefault = {});

    QString printerName() const;
    int firstPage() const { return m_first; }
    int lastPage() const { return m_last; }
    int pageCount() const { return m_pageCount; }

    void ComboBox1Change(int index); // the user chose a printer
    void BitBtn1Click();             // "确 定"
    void BitBtn2Click();             // "取 消"

    static QString rangeErrorText(int pageCount);

private:
    QList<PrinterInfo> m_printers;
    int m_pageCount;
    MakeDefault m_makeDefault;
    QComboBox* m_printerBox;
    QLineEdit* m_fromEdit;
    QLineEdit* m_toEdit;
    int m_first = 1;
    int m_last = 1;
};

} // namespace korvo::paperbank
