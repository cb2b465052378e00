/*
 * Checks how mapping times in seconds are shown: 3725 is 1 * 3600 + 2 * 60 + 5, while zero or less
 * reads as disabled.
 */
#include "mappings/gui/FrameViewMappingsEdit.h"

#include <gtest/gtest.h>

TEST(MappingTexts, TimesShowAsHoursMinutesSecondsOrDisabled) {
    const struct {
        int Seconds;
        const char* Text;
    } cases[] = {
        {0, "Disabled"}, {-5, "Disabled"}, {3725, "01:02:05"}, {65535, "18:12:15"}, {600, "00:10:00"}};
    for (const auto& each : cases)
        EXPECT_EQ(MappingTimeText(each.Seconds), QString::fromLatin1(each.Text)) << each.Seconds;
}
