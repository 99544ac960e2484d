#pragma once

#include "ui/DialogService.h"

namespace korvo::ui {

// The desktop client's dialogs: Qt message boxes, the input box and file dialogs over the active window.
class QtDialogs final : public DialogService
{
public:
    void message(const QString& title, const QString& text, Icon icon) override;
    Answer ask(const QString& title, const QString& text, Buttons buttons, Icon icon) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& text,
                                 bool masked) override;
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
    QStringList openFiles(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString chooseDirectory(const QString& caption, const QString& dir) override;
};

} // namespace korvo::ui
