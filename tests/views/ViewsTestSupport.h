// Scale state reset and small test forms shared by the view tests.
#pragma once

#include "views/FieldFrameControls.h"
#include "views/ScreenScale.h"

#include <QLineEdit>

#include <gtest/gtest.h>

// Whether the edit shows its text in the error colour.
inline bool IsRed(const QLineEdit* edit) {
    return TextColour(edit) == ErrorTextColour();
}

// Starts and ends each test with the program-wide scaling state as at start.
class ScaleStateTest : public testing::Test {
protected:
    void SetUp() override { ScreenScale::Reset(); }
    void TearDown() override { ScreenScale::Reset(); }
};
