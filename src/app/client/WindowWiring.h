#pragma once

namespace korvo::app {

class Settings;

// Connects the launcher's and the login window's functions to the windows of the installed subsystems.
void wireWindows(Settings& settings);

} // namespace korvo::app
