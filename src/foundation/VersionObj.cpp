#include "VersionObj.h"

#include "foundation/Utilities.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <array>

T_DEFINE_CLASS(TIntegerDotObj, TObject)
T_DEFINE_CLASS(TVersionObj, TIntegerDotObj)

namespace {

// Walks "part.part..." handing each part's digits to finishPart. Returns 0 when every part was taken, else
// the 1-based position of the fault (length + 1 for a fault in the last part).
template <class FinishPart> int ScanDottedNumber(const QString& text, FinishPart finishPart) {
    QString part;
    int pos = 1;
    for (const QChar c : text) {
        if (IsDigitChar(c)) {
            part += c;
        } else if (c != QLatin1Char('.') || part.isEmpty() || !finishPart(part)) {
            // A refused part is reported at the dot that ends it, not at its first digit: "300.1"
            // read as a version word gives 4.
            return pos;
        } else {
            part.clear();
        }
        ++pos;
    }
    return finishPart(part) ? 0 : pos;
}

} // namespace

int VersionWordMajor(std::uint16_t word) {
    return word >> 8;
}

int VersionWordMinor(std::uint16_t word) {
    return word & 0xFF;
}

QString VersionWordToStr(std::uint16_t word) {
    return QString::number(VersionWordMajor(word)) + QLatin1Char('.') +
           QString::number(VersionWordMinor(word));
}

int StrToVersionWord(const QString& text, int& value) {
    value = -1;
    int done = 0;
    return ScanDottedNumber(text, [&](const QString& part) {
        std::int32_t number = 0;
        if (done >= 2 || !TryStrToInt(part, number) || number < 0 || number >= 256)
            return false;
        // "1.6" gives 256 and then 256 + 6 = 262. A fault in the second part leaves the first one
        // in value: "1.300" returns 6 with value 256.
        value = done == 0 ? number * 256 : value + number;
        ++done;
        return true;
    });
}

bool TIntegerDotObj::Parse(const QString& text) {
    FParts.clear();
    const int errorPos = ScanDottedNumber(text, [this](const QString& part) {
        if (FParts.size() >= 4)
            return false;
        // The slot comes before the conversion because TryStrToInt writes straight into it. After
        // a fault FParts holds what was read so far, so check the result before using the parts.
        FParts.append(0);
        return TryStrToInt(part, FParts.last());
    });
    if (errorPos != 0)
        FErrorPos = errorPos;
    return errorPos == 0;
}

QString TIntegerDotObj::GetText() const {
    QStringList texts;
    for (const std::int32_t part : FParts)
        texts.append(QString::number(part));
    return texts.join(QLatin1Char('.'));
}

// A missing part does not count as zero: "1.6" against "1.6.0" gives -1.
int TIntegerDotObj::Compare(const TIntegerDotObj& other) const {
    const qsizetype common = std::min(FParts.size(), other.FParts.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (FParts[i] != other.FParts[i])
            return FParts[i] < other.FParts[i] ? -1 : 1;
    }
    if (FParts.size() == other.FParts.size())
        return 0;
    return FParts.size() > other.FParts.size() ? 1 : -1;
}

int TIntegerDotObj::CompareWithText(const QString& text) const {
    TIntegerDotObj other;
    if (!other.Parse(text))
        return -1;
    return Compare(other);
}

// 1, 6, 0, 160 gives "1.6 build 160".
QString AppVersionText(int major, int minor, int release, int build) {
    QString text = QString::number(major) + QLatin1Char('.') + QString::number(minor);
    if (release != 0)
        text += QLatin1Char('.') + QString::number(release);
    if (build != 0)
        text += QStringLiteral(" build ") + QString::number(build);
    return text;
}

namespace {

// major, minor, release and build of the build's project version; numbers it leaves out are 0.
std::array<int, 4> AppVersionNumbers() {
    TIntegerDotObj version;
    version.Parse(QStringLiteral(TESSORA_VERSION));
    std::array<int, 4> numbers{};
    // The copy fits the array because Parse refuses a fifth part before appending it.
    std::copy(version.Parts().cbegin(), version.Parts().cend(), numbers.begin());
    return numbers;
}

} // namespace

QString GetAppVersionText() {
    const auto [major, minor, release, build] = AppVersionNumbers();
    return AppVersionText(major, minor, release, build);
}

QString GetAppVersionFull() {
    const auto [major, minor, release, build] = AppVersionNumbers();
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}
