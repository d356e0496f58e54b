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
#include <functional>
#include <utility>
#include <vector>

namespace bench {

// KESTOVAN_BENCH_RUNS, else the benchmark's own number of rounds.
inline int rounds(int defaultRounds)
{
    const int n = qEnvironmentVariableIntValue("KESTOVAN_BENCH_RUNS");
    return n > 0 ? n : defaultRounds;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

inline double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Times two jobs side by side: rounds + 1 rounds, each running both (given the
// round's number, returning milliseconds), in turns of order so a change of
// load touches both alike. Round 0 warms the page cache and is not counted.
// The counted times of the first job, then of the second.
inline std::pair<std::vector<double>, std::vector<double>> pairedRounds(int rounds,
                                                                        const std::function<double(int)>& first,
                                                                        const std::function<double(int)>& second)
{
    std::pair<std::vector<double>, std::vector<double>> out;
    for (int i = 0; i <= rounds; ++i) {
        double a = 0, b = 0;
        if (i % 2) {
            a = first(i);
            b = second(i);
        } else {
            b = second(i);
            a = first(i);
        }
        if (i > 0) {
            out.first.push_back(a);
            out.second.push_back(b);
        }
    }
    return out;
}

// Says why the benchmark cannot go on, under the program's name, and ends it
// with code 2 (not a missed target, which is code 1).
[[noreturn]] inline void fail(const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.toLocal8Bit().constData());
    std::exit(2);
}

} // namespace bench
