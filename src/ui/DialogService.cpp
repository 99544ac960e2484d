/*
 * Keeps the process-wide dialog service behind one pointer, with a built-in silent service as the
 * fallback, and routes the titled shorthands through it. Each shorthand fixes a title and an icon
 * and calls message, ask or input on whatever service is installed at the moment of the call.
 */
#include "ui/DialogService.h"

namespace korvo::ui {
namespace {

// Used before a real service is installed: says nothing, declines everything.
class SilentDialogs final : public DialogService
{
public:
    void message(const QString&, const QString&, Icon) override {}
    // Gives the least committing answer: a lone Ok gets Ok, OkCancel gets Cancel, and YesNo or
    // YesNoCancel get No, so confirm() returns false while no real service is installed.
    Answer ask(const QString&, const QString&, Buttons buttons, Icon) override
    {
        return buttons == Buttons::Ok ? Answer::Ok : (buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseDirectory(const QString&, const QString&) override { return {}; }
};

SilentDialogs silent;
// Not owned: install() only swaps this pointer, so an installed service must outlive its
// installation.
DialogService* current = &silent;

} // namespace

DialogService& DialogService::instance()
{
    return *current;
}

void DialogService::install(DialogService* service)
{
    current = service ? service : &silent;
}

void remind(const QString& text)
{
    DialogService::instance().message(QStringLiteral("提醒！"), text, Icon::Information);
}

void error(const QString& text)
{
    DialogService::instance().message(QStringLiteral("错误！"), text, Icon::Error);
}

void warn(const QString& text)
{
    DialogService::instance().message(QStringLiteral("警告!"), text, Icon::Warning);
}

void inform(const QString& text)
{
    DialogService::instance().message(QStringLiteral("信息提示"), text, Icon::Information);
}

bool confirm(const QString& text, const QString& title)
{
    // Only an explicit Yes counts; No, Cancel or any other answer gives false.
    return DialogService::instance().ask(title, text, Buttons::YesNo, Icon::Question) == Answer::Yes;
}

std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& text, bool masked)
{
    return DialogService::instance().input(caption, prompt, text, masked);
}

} // namespace korvo::ui
