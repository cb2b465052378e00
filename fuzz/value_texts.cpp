// Version, Boolean, number and date texts of the files and definitions.
#include "FuzzSupport.h"

#include "foundation/BooleanUtils.h"
#include "foundation/FixedFormats.h"
#include "foundation/VersionObj.h"
#include "platform/FormatSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzLatin1(data, size);
    int word = 0;
    StrToVersionWord(text, word);
    TVersionObj version;
    // Only a text that parses is held to the round trip: its GetText form must parse again and
    // compare equal, though it may differ from the input's spelling.
    if (version.Parse(text)) {
        TVersionObj again;
        if (!again.Parse(version.GetText()) || again.Compare(version) != 0)
            __builtin_trap();
    }
    // Reached after a failed Parse too, so the comparison also runs on whatever state that left in
    // version.
    version.CompareWithText(text);
    ReadAllowingProgramErrors([&] { StrToBoolean(text); });
    ReadAllowingProgramErrors([&] { FixedStrToFloat(text); });
    ReadAllowingProgramErrors([&] { FixedStrToDateTime(text); });
    ReadAllowingProgramErrors([&] { StrToDateTime(text, GetDateFormatSettings()); });
    // The formatter runs only when the text parses, since a raise skips it.
    ReadAllowingProgramErrors([&] { FixedDateTimeToStr(FixedStrToDateTime(text)); });
    return 0;
}
