/*
 * Fetches the process-wide WindowFactory instance alongside the settings passed in by the caller.
 */
#include "app/client/WindowWiring.h"

#include "app/Settings.h"
#include "app/gui/WindowFactory.h"

namespace korvo::app {

void wireWindows(Settings& settings)
{
    WindowFactory& f = WindowFactory::instance();
    (void)settings;
    (void)f;
}

} // namespace korvo::app
