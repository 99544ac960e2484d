#pragma once

#include "ui/DialogService.h"

#include <QList>
#include <QVariant>
#include <deque>

namespace korvo::ui {

// A dialog service that answers from a queue and records what was shown. Installs itself for its
// lifetime. Questions without a queued answer get the negative one; inputs without one are cancelled.
class ScriptedDialogs final : public DialogService
{
public:
    struct Shown
    {
        QString kind; // "message", "ask", "input", "file"
        QString title;
        QString text;
        Icon icon = Icon::None;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answer(Answer a) { m_answers.push_back(a); }
    void answerInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }
    void answerFile(const QString& path) { m_files.push_back(path); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    void clear() { m_shown.clear(); }

    void message(const QString& title, const QString& text, Icon icon) override;
    Answer ask(const QString& title, const QString& text, Buttons buttons, Icon icon) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& text,
                                 bool masked) override;
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
    QStringList openFiles(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString chooseDirectory(const QString& caption, const QString& dir) override;

private:
    QString nextFile(const QString& caption);

    std::deque<Answer> m_answers;
    std::deque<std::optional<QString>> m_inputs;
    std::deque<QString> m_files;
    QList<Shown> m_shown;
};

} // namespace korvo::ui
