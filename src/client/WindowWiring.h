#pragma once

namespace korvo::app {

class Settings;

// Part of the client program, not of a library: it links every subsystem's windows.
// Connects the launcher's and the login window's functions to the windows of the installed subsystems.
void wireWindows(Settings& settings);

} // namespace korvo::app
