// Version words and version texts.
#pragma once

#include "foundation/CommonTypesAndConstants.h"
#include "platform/ClassRef.h"

#include <QString>

#include <cstdint>

// A version word holds the major number in the high byte and the minor number in the low byte.
int VersionWordMajor(std::uint16_t word);
int VersionWordMinor(std::uint16_t word);
QString VersionWordToStr(std::uint16_t word);
// Parses "major[.minor]" (each 0..255). Returns 0 when valid, else the 1-based position of the fault;
// value is -1 until the first part is read.
int StrToVersionWord(const QString& text, int& value);

// A dotted number of at most four parts, such as "1.6.0.160".
class TIntegerDotObj : public TObject {
    T_DECLARE_CLASS(TIntegerDotObj)
public:
    const TIntegerArray& Parts() const { return FParts; }
    // Position of the offending character of the last failed parse; 0 until a parse fails.
    int ErrorPos() const { return FErrorPos; }

    bool Parse(const QString& text);
    QString GetText() const;
    // -1, 0 or 1; with equal common parts the one with more parts is greater.
    int Compare(const TIntegerDotObj& other) const;
    // -1 also when the text does not parse.
    int CompareWithText(const QString& text) const;

private:
    TIntegerArray FParts;
    int FErrorPos = 0;
};

// A software or file-format version.
class TVersionObj : public TIntegerDotObj {
    T_DECLARE_CLASS(TVersionObj)
};

// The program's own version, major.minor.release.build, from the build's project version.
QString GetAppVersionText();
QString GetAppVersionFull();
// major.minor, then ".release" unless 0, then " build " + build unless 0.
QString AppVersionText(int major, int minor, int release, int build);
