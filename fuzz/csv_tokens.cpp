// CSV splitting, line and word splitting and token extraction over any text.
#include "FuzzSupport.h"

#include "foundation/Utilities.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first two bytes choose the separator and the quote character.
    const QChar separator = QLatin1Char(char(data[0]));
    const QChar quote = QLatin1Char(char(data[1]));
    const QString text = FuzzLatin1(data + 2, size - 2);
    // Only the integer conversion may raise.
    {
        SplitCSVLine(text, separator, quote);
        ParseCSVText(text, separator, quote);
        SplitCommaSeparated(text);
        SplitLines(text);
        SplitAtWhitespace(text);
        SplitAtChar(text, separator);
        SplitByDelimiter(text, QString(separator) + quote);
        NormalizeLineBreaks(text);
        const TCharSet delimiters{separator, quote};
        QString rest = text;
        QString token;
        while (ExtractToken(rest, delimiters, token)) {
        }
        ExtractNthToken(text, delimiters, data[0] % 8, token);
    }
    ReadAllowingProgramErrors([&] { StringsToIntegers(SplitCommaSeparated(text)); });
    return 0;
}
