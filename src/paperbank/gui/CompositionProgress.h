#pragma once

#include <QString>
#include <atomic>
#include <functional>

class QWidget;

namespace korvo::paperbank {

// Runs work that touches no database connection on a thread of its own while the window stays
// painted; a progress dialog with a cancel button appears when the work takes longer than a moment.
// cancel is set when the user presses it.
void runWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(std::atomic<bool>& cancel)>& work);

} // namespace korvo::paperbank
