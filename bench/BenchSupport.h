// What the benchmarks share: the unit count of their projects and the timing helpers.
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <algorithm>
#include <ctime>
#include <vector>

// The units of a benchmark project: 250, or BENCH_UNITS for a quick try.
inline int BenchUnitCount() {
    const int units = qEnvironmentVariableIntValue("BENCH_UNITS");
    return units > 0 ? units : 250;
}

// 0 for no times.
inline double Median(std::vector<double> times) {
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

inline double MsSince(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// The processor time of this process so far: on a loaded machine it tells a step's own cost.
inline double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
