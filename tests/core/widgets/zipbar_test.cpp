/*
 * Runs the modal progress dialog with real worker threads. setJob stores the job, exec() runs it
 * on another thread while the GUI thread keeps handling events, and the job reports through the
 * dialog's swf_callback methods. When the job ends the dialog closes by itself, and outcome() and
 * failureText() tell how it went. Variables shared between the two threads while both run are
 * atomic, and each test sets a guard timer before exec().
 */
#include "core/widgets/zipbar.h"

#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <vector>

namespace kv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Ends a dialog that hangs, so that a broken test fails instead of waiting.
void guard(CZipbar& dialog)
{
    // Passing the dialog as context ties the timer to its life: if the dialog is destroyed first,
    // the lambda, which holds a reference to it, does not run.
    QTimer::singleShot(10000, &dialog, [&dialog] {
        ADD_FAILURE() << "the dialog did not end by itself";
        dialog.done(QDialog::Rejected);
    });
}

TEST(CZipbar, ShowsTheWorkersProgressAndEndsWhenItIsDone)
{
    kvtest::widgetTestApp();
    CZipbar dialog;
    dialog.setCaption("Scaling movie");
    dialog.setStatusText("Please wait");
    std::atomic<int> stage { 0 };
    // Holds the worker until the GUI thread has seen the last text. Without this, updates could be
    // merged and "0/40" never shown. Checking the stop token as well lets the worker finish if the
    // dialog is ended early.
    auto waitForStage = [&](int s, std::stop_token stop) {
        while (stage.load() < s && !stop.stop_requested())
            std::this_thread::sleep_for(1ms);
    };
    std::thread::id workerThread;
    dialog.setJob([&](std::stop_token stop) {
        workerThread = std::this_thread::get_id();
        // The job reports through the base interface, as code that knows nothing of the dialog
        // would.
        swf_callback& progress = dialog;
        progress.SetFormat("Scaling frame %d/%d");
        progress.SetRange(40);
        waitForStage(1, stop);
        progress.SetPos(7);
        waitForStage(2, stop);
        progress.Done();
        return true;
    });

    // The GUI thread watches the progress line and lets the worker go on.
    const QString expected[] = { "Scaling frame 0/40", "Scaling frame 7/40" };
    auto* line = dialog.findChild<QLabel*>("progress_text");
    ASSERT_NE(line, nullptr);
    QTimer poll;
    // Runs on the GUI thread, where widgets may be read. Seeing "0/40" raises the stage to 1,
    // which releases SetPos(7); seeing "7/40" raises it to 2, which releases Done(). The check s <
    // 2 comes first to keep the index inside the array.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        int s = stage.load();
        if (s < 2 && line->text() == expected[s])
            stage.store(s + 1);
    });
    poll.start(2);
    guard(dialog);

    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.outcome(), CZipbar::Outcome::Done);
    EXPECT_EQ(stage.load(), 2);
    EXPECT_NE(workerThread, std::this_thread::get_id());
    // The last position reported was 7; it is Done() that moves the line to the total.
    EXPECT_EQ(line->text(), "Scaling frame 40/40");
    EXPECT_EQ(dialog.windowTitle(), "Scaling movie");
    EXPECT_EQ(dialog.findChild<QLabel*>("status_text")->text(), "Please wait");
}

TEST(CZipbar, CancelStopsACooperativeWorkerQuickly)
{
    kvtest::widgetTestApp();
    CZipbar dialog;
    std::atomic<bool> cleanedUp { false };
    std::atomic<bool> running { false };
    std::atomic<bool> sawCancelThroughCallback { false };
    std::atomic<Clock::time_point> stopped {};
    dialog.setJob([&](std::stop_token stop) {
        dialog.SetFormat("Compressing frame %d/%d");
        dialog.SetRange(1000000);
        running = true;
        for (int i = 0; i < 1000000 && !stop.stop_requested(); ++i) {
            dialog.SetPos(i);
            std::this_thread::sleep_for(1ms);
        }
        // Taken on the worker thread right after its loop, so the time measured excludes the
        // closing of the dialog.
        stopped = Clock::now();
        sawCancelThroughCallback = dialog.IsCancelled();
        cleanedUp = true; // what a killed thread would never reach
        return true;
    });
    Clock::time_point clicked;
    QTimer::singleShot(50, &dialog, [&] {
        // Clicking before the job has started would not test stopping a running one. The wait
        // blocks the GUI thread, which is fine because the worker sets the flag without needing
        // it.
        while (!running)
            std::this_thread::sleep_for(1ms);
        clicked = Clock::now();
        dialog.findChild<QPushButton*>()->click();
    });
    guard(dialog);

    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // The worker itself notices the cancel: uncancelled, its loop runs for
    // many minutes. The bound leaves room for a busy machine; the dialog's
    // own closing depends on how busy the machine is.
    EXPECT_LT(stopped.load() - clicked, 2s);
    // The job returned true, yet the cancel decides the outcome.
    EXPECT_EQ(dialog.outcome(), CZipbar::Outcome::Cancelled);
    EXPECT_TRUE(cleanedUp);
    EXPECT_TRUE(sawCancelThroughCallback);
}

TEST(CZipbar, FailedJobsEndTheDialogAsFailed)
{
    kvtest::widgetTestApp();
    struct Case {
        const char* name;
        CZipbar::Job job;
        std::string failure;
    };
    // An exception leaving a thread's function would end the program, so the dialog has to catch
    // it on the worker. The failure text is what() for a runtime_error but a fixed sentence for
    // bad_alloc, and stays empty when the job merely returns false.
    const Case cases[] = {
        { "returns false", [](std::stop_token) { return false; }, "" },
        { "throws", [](std::stop_token) -> bool { throw std::runtime_error("disk full"); }, "disk full" },
        { "runs out of memory", [](std::stop_token) -> bool { throw std::bad_alloc(); }, "Out of memory." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZipbar dialog;
        dialog.setJob(c.job);
        guard(dialog);
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(dialog.outcome(), CZipbar::Outcome::Failed);
        EXPECT_EQ(dialog.failureText(), c.failure);
    }
}

// A worker that reports far faster than the GUI repaints: the updates are
// coalesced and the last values win.
TEST(CZipbar, ManyReportsEndWithTheLastValues)
{
    kvtest::widgetTestApp();
    CZipbar dialog;
    dialog.setJob([&](std::stop_token) {
        dialog.SetFormat("%d/%d");
        dialog.SetRange(200000);
        for (int i = 0; i < 200000; ++i)
            dialog.SetPos(i);
        dialog.SetTitle("Almost there");
        dialog.Done();
        return true;
    });
    guard(dialog);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The loop stops at 199999, so the full count again comes from Done(). The title, set just
    // before it, must not be lost in the merging either.
    EXPECT_EQ(dialog.findChild<QLabel*>("progress_text")->text(), "200000/200000");
    EXPECT_EQ(dialog.windowTitle(), "Almost there");
}

} // namespace
} // namespace kv
