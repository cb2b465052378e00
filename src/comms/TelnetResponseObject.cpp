/*
 * Buffers the text a telnet shell sends and finds lines, answers and prompts in it. AddText
 * appends, records the position after each CR and cuts old text from the front once the buffer has
 * passed its limit. The answer and line getters cut the buffer at those line starts, while the
 * prompt searches look through the whole buffer, processed or not.
 */
#include "comms/TelnetResponseObject.h"

#include "comms/DeviceConversation.h"
#include "foundation/Utilities.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <chrono>
#include <utility>

TMonotonicClock SteadyClock() {
    return [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return std::int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    };
}

TTelnetResponseObject::TTelnetResponseObject(TMonotonicClock clock)
    : FClock(std::move(clock)), FLoginPrompts{DeviceConversation::LoginPrompt},
      FPasswordPrompts{DeviceConversation::PasswordPrompt}, FLoginFailures{DeviceConversation::LoginRefused},
      FShellPrompts(DeviceConversation::ShellPrompts()) {}

void TTelnetResponseObject::Clear() {
    FText.clear();
    FProcessedMark = 0;
    FLineStarts.clear();
}

void TTelnetResponseObject::AddText(const QString& text) {
    const int oldLength = int(FText.size());
    FText += text;
    ScanLineStarts(std::max(oldLength - 1, 1));
    // The length before this text decides, so a large block added to a short buffer stays whole
    // until the next call.
    if (oldLength <= MaxLengthBeforeDrop)
        return;
    // A line start at 1 (its CR dropped before) has nothing before it: the next one counts, so the
    // text never grows without bound.
    const auto next =
        std::find_if(FLineStarts.cbegin(), FLineStarts.cend(), [](std::int32_t start) { return start > 1; });
    DropLeading(next == FLineStarts.cend() ? 100 : *next - 1);
}

void TTelnetResponseObject::ScanLineStarts(int from) {
    // A CR that ends the text gets no line start until a character follows it: "ls\r" has none,
    // and adding "\n" records 4.
    for (int position = std::max(from, 1) + 1; position <= FText.size(); ++position) {
        if (FText.at(position - 2) != QLatin1Char('\r'))
            continue;
        // AddText scans the old end again: after "a\rb" the start 3 is known already and is met
        // once more with the next text.
        if (FLineStarts.isEmpty() || FLineStarts.last() != position)
            FLineStarts.append(position);
    }
}

void TTelnetResponseObject::RescanLineStarts() {
    FLineStarts.clear();
    ScanLineStarts(1);
}

void TTelnetResponseObject::DropLeading(int count) {
    if (count <= 0)
        return;
    if (FText.size() < count) {
        Clear();
        return;
    }
    FText.remove(0, count);
    FProcessedMark = std::max(FProcessedMark - count, 0);
    // Moved rather than rescanned: a line start whose CR was dropped stays, so answers keep their lines.
    TIntegerArray moved;
    // Dropping 3 from "ab\rcd\ref" turns the starts 4 and 7 into 1 and 4; a rescan would lose the
    // 1, as it begins at 2.
    for (const std::int32_t start : std::as_const(FLineStarts)) {
        if (start - count >= 1)
            moved.append(start - count);
    }
    FLineStarts = moved;
}

QString TTelnetResponseObject::Trimmed(int from, int to) const {
    return Trim(FText.mid(from - 1, to - from));
}

// For "ls\r\nfile\r\n# " the starts are 4 and 10, so "\nfile\r" is cut out and then trimmed.
QString TTelnetResponseObject::GetAnswer() const {
    if (FLineStarts.size() < 2)
        return {};
    return Trimmed(FLineStarts.first(), FLineStarts.last());
}

QString TTelnetResponseObject::GetTextFromFirstLine() const {
    if (FLineStarts.size() < 2)
        return {};
    return Trimmed(FLineStarts.first(), int(FText.size()) + 1);
}

QString TTelnetResponseObject::GetLine(int index) const {
    const int count = int(FLineStarts.size());
    if (count < 2 || index < 0 || index >= count)
        return {};
    const int end = index < count - 1 ? FLineStarts.at(index + 1) : int(FText.size()) + 1;
    return Trimmed(FLineStarts.at(index), end);
}

void TTelnetResponseObject::StartQuietTimer() {
    FQuietStart = FClock();
    FQuietTimerStarted = true;
    FQuietDeadline = FQuietTime > 0 ? FQuietStart + FQuietTime : 0;
}

// Goes by the deadline alone, which is fixed at the start: StopQuietTimer and SetQuietTime do not
// move it. Started at 1000 with 400, it is true at 1399 and false at 1400.
bool TTelnetResponseObject::IsQuietTimeRunning() const {
    return FQuietTime >= 1 && FClock() < FQuietDeadline;
}

int TTelnetResponseObject::IndexOfLoginPrompt() const {
    return IndexOfContainedText(FText, FLoginPrompts);
}

int TTelnetResponseObject::IndexOfPasswordPrompt() const {
    return IndexOfContainedText(FText, FPasswordPrompts);
}

int TTelnetResponseObject::IndexOfLoginFailure() const {
    return IndexOfContainedText(FText, FLoginFailures);
}

int TTelnetResponseObject::IndexOfShellPrompt() const {
    return IndexOfContainedText(FText, FShellPrompts);
}
