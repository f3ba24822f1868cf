// The hotkey layer on a private X server: a grabbed combination typed with
// XTest reaches the target window once, another client's combination is
// refused with BadAccess, and a released combination is free again.
#include "platform/global_hotkeys.h"
#include "support/run_process.h"
#include "support/xvfb_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

constexpr uint32_t kHotkeyMessage = 0x312;

class GlobalHotkeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!kvtest::onPath("xdotool"))
            GTEST_SKIP() << "xdotool is not installed";
        m_server = kvtest::XvfbServer::start("640x480x24");
        ASSERT_TRUE(m_server) << "Xvfb did not start";
        m_window = RegisterWindow([this](const Message& m) {
            if (m.message == kHotkeyMessage)
                m_ids.push_back(int(m.wparam));
        });
    }
    void TearDown() override
    {
        UnregisterWindow(m_window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<GlobalHotkeys> openHotkeys()
    {
        return GlobalHotkeys::open(m_server->displayName(), m_window, kHotkeyMessage);
    }
    bool type(const std::string& keys)
    {
        return kvtest::runProcess({ "env", "DISPLAY=" + m_server->displayName(), "xdotool", "key", keys })
            .ok();
    }
    // Delivers messages until `count` hotkeys arrived or a generous limit ran out.
    bool waitForHotkeys(size_t count)
    {
        QDeadlineTimer deadline(10000);
        while (m_ids.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return m_ids.size() >= count;
    }
    // Delivers what is queued after a round trip through another hotkey: the
    // marker arrives after every press typed before it.
    void flushWith(GlobalHotkeys& hotkeys, int markerId)
    {
        ASSERT_EQ(hotkeys.Register(markerId, 1, 'M'), 0);
        ASSERT_TRUE(type("ctrl+m"));
        ASSERT_TRUE(waitForHotkeys(m_ids.size() + 1));
        ASSERT_EQ(m_ids.back(), markerId);
        m_ids.pop_back();
    }

    int argc = 1;
    char arg0[8] = "kvtest";
    char* argv[2] = { arg0, nullptr };
    QCoreApplication m_app { argc, argv };
    std::unique_ptr<kvtest::XvfbServer> m_server;
    WindowId m_window = 0;
    std::vector<int> m_ids;
};

TEST_F(GlobalHotkeysTest, GrabbedCombinationsReachTheWindowWithTheirIdsWhateverTheLockKeys)
{
    auto hotkeys = openHotkeys();
    ASSERT_TRUE(hotkeys);
    ASSERT_EQ(hotkeys->Register(759, 2, 'S'), 0);
    ASSERT_EQ(hotkeys->Register(758, 5, 'P'), 0);

    ASSERT_TRUE(type("alt+s"));
    ASSERT_TRUE(waitForHotkeys(1));
    ASSERT_TRUE(type("ctrl+shift+p"));
    ASSERT_TRUE(waitForHotkeys(2));
    // Num Lock on: the same combination still counts.
    ASSERT_TRUE(type("Num_Lock"));
    ASSERT_TRUE(type("alt+s"));
    ASSERT_TRUE(waitForHotkeys(3));
    EXPECT_EQ(m_ids, (std::vector<int> { 759, 758, 759 }));

    // Other modifiers, or none, are not the hotkey.
    ASSERT_TRUE(type("Num_Lock"));
    ASSERT_TRUE(type("ctrl+alt+s"));
    ASSERT_TRUE(type("s"));
    flushWith(*hotkeys, 1);
    EXPECT_EQ(m_ids.size(), 3u);
}

TEST_F(GlobalHotkeysTest, ACombinationAnotherClientHoldsIsRefusedUntilItIsReleased)
{
    auto other = openHotkeys();
    auto ours = openHotkeys();
    ASSERT_TRUE(other && ours);
    ASSERT_EQ(other->Register(1, 2, 'S'), 0);

    EXPECT_EQ(ours->Register(759, 2, 'S'), GlobalHotkeys::kBadAccess);
    // The refused id holds nothing: Alt+S still goes to the other client.
    EXPECT_EQ(ours->Register(758, 2, 'P'), 0);

    other.reset(); // releases its grabs as the program ends
    EXPECT_EQ(ours->Register(759, 2, 'S'), 0);
    ASSERT_TRUE(type("alt+s"));
    ASSERT_TRUE(waitForHotkeys(1));
    EXPECT_EQ(m_ids.back(), 759);
}

TEST_F(GlobalHotkeysTest, UnregisteredAndReplacedCombinationsNoLongerCount)
{
    auto hotkeys = openHotkeys();
    ASSERT_TRUE(hotkeys);
    ASSERT_EQ(hotkeys->Register(759, 2, 'S'), 0);
    // Registering the id again replaces its combination.
    ASSERT_EQ(hotkeys->Register(759, 4, 122), 0);
    hotkeys->Unregister(758); // holds nothing: no effect
    ASSERT_TRUE(type("alt+s"));
    ASSERT_TRUE(type("shift+F11"));
    ASSERT_TRUE(waitForHotkeys(1));
    hotkeys->Unregister(759);
    ASSERT_TRUE(type("shift+F11"));
    flushWith(*hotkeys, 2);
    EXPECT_EQ(m_ids, (std::vector<int> { 759 }));

    // Another connection can take the released combinations.
    auto other = openHotkeys();
    EXPECT_EQ(other->Register(1, 4, 122), 0);
    EXPECT_EQ(other->Register(2, 2, 'S'), 0);
}

TEST_F(GlobalHotkeysTest, KeysOutsideTheTableAreRefused)
{
    auto hotkeys = openHotkeys();
    ASSERT_TRUE(hotkeys);
    for (int vk : { 44, 255, 0, 37 })
        EXPECT_EQ(hotkeys->Register(759, 2, vk), GlobalHotkeys::kNoSuchKey) << vk;
    for (int vk : std::initializer_list<int> {
             42, 20, 19, 45, 36, 33, 34, 46, 35, 13, 9, 32, 27, 8, 'A', 'Z', '0', '9', 112, 123 })
        EXPECT_TRUE(GlobalHotkeys::KnownKey(vk)) << vk;
}

} // namespace
} // namespace kv
