#pragma once

#include "app/SessionState.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace korvo::app {

// Makes the windows the launcher and the course window open. The program wires each subsystem's window
// at start-up; an unwired one tells the user that the function is not available yet. Tests wire fakes.
struct WindowFactory
{
    using Maker = std::function<std::unique_ptr<QDialog>(SessionState&, QWidget* parent)>;

    Maker questionBank;   // TKORVOSYSForm
    Maker paperBank;      // TSQLSjsysForm
    Maker rights;         // TRightForm
    Maker watch;          // TWatchForm
    Maker check;          // TCheckForm
    Maker examChoice;     // TselectkaoshiForm
    Maker offlineChoice;  // TSelectOfflineForm
    Maker examStatistics; // exam records and score exports
    Maker scoreView;      // a candidate's own scores
    Maker serverSettings; // TLoginForm

    static WindowFactory& instance();

    // Runs the window made by maker modally; without a maker tells the user the function is not there.
    static void runModal(const Maker& maker, SessionState& session, QWidget* parent);
    static QString notAvailableText();
};

} // namespace korvo::app
