#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace korvo::paperbank {

// Runs work (a LibreOffice conversion, a print job) in a thread of its own while a wait panel with
// text and a moving bar stands over parent. The windows keep painting; input waits until the work is
// done. An exception thrown by work is thrown again here, in the caller's thread.
void runWithWaitPanel(QWidget* parent, const QString& text, const std::function<void()>& work);

} // namespace korvo::paperbank
