// Shared main for the benchmark programs: the usual console table, then each
// registered comparison as the ratio of its subject's real time to its
// baseline's, both measured in the same run. A ratio above 1 means the subject
// is slower than the baseline.
//
// Use: register pairs with kvbench::compare(subject, baseline) before main
// runs (for instance from a static initialiser) and end the file with
// KV_BENCHMARK_MAIN().
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kvbench {

inline std::vector<std::pair<std::string, std::string>>& comparisons()
{
    static std::vector<std::pair<std::string, std::string>> pairs;
    return pairs;
}

// Registers a comparison by benchmark names; returns true so that it can
// initialise a static.
inline bool compare(std::string subject, std::string baseline)
{
    comparisons().emplace_back(std::move(subject), std::move(baseline));
    return true;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // The coloured table ends each row with a colour reset after its
        // newline; a line of its own keeps it off the first ratio, so that
        // every ratio line starts with "ratio".
        std::ostream& out = GetOutputStream();
        out << '\n' << std::flush;
        for (const auto& [subject, baseline] : comparisons()) {
            auto s = m_times.find(subject);
            auto b = m_times.find(baseline);
            if (s == m_times.end() || b == m_times.end() || b->second <= 0)
                continue;
            std::printf("ratio %s / %s = %.2f\n", subject.c_str(), baseline.c_str(), s->second / b->second);
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> m_times;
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
