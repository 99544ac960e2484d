/*
 * Implements the dialog service with Qt widgets. Every dialog is modal and parented to whichever
 * window is active. Message boxes get their button captions set here rather than Qt's stock ones.
 * ask maps the button clicked back to an Answer, input yields no value when the box is cancelled,
 * and the file pickers pass Qt's results straight through.
 */
#include "ui/gui/QtDialogs.h"

#include "ui/gui/InputBoxDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace korvo::ui {
namespace {

QWidget* parentWindow()
{
    // nullptr when no application window is active, which leaves the dialog without a parent.
    return QApplication::activeWindow();
}

// Icon::None, and any value outside the listed cases, yields no icon.
QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void QtDialogs::message(const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parentWindow());
    // Replaces the caption of Qt's standard OK button.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

Answer QtDialogs::ask(const QString& title, const QString& text, Buttons buttons, Icon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::NoButton, parentWindow());
    switch (buttons) {
    case Buttons::Ok:
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.exec();
        // Returns Ok however the box was closed, since it offers no other choice.
        return Answer::Ok;
    case Buttons::OkCancel: {
        auto* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.exec();
        // Anything but a click on the OK button, such as closing the box, counts as Cancel.
        return box.clickedButton() == ok ? Answer::Ok : Answer::Cancel;
    }
    case Buttons::YesNo:
    case Buttons::YesNoCancel: {
        auto* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        auto* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        if (buttons == Buttons::YesNoCancel)
            box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.exec();
        if (box.clickedButton() == yes)
            return Answer::Yes;
        // When neither Yes nor No was clicked, as when the box is closed, the answer is Cancel,
        // also for YesNo, which shows no Cancel button.
        return box.clickedButton() == no ? Answer::No : Answer::Cancel;
    }
    }
    // Reached only for a Buttons value outside the listed cases.
    return Answer::Cancel;
}

std::optional<QString> QtDialogs::input(const QString& caption, const QString& prompt, const QString& text,
                                        bool masked)
{
    InputBoxDialog dialog(caption, prompt, text, masked, parentWindow());
    // Cancelling gives no value, while accepting an empty edit gives an empty string, so callers
    // can tell the two apart.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.text();
}

QString QtDialogs::openFile(const QString& caption, const QString& dir, const QString& filter)
{
    // Qt returns an empty string here, and an empty list from the next method, when the user
    // cancels.
    return QFileDialog::getOpenFileName(parentWindow(), caption, dir, filter);
}

QStringList QtDialogs::openFiles(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileNames(parentWindow(), caption, dir, filter);
}

QString QtDialogs::saveFile(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(parentWindow(), caption, dir, filter);
}

QString QtDialogs::chooseDirectory(const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parentWindow(), caption, dir);
}

} // namespace korvo::ui
