// Shared main for the benchmark programs: the usual console table, then each
// registered comparison as the ratio of its subject's real time to its
// baseline's, both measured in the same run. A ratio above 1 means the subject
// is slower than the baseline.
//
// Use: register pairs with kvbench::compare(subject, baseline), or for two
// recordings with kvbench::compareSameFrames, before the benchmarks run (for
// instance from a static initialiser) and end the file with
// KV_BENCHMARK_MAIN().
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kvbench {

struct Comparison {
    std::string subject, baseline;
    bool sameFrames = false;
};

inline std::vector<Comparison>& comparisons()
{
    static std::vector<Comparison> pairs;
    return pairs;
}

// Registers a comparison by benchmark names; returns true so that it can
// initialise a static.
inline bool compare(std::string subject, std::string baseline)
{
    comparisons().push_back({ std::move(subject), std::move(baseline) });
    return true;
}

// A comparison of two recordings, which holds only when both kept nearly the
// same frames (their "frames" counters within 5 %): the CPU of recordings
// that did different work does not compare. Otherwise a line "no ratio"
// stands in its place with the frames each kept.
inline bool compareSameFrames(std::string subject, std::string baseline)
{
    comparisons().push_back({ std::move(subject), std::move(baseline), true });
    return true;
}

inline bool nearlySameFrames(double a, double b)
{
    return a > 0 && b > 0 && std::abs(a - b) <= 0.05 * std::max(a, b);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
                if (auto frames = run.counters.find("frames"); frames != run.counters.end())
                    m_frames[run.benchmark_name()] = frames->second.value;
            }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // The coloured table ends each row with a colour reset after its
        // newline; a line of its own keeps it off the first ratio, so that
        // every ratio line starts with "ratio" (or "no ratio").
        std::ostream& out = GetOutputStream();
        out << '\n' << std::flush;
        for (const auto& [subject, baseline, sameFrames] : comparisons()) {
            auto s = m_times.find(subject);
            auto b = m_times.find(baseline);
            if (s == m_times.end() || b == m_times.end() || b->second <= 0)
                continue;
            const double subjectFrames = m_frames.count(subject) ? m_frames[subject] : 0;
            const double baselineFrames = m_frames.count(baseline) ? m_frames[baseline] : 0;
            if (sameFrames && !nearlySameFrames(subjectFrames, baselineFrames))
                std::printf("no ratio %s / %s: they kept %.0f and %.0f frames, and the CPU of different "
                            "work does not compare\n",
                    subject.c_str(), baseline.c_str(), subjectFrames, baselineFrames);
            else
                std::printf(
                    "ratio %s / %s = %.2f\n", subject.c_str(), baseline.c_str(), s->second / b->second);
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_frames;
};

// Lines of plain text a benchmark adds while it runs (a summary in words,
// shares, queue lengths); printed after the table and the ratios.
inline std::vector<std::string>& notes()
{
    static std::vector<std::string> lines;
    return lines;
}

template <class... Values> void addNote(const char* format, Values... values)
{
    char line[400];
    std::snprintf(line, sizeof line, format, values...);
    notes().emplace_back(line);
}

// Runs the registered benchmarks with the RatioReporter, then prints the
// notes; the body of KV_BENCHMARK_MAIN, for programs that register benchmarks
// in their own main.
inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const std::string& line : notes())
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return 0;
}

} // namespace kvbench

#define KV_BENCHMARK_MAIN()                                                                                  \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        return kvbench::runBenchmarks(argc, argv);                                                           \
    }
