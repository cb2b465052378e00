/*
 * Converts UTF-16 text to single bytes and back, with one table for 0x80..0x9F, the range where
 * byte and code point can differ. Decoding indexes the table; encoding searches its inverse, which
 * is built once from the same table so that the two directions stay in step.
 */
#include "AnsiCodec.h"

#include <array>
#include <unordered_map>

namespace {

// Code points of the bytes 0x80..0x9F; the other bytes equal their code point.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const std::unordered_map<char16_t, char>& ReverseHigh() {
    static const std::unordered_map<char16_t, char> map = [] {
        std::unordered_map<char16_t, char> m;
        for (std::size_t i = 0; i < kHigh.size(); ++i)
            m.emplace(kHigh[i], static_cast<char>(0x80 + i));
        return m;
    }();
    return map;
}

} // namespace

QByteArray ToAnsi(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    const auto& reverse = ReverseHigh();
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // U+0080..U+009F go to the lookup instead: U+0081 is in the table and finds its byte,
        // U+0080 is not.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        const auto it = reverse.find(u);
        // Runs per UTF-16 unit, so a surrogate pair yields two question marks.
        out.append(it != reverse.end() ? it->second : '?');
    }
    return out;
}

QString FromAnsi(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, 0x80 would be negative and miss the table.
        const auto b = static_cast<unsigned char>(c);
        out.append(QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b)));
    }
    return out;
}
