#pragma once

#include "ui/DialogService.h"

#include <QTextStream>

namespace korvo::ctl {

// Says every message of the import as one line of text, the way the window would show it in a box.
// Questions are answered in the negative and nothing is chosen: the command never waits for a person.
class ConsoleDialogs final : public ui::DialogService
{
public:
    explicit ConsoleDialogs(QTextStream& out) : m_out(out) {}

    void message(const QString&, const QString& text, ui::Icon) override
    {
        m_out << text << '\n';
        m_out.flush();
    }
    ui::Answer ask(const QString&, const QString& text, ui::Buttons buttons, ui::Icon) override
    {
        m_out << text << '\n';
        return buttons == ui::Buttons::Ok
                   ? ui::Answer::Ok
                   : (buttons == ui::Buttons::OkCancel ? ui::Answer::Cancel : ui::Answer::No);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseDirectory(const QString&, const QString&) override { return {}; }

private:
    QTextStream& m_out;
};

// Installs a service for one scope and puts the previous one back.
class DialogScope
{
public:
    explicit DialogScope(ui::DialogService* service) : m_previous(&ui::DialogService::instance())
    {
        ui::DialogService::install(service);
    }
    ~DialogScope() { ui::DialogService::install(m_previous); }

private:
    ui::DialogService* m_previous;
};

} // namespace korvo::ctl
