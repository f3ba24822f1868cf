/*
 * Posts messages from plain threads and checks that a window's handler gets them on the GUI
 * thread, in each sender's order, and gets none once its window is unregistered. The fixture owns
 * the application whose event loop delivers the messages, so a test has to pump events before it
 * can expect any. Handlers write plain locals because they run on the GUI thread, while counters
 * the sender threads change are atomic. Unregistering leaves a receiver to a deferred delete,
 * which the tests or the fixture's destructor flush.
 */
#include "platform/message_bus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace kv {
namespace {

class MessageBus : public ::testing::Test {
protected:
    // Runs the GUI thread's events until done() or a bounded wait ran out.
    template <typename Done> bool processUntil(Done done, int milliseconds = 10000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asks once more, so a condition met by the last batch of events counts even if the
        // deadline passed meanwhile.
        return done();
    }

    // A window's receiver is deleted later, by the event loop; a test ends
    // before one runs, so the receivers it unregistered are deleted here,
    // while the application still exists.
    ~MessageBus() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // QCoreApplication keeps references to argc and argv, so they are members declared before app:
    // built earlier and destroyed later.
    int argc = 1;
    char arg0[8] = "kvtest";
    char* argv[2] = { arg0, nullptr };
    QCoreApplication app { argc, argv };
};

TEST_F(MessageBus, MessagesFromManyThreadsArriveOnTheGuiThreadInOrderPerSender)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 1000;
    const auto guiThread = std::this_thread::get_id();
    std::vector<Message> received;
    bool offThread = false;
    WindowId id = RegisterWindow([&](const Message& m) {
        offThread |= std::this_thread::get_id() != guiThread;
        received.push_back(m);
    });
    ASSERT_NE(id, 0u);

    std::atomic<int> failedPosts { 0 };
    std::vector<std::thread> senders;
    // Each sender has its own message number and counts in wparam: for t = 2 and i = 5 it posts
    // 1945, 5 and -6. The negative lparam also shows that the sign survives.
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                if (!PostMessage(id, 1943 + t, uintptr_t(i), -intptr_t(i) - 1))
                    ++failedPosts;
        });
    for (auto& s : senders)
        s.join();
    EXPECT_EQ(failedPosts, 0);
    ASSERT_TRUE(processUntil([&] { return received.size() >= size_t(kThreads * kEach); }));
    EXPECT_FALSE(offThread);

    // next[t] is the count awaited from sender t. Senders may interleave freely, but a lost,
    // repeated or swapped message breaks the equality.
    std::vector<uintptr_t> next(kThreads, 0);
    for (const Message& m : received) {
        ASSERT_EQ(m.target, id);
        ASSERT_GE(m.message, 1943u);
        ASSERT_LT(m.message, 1943u + kThreads);
        uintptr_t& expected = next[m.message - 1943];
        ASSERT_EQ(m.wparam, expected);
        ASSERT_EQ(m.lparam, -intptr_t(expected) - 1);
        ++expected;
    }
    EXPECT_EQ(received.size(), size_t(kThreads * kEach));
    UnregisterWindow(id);
}

TEST_F(MessageBus, UnknownAndUnregisteredWindows)
{
    int calls = 0;
    WindowId id = RegisterWindow([&](const Message&) { ++calls; });
    WindowId other = RegisterWindow([](const Message&) {});
    EXPECT_NE(id, other);
    EXPECT_FALSE(PostMessage(id + other + 1000, 1, 0, 0));

    // Messages still queued when the window goes are dropped.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(PostMessage(id, 1949, 0, 0));
    UnregisterWindow(id);
    EXPECT_FALSE(PostMessage(id, 1949, 0, 0));
    UnregisterWindow(id); // twice is harmless
    // Pumping after the window has gone gives any message left in the queue its chance to reach
    // the handler and raise calls.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(calls, 0);
    UnregisterWindow(other);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Senders keep posting while the GUI thread registers and unregisters
// windows: a window that stays gets every message posted to it, and a window
// gets nothing once UnregisterWindow has returned.
TEST_F(MessageBus, PostingFromManyThreadsWhileWindowsComeAndGo)
{
    constexpr int kSenders = 4;
    constexpr int kEach = 3000;
    int stayingReceived = 0;
    const WindowId staying = RegisterWindow([&](const Message&) { ++stayingReceived; });
    std::set<WindowId> gone;
    int lateDeliveries = 0;
    // 0 means that no passing window is on offer.
    std::atomic<WindowId> passing { 0 };
    std::atomic<int> stayingPosted { 0 }, passingPosted { 0 }, sendersLeft { kSenders };

    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t)
        senders.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                if (PostMessage(staying, 1, 0, 0))
                    ++stayingPosted;
                // The window can go between this load and the post, so a refused post is no
                // failure here. The id travels in wparam to tell the handler which window the
                // message was meant for.
                const WindowId id = passing.load();
                if (id && PostMessage(id, 2, id, 0))
                    ++passingPosted;
                std::this_thread::yield();
            }
            --sendersLeft;
        });
    int rounds = 0;
    // Runs at least 50 rounds, even when the senders finish early.
    while (sendersLeft > 0 || rounds < 50) {
        const WindowId id = RegisterWindow(
            [&](const Message& m) { lateDeliveries += gone.count(WindowId(m.wparam)) != 0; });
        passing = id;
        QCoreApplication::processEvents();
        passing = 0;
        UnregisterWindow(id);
        // Added only after UnregisterWindow has returned, so a handler that finds its message's id
        // in this set ran too late. Only the GUI thread uses the set, hence no lock.
        gone.insert(id);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++rounds;
    }
    for (auto& s : senders)
        s.join();
    EXPECT_EQ(stayingPosted, kSenders * kEach);
    EXPECT_TRUE(processUntil([&] { return stayingReceived == stayingPosted; }));
    EXPECT_EQ(stayingReceived, kSenders * kEach);
    EXPECT_EQ(lateDeliveries, 0);
    // Without a single accepted post, the check for late deliveries would prove nothing.
    EXPECT_GT(passingPosted, 0);
    UnregisterWindow(staying);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace kv
