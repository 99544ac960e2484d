// Precompiled for the test programs: the window set and GoogleTest. Qt Test stays out: it defines the
// test's own build folder, which differs between the test programs.
#pragma once
#include "gui.h"
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
