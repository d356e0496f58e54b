#pragma once
// Small helpers the benchmarks share: the number of rounds, medians, elapsed
// milliseconds and the way a benchmark gives up.
#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

// KESTOVAN_BENCH_RUNS, else the benchmark's own number of rounds.
inline int Rounds(int defaultRounds)
{
    const int n = qEnvironmentVariableIntValue("KESTOVAN_BENCH_RUNS");
    return n > 0 ? n : defaultRounds;
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

inline double Ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Says why the benchmark cannot go on, under the program's name, and ends it
// with code 2 (not a missed target, which is code 1).
[[noreturn]] inline void Fail(const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.toLocal8Bit().constData());
    std::exit(2);
}

} // namespace bench
