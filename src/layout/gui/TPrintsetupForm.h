#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;

namespace korvo::layout {

// "打印设置": the printer and the pages to print, "第" [1] "到" [page count] "页". The printer chosen
// becomes the user's default printer when the dialog closes with "确 定".
class TPrintsetupForm : public QDialog
{
    Q_OBJECT
public:
    // The printers of the print system, the default one selected.
    explicit TPrintsetupForm(int pageCount, QWidget* parent = nullptr);
    // The given printers, which stay the program's affair (tests).
    TPrintsetupForm(int pageCount, const QStringList& printers, const QString& current,
                    QWidget* parent = nullptr);

    QString printer() const;
    int firstPage() const { return m_first; }
    int lastPage() const { return m_last; }

    // The message for a page outside 1 … pageCount.
    static QString rangeMessage(int pageCount);

private:
    void BitBtn1Click();

    int m_pageCount;
    bool m_systemPrinters = false; // the list is the print system's: the choice becomes its default
    int m_first = 1;
    int m_last = 1;
    QComboBox* m_printers;
    QLineEdit* m_from;
    QLineEdit* m_to;
};

} // namespace korvo::layout
