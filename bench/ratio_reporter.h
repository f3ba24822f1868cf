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

} // namespace kvbench

#define KV_BENCHMARK_MAIN()                                                                                  \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        benchmark::Initialize(&argc, argv);                                                                  \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                              \
            return 1;                                                                                        \
        kvbench::RatioReporter reporter;                                                                     \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                                        \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
