/*
 * Holds a title, text and icon for one import message. The factories fix the title and icon for
 * each kind, and show hands the message to the DialogService singleton.
 */
#pragma once

#include "ui/DialogService.h"

#include <QString>

namespace korvo::exchange {

// A message of the import, shown to the user in the order it arises.
struct ImportMessage
{
    QString title;
    QString text;
    ui::Icon icon = ui::Icon::Information;

    static ImportMessage reminder(const QString& text)
    {
        return {QStringLiteral("提醒！"), text, ui::Icon::Warning};
    }
    static ImportMessage warning(const QString& text)
    {
        return {QStringLiteral("警告"), text, ui::Icon::Warning};
    }
    static ImportMessage blankLines(const QString& text)
    {
        // Differs from reminder only in its title text.
        return {QStringLiteral("提醒"), text, ui::Icon::Warning};
    }
    static ImportMessage error(const QString& text)
    {
        return {QStringLiteral("错误！"), text, ui::Icon::Error};
    }

    void show() const { ui::DialogService::instance().message(title, text, icon); }

    // Defaulted equality compares all three fields, so message lists can be compared as values.
    bool operator==(const ImportMessage&) const = default;
};

} // namespace korvo::exchange
