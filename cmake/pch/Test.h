// Precompiled for the tests: Qt Widgets and GoogleTest.
#pragma once

#include "Gui.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
