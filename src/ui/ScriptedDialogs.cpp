/*
 * Implements the scripted service: each call first appends a Shown entry and then takes its reply
 * from the front of the matching queue, falling back to a negative reply when that queue is empty.
 * The four file and directory calls share one path queue, which is used up in call order whatever
 * the kind of dialog.
 */
#include "ui/ScriptedDialogs.h"

namespace korvo::ui {

ScriptedDialogs::ScriptedDialogs()
{
    DialogService::install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Restores the silent default, not the service that was installed before, so when any instance
    // is destroyed the silent default takes over.
    DialogService::install(nullptr);
}

QStringList ScriptedDialogs::texts() const
{
    QStringList list;
    for (const Shown& s : m_shown)
        list << s.text;
    return list;
}

void ScriptedDialogs::message(const QString& title, const QString& text, Icon icon)
{
    m_shown.push_back({QStringLiteral("message"), title, text, icon});
}

Answer ScriptedDialogs::ask(const QString& title, const QString& text, Buttons buttons, Icon icon)
{
    m_shown.push_back({QStringLiteral("ask"), title, text, icon});
    if (!m_answers.empty()) {
        const Answer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    // The fallback matches the silent default: Ok for Ok, Cancel for OkCancel, No for the Yes/No
    // kinds.
    return buttons == Buttons::Ok ? Answer::Ok : (buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No);
}

std::optional<QString> ScriptedDialogs::input(const QString& caption, const QString& prompt, const QString& text,
                                              bool masked)
{
    // Caption and prompt are recorded as title and text; the initial text and the masked flag are
    // not used. A queued nullopt is replayed as a cancel.
    m_shown.push_back({QStringLiteral("input"), caption, prompt, Icon::None});
    if (m_inputs.empty())
        return std::nullopt;
    auto a = m_inputs.front();
    m_inputs.pop_front();
    return a;
}

QString ScriptedDialogs::nextFile(const QString& caption)
{
    m_shown.push_back({QStringLiteral("file"), caption, QString(), Icon::None});
    if (m_files.empty())
        return {};
    const QString f = m_files.front();
    m_files.pop_front();
    return f;
}

QString ScriptedDialogs::openFile(const QString& caption, const QString&, const QString&)
{
    return nextFile(caption);
}

QStringList ScriptedDialogs::openFiles(const QString& caption, const QString&, const QString&)
{
    const QString f = nextFile(caption);
    // Gives at most one file per call; a queued empty path gives an empty list, the same as an
    // empty queue.
    return f.isEmpty() ? QStringList() : QStringList{f};
}

QString ScriptedDialogs::saveFile(const QString& caption, const QString&, const QString&)
{
    return nextFile(caption);
}

QString ScriptedDialogs::chooseDirectory(const QString& caption, const QString&)
{
    return nextFile(caption);
}

} // namespace korvo::ui
