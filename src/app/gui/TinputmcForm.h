#pragma once

#include <QDialog>

class QLineEdit;

namespace korvo::app {

// Asks for the name of a composition strategy (at most 32 characters).
class TinputmcForm : public QDialog
{
    Q_OBJECT
public:
    explicit TinputmcForm(const QString& initialName, QWidget* parent = nullptr);
    // The edited name on "确定", an empty text otherwise.
    QString name() const;
    static QString askName(const QString& initialName, QWidget* parent = nullptr);

    static constexpr int MaxLength = 32;

private:
    QLineEdit* m_edit;
};

} // namespace korvo::app
