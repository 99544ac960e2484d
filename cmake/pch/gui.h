// Precompiled for every window library and the client: the core set and Qt Widgets.
#pragma once
#include "core.h"
#include <QtWidgets>
