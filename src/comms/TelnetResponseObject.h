// The receive buffer of a module's telnet shell: line starts, prompt sets, answers and a quiet timer.
#pragma once

#include "foundation/CommonTypesAndConstants.h"

#include <QString>

#include <cstdint>
#include <functional>

// Milliseconds of a clock that never goes back.
using TMonotonicClock = std::function<std::int64_t()>;
TMonotonicClock SteadyClock();

// Text positions count from 1; a line start is the position just after a CR. Each received byte is one
// character. Used by one thread at a time.
class TTelnetResponseObject {
public:
    static constexpr int MaxLengthBeforeDrop = 15000;
    static constexpr int DefaultQuietTime = 400;

    explicit TTelnetResponseObject(TMonotonicClock clock = SteadyClock());

    void Clear();
    void AddText(const QString& text);
    void MarkProcessed() { FProcessedMark = FText.size(); }
    QString GetUnprocessedText() const { return FText.mid(FProcessedMark); }

    // Between the first and the last line start (the echoed command before, the prompt line after).
    QString GetAnswer() const;
    QString GetTextFromFirstLine() const;
    QString GetLine(int index) const;

    void StartQuietTimer();
    void StopQuietTimer() { FQuietTimerStarted = false; }
    bool IsQuietTimeRunning() const;
    bool IsQuietTimerStarted() const { return FQuietTimerStarted; }
    std::int32_t QuietTime() const { return FQuietTime; }
    void SetQuietTime(std::int32_t milliseconds) { FQuietTime = milliseconds; }

    void DropLeading(int count);
    void ScanLineStarts(int from);
    void RescanLineStarts();

    const QString& Text() const { return FText; }
    std::int32_t ProcessedMark() const { return FProcessedMark; }
    const TIntegerArray& LineStarts() const { return FLineStarts; }

    // Index of the first entry of the set contained in the text, letter case ignored; -1 when none.
    int IndexOfLoginPrompt() const;
    int IndexOfPasswordPrompt() const;
    int IndexOfLoginFailure() const;
    int IndexOfShellPrompt() const;

    const TStringArray& LoginPrompts() const { return FLoginPrompts; }
    const TStringArray& PasswordPrompts() const { return FPasswordPrompts; }
    const TStringArray& LoginFailures() const { return FLoginFailures; }
    const TStringArray& ShellPrompts() const { return FShellPrompts; }

private:
    QString Trimmed(int from, int to) const;

    TMonotonicClock FClock;
    std::int32_t FProcessedMark = 0;
    TIntegerArray FLineStarts;
    QString FText;
    bool FQuietTimerStarted = false;
    std::int32_t FQuietTime = DefaultQuietTime;
    std::int64_t FQuietStart = 0;
    std::int64_t FQuietDeadline = 0;
    TStringArray FLoginPrompts;
    TStringArray FPasswordPrompts;
    TStringArray FLoginFailures;
    TStringArray FShellPrompts;
};
