#pragma once

#include "ui/DialogService.h"

#include <QString>

namespace korvo::paperbank {

// The strategy dialogs' refusals, titled "错误提示".
inline void errorPrompt(const QString& text)
{
    ui::DialogService::instance().message(QStringLiteral("错误提示"), text, ui::Icon::Error);
}

} // namespace korvo::paperbank
