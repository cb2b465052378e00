// The arithmetic behind the scaling dialogs' charts.
#include "mappings/gui/ScalingCommon.h"

#include <gtest/gtest.h>

namespace {

// One register range and the axis limits expected for it. The limits are wider than 16 bits
// because the maximum may lie above 32767 for signed ranges, as 36052 does.
struct TAxisCase {
    std::int32_t RegLow;
    std::int32_t RegHigh;
    std::int32_t Minimum;
    std::int32_t Maximum;
};

// The axis starts from the low value cut to a multiple of ten, then reaches 5% of the span below
// it and 105% above it. For 8192..49152 the base is 8190 and the span 40960, giving 8190 - 2048 =
// 6142 and 8190 + 43008 = 51198.
TEST(ScalingArithmetic, TheRegisterAxisSpansATwentiethAroundTheRangeRoundedHalfToEvenAndClamped) {
    const TAxisCase cases[] = {
        {100, 20000, -895, 20995},      // 100 - 995, 100 + 20895
        {0, 65535, -3277, 65535},       // the maximum clamped
        {0, 10, 0, 10},                 // 0.5 and 10.5 round to the even 0 and 10
        {0, 30, -2, 32},                // 1.5 and 31.5 round to the even 2 and 32
        {-32768, 32767, -32768, 36052}, // the minimum clamped; the base of -32768 is -32760
        {20005, 20005, 20000, 20000},   // no span: the base alone
    };
    for (const TAxisCase& axis : cases) {
        const TRegisterAxisRange range = RegisterAxisRange(axis.RegLow, axis.RegHigh);
        EXPECT_EQ(range.Minimum, axis.Minimum) << axis.RegLow << ".." << axis.RegHigh;
        EXPECT_EQ(range.Maximum, axis.Maximum) << axis.RegLow << ".." << axis.RegHigh;
    }
}

// The result is the index of the matching record, or -1 when one of the four values differs.
TEST(ScalingArithmetic, AScaleTypeMatchesOnlyOnAllFourValuesExactly) {
    const TScalingRecordArray& records = StandardScalingRecords();
    // Has to stop the test on a mismatch, because the entries at 0 and 5 are read next.
    ASSERT_EQ(records.size(), 6);
    EXPECT_EQ(records.at(0).Name, "0 - 20mA");
    EXPECT_EQ(records.at(5).Name, "No Scaling");
    EXPECT_EQ(FindScalingRecord(records, 16384, 49152, 0.0F, 5000.0F), 1);
    EXPECT_EQ(FindScalingRecord(records, 8192, 49152, 0.0F, 40000.0F), 3);
    // 5000.001 is still distinct from 5000 as a float, where neighbouring values lie about 0.0005
    // apart, so this shows that no tolerance is applied.
    EXPECT_EQ(FindScalingRecord(records, 16384, 49152, 0.0F, 5000.001F), -1);
    EXPECT_EQ(FindScalingRecord(records, 16385, 49152, 0.0F, 5000.0F), -1);
}

// Engineering values lie on X and registers on Y, so the slope is counts per unit: 40960 / 20000 =
// 2.048. The full range extends the same line to the limits of the register axis.
TEST(ScalingArithmetic, TheInputLineCrossesTheRegisterAxisRangeInAscendingEngineeringValues) {
    const TScalingLine rising = InputScalingLine(8192, 49152, 0.0F, 20000.0F);
    EXPECT_FLOAT_EQ(rising.Slope, 2.048F);
    EXPECT_FLOAT_EQ(rising.Offset, 8192.0F);
    EXPECT_FLOAT_EQ(rising.Scaling[0].X, 0.0F);
    EXPECT_FLOAT_EQ(rising.Scaling[1].Y, 49152.0F);
    // Axis 6142..51198 (base 8190, span 40960).
    EXPECT_FLOAT_EQ(rising.FullRange[0].Y, 6142.0F);
    EXPECT_FLOAT_EQ(rising.FullRange[0].X, (6142.0F - 8192.0F) / 2.048F);
    EXPECT_FLOAT_EQ(rising.FullRange[1].Y, 51198.0F);

    // The slope is -2.048 and the offset 49152. Register 51198 then falls at about -999 and 6142
    // at about 21001, so the high register has to come first to keep X ascending.
    const TScalingLine falling = InputScalingLine(8192, 49152, 20000.0F, 0.0F);
    EXPECT_LT(falling.Slope, 0.0F);
    EXPECT_LT(falling.FullRange[0].X, falling.FullRange[1].X) << "swapped into ascending X";
    EXPECT_FLOAT_EQ(falling.FullRange[0].Y, 51198.0F);
    EXPECT_FLOAT_EQ(falling.FullRange[1].Y, 6142.0F);

    // Equal registers give a slope of zero, which cannot be solved for X; the full range then
    // repeats the scaling points.
    const TScalingLine flat = InputScalingLine(100, 100, 0.0F, 10.0F);
    EXPECT_FLOAT_EQ(flat.FullRange[0].X, flat.Scaling[0].X);
    EXPECT_FLOAT_EQ(flat.FullRange[1].Y, flat.Scaling[1].Y);
}

// The roles are reversed here: the slope is engineering units per count, and the line is evaluated
// at the axis limits instead of being solved for them.
TEST(ScalingArithmetic, TheOutputLineHasTheRegisterOnXAndAscendsInIt) {
    const TScalingLine rising = OutputScalingLine(8192, 49152, 0.0F, 20000.0F);
    EXPECT_FLOAT_EQ(rising.Slope, 20000.0F / 40960.0F);
    EXPECT_FLOAT_EQ(rising.Scaling[1].X, 49152.0F);
    EXPECT_FLOAT_EQ(rising.Scaling[1].Y, 20000.0F);
    EXPECT_FLOAT_EQ(rising.FullRange[0].X, 6142.0F);
    EXPECT_FLOAT_EQ(rising.FullRange[1].X, 51198.0F);
    EXPECT_NEAR(rising.FullRange[0].Y, (6142.0 - 8192.0) * 20000.0 / 40960.0, 0.01);

    // The register is on X, so a falling scaling needs no swap; only the Y values descend.
    const TScalingLine falling = OutputScalingLine(8192, 49152, 20000.0F, 0.0F);
    EXPECT_LT(falling.FullRange[0].X, falling.FullRange[1].X);
    EXPECT_FLOAT_EQ(falling.FullRange[0].X, 6142.0F);
    EXPECT_GT(falling.FullRange[0].Y, falling.FullRange[1].Y);

    // With no register span there is no slope to extend, and the second point keeps the high
    // engineering value.
    const TScalingLine flat = OutputScalingLine(500, 500, 0.0F, 10.0F);
    EXPECT_FLOAT_EQ(flat.FullRange[1].Y, 10.0F);
}

TEST(ScalingArithmetic, TheDeadBandIsABoxCentredOnTheMiddleOfTheRegisterRange) {
    // 100 counts over 8192..49152: from 28622 to 28722, at 10216.8 to 10265.6 engineering units.
    const TScalingLine line = InputScalingLine(8192, 49152, 0.0F, 20000.0F);
    const TDeadbandLines rising = DeadbandLines(8192, 49152, 100, line.Slope, line.Offset);
    const float e0 = (28622.0F - 8192.0F) / 2.048F;
    const float e1 = (28722.0F - 8192.0F) / 2.048F;
    // Half the box's width, about 24.4 units, is how far the top and bottom lines run past the box
    // on one side.
    const float half = (e1 - e0) / 2.0F;
    // The tolerance allows for float rounding: near 28722 neighbouring floats are already about
    // 0.002 apart.
    const auto expectLine = [](const std::array<TScalingPoint, 2>& found, float x0, float y0, float x1,
                               float y1) {
        EXPECT_NEAR(found[0].X, x0, 0.01);
        EXPECT_NEAR(found[0].Y, y0, 0.01);
        EXPECT_NEAR(found[1].X, x1, 0.01);
        EXPECT_NEAR(found[1].Y, y1, 0.01);
    };
    expectLine(rising[0], e0, 28722, e1 + half, 28722); // top
    expectLine(rising[1], e0 - half, 28622, e1, 28622); // bottom
    expectLine(rising[2], e0, 28622, e0, 28722);        // left
    expectLine(rising[3], e1, 28622, e1, 28722);        // right

    // On a falling line the higher register has the smaller engineering value, so f0 comes from
    // 28722. The overhangs change sides: the top now runs out to the left and the bottom to the
    // right.
    const TScalingLine down = InputScalingLine(8192, 49152, 20000.0F, 0.0F);
    const TDeadbandLines falling = DeadbandLines(8192, 49152, 100, down.Slope, down.Offset);
    const float f0 = (28722.0F - down.Offset) / down.Slope;
    const float f1 = (28622.0F - down.Offset) / down.Slope;
    const float fhalf = std::abs(f1 - f0) / 2.0F;
    expectLine(falling[0], f0 - fhalf, 28722, f1, 28722);
    expectLine(falling[1], f0, 28622, f1 + fhalf, 28622);
    expectLine(falling[2], f0, 28722, f0, 28622);
    expectLine(falling[3], f1, 28722, f1, 28622);
}

} // namespace
