/*
 * Runs 200 jobs on a FrameWorkers pool and checks what it reports when all succeed, when one
 * returns false and when one throws. A job signals success by its return value; failed() can be
 * asked while jobs are still being submitted, and finish() gives the final result. After a
 * failure, jobs submitted later must not run.
 */
#include "core/document/frame_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace kv {
namespace {

TEST(FrameWorkers, RunsEveryJobAndReportsAFailureOrAnException)
{
    struct Case {
        const char* name;
        int failAt; // -1: none
        bool throws;
    };
    for (const Case& c : { Case { "all succeed", -1, false }, Case { "one fails", 40, false },
             Case { "one throws", 40, true } }) {
        SCOPED_TRACE(c.name);
        // Each job writes only its own element, so the results need no lock. These locals are
        // declared outside the inner block because the jobs hold references to them and the pool
        // has to be gone first.
        std::vector<int> results(200, 0);
        std::atomic<int> ran { 0 };
        std::atomic<int> ranAfterFailure { 0 }; // jobs submitted after the failing one
        bool ok = false;
        {
            FrameWorkers workers(3);
            for (int k = 0; k < 200; ++k) {
                workers.submit([&, k] {
                    ++ran;
                    if (c.failAt >= 0 && k > c.failAt)
                        ++ranAfterFailure;
                    if (k == c.failAt) {
                        if (c.throws)
                            throw std::runtime_error("no");
                        return false;
                    }
                    results[size_t(k)] = k + 1;
                    return true;
                });
                if (k == c.failAt) {
                    // The failure is in before anything more is submitted (the
                    // limit only guards against a hang).
                    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
                    // Without this wait, job 41 could be submitted and run before job 40 had
                    // failed, and the count of later jobs would depend on timing.
                    while (!workers.failed() && std::chrono::steady_clock::now() < limit)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    ASSERT_TRUE(workers.failed());
                }
            }
            ok = workers.finish();
            EXPECT_EQ(workers.failed(), !ok);
        }
        EXPECT_EQ(ok, c.failAt < 0);
        if (ok) {
            for (int k = 0; k < 200; ++k)
                EXPECT_EQ(results[size_t(k)], k + 1);
        } else {
            EXPECT_EQ(ranAfterFailure.load(), 0) << "nothing more is queued once a job failed";
        }
    }
}

} // namespace
} // namespace kv
