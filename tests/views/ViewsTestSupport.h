// Scale state reset and small test forms shared by the view tests.
#pragma once

#include "views/ScreenScale.h"

#include <gtest/gtest.h>

// Starts and ends each test with the program-wide scaling state as at start.
class ScaleStateTest : public testing::Test {
protected:
    void SetUp() override { ScreenScale::Reset(); }
    void TearDown() override { ScreenScale::Reset(); }
};
