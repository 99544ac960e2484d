#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace korvo::ui {

// The small modal input box: caption, prompt, one pre-selected edit and "确定"/"取消".
class InputBoxDialog : public QDialog
{
    Q_OBJECT
public:
    InputBoxDialog(const QString& caption, const QString& prompt, const QString& text, bool masked,
                   QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
};

} // namespace korvo::ui
