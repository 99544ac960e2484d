/*
 * Builds a fixed-size modal dialog with a prompt label, one line edit and two buttons, placed by
 * hand with sizes scaled from the dialog font. OK accepts and Cancel rejects, and text() reads the
 * edit afterwards.
 */
#include "ui/gui/InputBoxDialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvo::ui {

InputBoxDialog::InputBoxDialog(const QString& caption, const QString& prompt, const QString& text, bool masked,
                               QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InputBoxDialog"));
    setWindowTitle(caption);
    QFont f(QStringLiteral("宋体"));
    setFont(f);

    // Laid out in dialog units: a quarter of the average letter width and an eighth of the line height.
    const QFontMetrics fm(f);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The string holds 52 letters, so this is the average letter width divided by four; with a
    // total advance of 364 pixels, unitX is 1.75 and rx(180) gives 315.
    const double unitX = fm.horizontalAdvance(letters) / 52.0 / 4.0;
    const double unitY = fm.height() / 8.0;
    auto rx = [unitX](int v) { return int(v * unitX + 0.5); };
    // Both helpers round to the nearest pixel: with a line height of 16, unitY is 2 and ry(63)
    // gives 126.
    auto ry = [unitY](int v) { return int(v * unitY + 0.5); };

    setFixedSize(rx(180), ry(63));
    m_prompt = new QLabel(prompt, this);
    m_prompt->setObjectName(QStringLiteral("Prompt"));
    m_prompt->move(rx(8), ry(8));
    m_prompt->adjustSize();

    m_edit = new QLineEdit(text, this);
    m_edit->setObjectName(QStringLiteral("Edit"));
    // Only position and width follow dialog units; the height is the edit's own preferred height.
    m_edit->setGeometry(rx(8), ry(19), rx(164), m_edit->sizeHint().height());
    if (masked)
        m_edit->setEchoMode(QLineEdit::Password);
    // Preselected so that typing replaces the given text at once.
    m_edit->selectAll();

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    // As the default button it is pressed by Enter in the edit.
    ok->setDefault(true);
    ok->setGeometry(rx(38), ry(41), rx(50), ry(14));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(rx(92), ry(41), rx(50), ry(14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString InputBoxDialog::text() const
{
    return m_edit->text();
}

} // namespace korvo::ui
