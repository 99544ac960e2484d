#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvo::ui {

enum class Icon
{
    None,
    Information,
    Warning,
    Error,
    Question,
};

enum class Buttons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
};

enum class Answer
{
    Ok,
    Cancel,
    Yes,
    No,
};

// Every message box, question, input box and file dialog of the program goes through the installed
// service. The desktop client installs Qt dialogs; tests install ScriptedDialogs and read back what was
// said; the command line prints.
class DialogService
{
public:
    virtual ~DialogService() = default;

    static DialogService& instance();
    // Installs a service (not owned); nullptr restores the silent default.
    static void install(DialogService* service);

    virtual void message(const QString& title, const QString& text, Icon icon) = 0;
    virtual Answer ask(const QString& title, const QString& text, Buttons buttons, Icon icon) = 0;
    // The modal input box: returns the edited text on "确定", nothing on "取消".
    virtual std::optional<QString> input(const QString& caption, const QString& prompt, const QString& text,
                                         bool masked) = 0;
    virtual QString openFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QStringList openFiles(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString chooseDirectory(const QString& caption, const QString& dir) = 0;
};

// Shorthands for the common titles.
void remind(const QString& text);                     // "提醒！"
void error(const QString& text);                      // "错误！"
void warn(const QString& text);                       // "警告!"
void inform(const QString& text);                     // "信息提示"
bool confirm(const QString& text, const QString& title = QStringLiteral("询问！"));
std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& text = {},
                                bool masked = false);

} // namespace korvo::ui
