// sway's command socket: messages framed as sway reads them, answers read
// back whole however sway's writes split them, the window before ours
// found in sway's tree or seen last by the focus watcher, and what the
// keeper asks of sway.
#include "platform/wayland/sway_ipc.h"

#include "platform/wayland/sway_focus_watcher.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

// Building and parsing are checked against each other: the bytes made for each case must match the
// table exactly, and the header parsed back from them must give the payload's length and the type
// again.
TEST(SwayIpc, MessagesAreFramedWithTheMagicTheLengthAndTheType)
{
    // The length and the type are written out below byte by byte, lowest byte first, so on a
    // big-endian machine the build stops here instead of the comparisons failing. The payload of
    // 300 bytes needs a second length byte: 300 is 0x012C, hence \x2c then \1. The `s` suffix
    // keeps the zero bytes, at the first of which a plain literal would end when turned into a
    // string.
    static_assert(std::endian::native == std::endian::little, "the table holds little-endian words");
    const struct {
        kv::SwayIpcType type;
        std::string payload;
        std::string bytes;
    } cases[] = {
        { kv::SwayIpcType::GetTree, "", "i3-ipc\0\0\0\0\4\0\0\0"s },
        { kv::SwayIpcType::RunCommand, "[con_id=7] focus", "i3-ipc\x10\0\0\0\0\0\0\0[con_id=7] focus"s },
        { kv::SwayIpcType::RunCommand, std::string(300, 'x'),
            "i3-ipc\x2c\1\0\0\0\0\0\0"s + std::string(300, 'x') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload.substr(0, 20));
        const std::string bytes = kv::SwayIpcMessage(c.type, c.payload);
        EXPECT_EQ(bytes, c.bytes);
        const auto header = kv::ParseSwayIpcHeader(bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->length, c.payload.size());
        EXPECT_EQ(header->type, uint32_t(c.type));
    }
    // Still 14 bytes long, so it is the magic alone that refuses it.
    EXPECT_FALSE(kv::ParseSwayIpcHeader("i3-ip\0\0\0\0\0\4\0\0\0"s)) << "a wrong magic";
    // Every byte is right but the last is missing: 13 of the header's 14.
    EXPECT_FALSE(kv::ParseSwayIpcHeader("i3-ipc\0\0\0\0\4\0\0"s)) << "a header cut short";
}

// A stand-in for sway at a socket of its own: it reads one message, hands
// it to the test, and writes `answer` in pieces of `piece` bytes, `pause`
// apart; held, it keeps the connection open until it goes.
class FakeSway {
public:
    // Binding and listening are done before the thread starts, so a client may connect as soon as
    // the constructor returns, even if accept has not been reached. `piece` must be above zero, or
    // the writing loop would never advance. An empty `answer` writes nothing: the connection is
    // then closed at once, or kept silent when held.
    FakeSway(const std::filesystem::path& path, std::string answer, size_t piece,
        std::chrono::milliseconds pause = std::chrono::milliseconds(0), bool held = false)
    {
        m_listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The structure was zeroed and one byte is left out of the copy, so the path always ends
        // in a zero; a path longer than the field would be cut.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(m_listener, 1), 0);
        // The thread is started in the constructor's body, when all members exist: it uses several
        // that are declared after m_thread, which an initialiser list would not have built yet.
        m_thread = std::thread([this, answer = std::move(answer), piece, pause, held] {
            const int fd = accept(m_listener, nullptr, nullptr);
            char buffer[4096];
            // A stream socket may deliver the message in parts, so reading goes on until the
            // header and the length it announces are there. The size is tested first, so the
            // header is parsed only once it is complete. For "[con_id=3] focus" that makes 14 + 16
            // = 30 bytes.
            while (m_received.size() < kv::kSwayIpcHeaderSize
                || m_received.size() < kv::kSwayIpcHeaderSize + kv::ParseSwayIpcHeader(m_received)->length) {
                // Zero means that the client closed, a negative value that the read failed; either
                // way what has come so far is kept as the message.
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                m_received.append(buffer, size_t(n));
            }
            {
                // m_received belongs to this thread until it is joined; the copy under the lock is
                // what a test may look at while the connection is still held.
                std::lock_guard guard(m_lock);
                m_request = m_received;
            }
            // m_ending is looked at before each piece, so the destructor can stop a slow answer
            // midway. The last piece may be shorter, as substr stops at the end: an answer of 32
            // bytes with a `piece` of 1024 is a single write.
            for (size_t at = 0; at < answer.size() && !m_ending; at += piece) {
                const std::string part = answer.substr(at, piece);
                if (write(fd, part.data(), part.size()) != ssize_t(part.size()))
                    break;
                std::this_thread::sleep_for(pause);
            }
            std::unique_lock guard(m_lock);
            // Not held, the condition is true at once and the connection closes right after the
            // answer, which the client sees as the end of the stream. Held, only the destructor
            // lets it through.
            m_ended.wait(guard, [&] { return !held || m_ending; });
            close(fd);
        });
    }
    // A client must have connected and sent its message or closed, since the thread looks at
    // m_ending only after that and the join would otherwise wait in accept or read. The tests
    // therefore let the client go before this object.
    ~FakeSway()
    {
        {
            // Setting the flag under the lock keeps the thread from missing the notification
            // between testing its condition and falling asleep.
            std::lock_guard guard(m_lock);
            m_ending = true;
        }
        m_ended.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        close(m_listener);
    }
    // What it read, once it has answered (it ends then).
    const std::string& received()
    {
        // Joining makes m_received readable without the lock. It must not be called on a held
        // connection: the thread then waits for m_ending, which only the destructor sets. A second
        // call skips the join and returns the same bytes.
        if (m_thread.joinable())
            m_thread.join();
        return m_received;
    }

    // The message it read, once it has read it; the connection may be held.
    std::string request()
    {
        // A copy is returned because the thread may still be about to write the member; it is
        // empty until the message has been read.
        std::lock_guard guard(m_lock);
        return m_request;
    }

private:
    int m_listener = -1;
    // Guarded by m_lock, unlike m_received, which is read from outside only after the join.
    std::string m_request;
    std::thread m_thread;
    std::string m_received;
    std::mutex m_lock;
    std::condition_variable m_ended;
    // Atomic because the writing loop reads it without the lock; the wait at the end reads it
    // under the lock.
    std::atomic<bool> m_ending { false };
};

TEST(SwayIpc, ARequestGetsSwaysWholeAnswer)
{
    const std::string reply = R"([{"success":true}])";
    // `payload` is what the request must return, nothing where it has to fail. Cut to 20 bytes,
    // the answer holds its header and 6 of the 18 payload bytes before the connection closes. In
    // the last case the length at offset 6 becomes 0xFFFFFFF0 while the same 18 bytes follow, so
    // the announced length can never be met.
    const struct {
        const char* what;
        std::string answer;
        size_t piece;
        std::optional<std::string> payload;
    } cases[] = {
        { "at once", kv::SwayIpcMessage(kv::SwayIpcType::RunCommand, reply), 1024, reply },
        { "a byte at a time", kv::SwayIpcMessage(kv::SwayIpcType::RunCommand, reply), 1, reply },
        { "an answer of another type", kv::SwayIpcMessage(kv::SwayIpcType::GetTree, reply), 1024,
            std::nullopt },
        { "an answer cut short", kv::SwayIpcMessage(kv::SwayIpcType::RunCommand, reply).substr(0, 20), 1024,
            std::nullopt },
        { "no answer", "", 1024, std::nullopt },
        { "an answer said to be 4 GB long",
            kv::SwayIpcMessage(kv::SwayIpcType::RunCommand, reply).replace(6, 4, "\xF0\xFF\xFF\xFF"), 1024,
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a folder of its own: bind fails on a path that exists, and FakeSway does
        // not unlink its socket.
        kvtest::TempDir folder;
        const auto path = folder.path() / "sway-ipc.sock";
        std::optional<std::string> payload;
        std::string received, why;
        {
            FakeSway sway(path, c.answer, c.piece);
            const auto ipc = kv::SwayIpc::connect(path.string(), &why);
            ASSERT_TRUE(ipc) << why;
            payload = ipc->request(kv::SwayIpcType::RunCommand, "[con_id=3] focus", &why);
            // Copied out, since the reference returned points into `sway`, which ends with this
            // block.
            received = sway.received();
        }
        // The request must have arrived whole in the failing cases too: what goes wrong there is
        // in the answer.
        EXPECT_EQ(received, kv::SwayIpcMessage(kv::SwayIpcType::RunCommand, "[con_id=3] focus"));
        EXPECT_EQ(payload, c.payload);
        // A refused answer has to leave its reason in `why`; a successful one is not held to
        // anything about that string.
        if (!c.payload) {
            EXPECT_FALSE(why.empty());
        }
    }
    std::string why;
    // No socket there: connect itself gives nothing, and its message has to name the path that was
    // tried.
    EXPECT_FALSE(kv::SwayIpc::connect("/nonexistent/sway-ipc.sock", &why));
    EXPECT_NE(why.find("/nonexistent/sway-ipc.sock"), std::string::npos);
}

// sway answers at once: one that does not (silent, or dribbling its answer
// out) is given up once the exchange's limit has passed, however the answer
// is split; the keeper asks on its own thread, so its callers never wait,
// and it goes at once.
TEST(SwayIpc, ASwayThatDoesNotAnswerInTimeIsGivenUpAtTheLimit)
{
    using namespace std::chrono_literals;
    // The framed answer is 14 + 18 = 32 bytes. At one byte every 50 ms it takes about 1600 ms to
    // write, so it cannot be complete within the 200 ms limit used below, though no single read
    // waits long.
    const std::string reply = R"([{"success":true}])";
    const struct {
        const char* what;
        std::string answer;
        std::chrono::milliseconds pause;
    } cases[] = {
        { "silent", "", 0ms },
        { "a byte every 50 ms", kv::SwayIpcMessage(kv::SwayIpcType::RunCommand, reply), 50ms },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::TempDir folder;
        const auto path = folder.path() / "sway-ipc.sock";
        // Held, so that the end of the connection cannot cut the wait short: only the client's own
        // limit can end the exchange.
        FakeSway sway(path, c.answer, 1, c.pause, true);
        std::string why;
        // Taken before connect, which is the call that is given the limit, so connecting counts in
        // the measured time as well.
        const auto asked = std::chrono::steady_clock::now();
        const auto ipc = kv::SwayIpc::connect(path.string(), &why, 200ms);
        ASSERT_TRUE(ipc) << why;
        EXPECT_FALSE(ipc->request(kv::SwayIpcType::RunCommand, "[con_id=3] focus", &why));
        const auto took = std::chrono::steady_clock::now() - asked;
        // The lower bound shows that the client really waited, with 10 ms of tolerance. The upper
        // one lies well under the 1600 ms that a limit starting again with each byte would allow.
        EXPECT_GE(took, 190ms);
        EXPECT_LT(took, 1000ms) << "each read waited on its own";
    }

    kvtest::TempDir folder;
    const auto path = folder.path() / "sway-ipc.sock";
    FakeSway sway(path, "", 1, 0ms, true);
    // Declared before the keeper, so it outlives the callback that refers to it. The callback may
    // run only once, as a second set_value would throw.
    std::promise<kv::SwayWindowKeeper::Result> result;
    auto answered = result.get_future();
    const auto asked = std::chrono::steady_clock::now();
    {
        kv::SwayWindowKeeper keeper(path.string());
        keeper.Keep("Kelvaro recording", [&](kv::SwayWindowKeeper::Result r) { result.set_value(r); });
        // The silent sway can only be given up once the whole limit has
        // passed, so an answer already there means the call waited for it.
        EXPECT_NE(answered.wait_for(0ms), std::future_status::ready) << "the caller waited for sway";
        // Blocks until the keeper has given up on the silent sway and called back.
        const kv::SwayWindowKeeper::Result r = answered.get();
        EXPECT_EQ(r.outcome, kv::SwayWindowKeeper::Outcome::Failed);
        EXPECT_NE(r.what.find("no answer"), std::string::npos) << r.what;
    }
    // Covers the keeper's whole life, its destruction included: one exchange limit and 700 ms of
    // tolerance.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, kv::SwayIpc::kExchangeLimit + 700ms);
}

// A workspace holding a split container of two windows (the second focused
// last), a floating window of another process and ours, floating; the
// workspace's focus order is given.
std::string tree(const std::string& focusOrder, bool oursFocused)
{
    // `focusOrder` is pasted as a JSON array, most recently focused first. Id 4 is the split
    // container and has no pid; its own order [6,5] puts 6 first. Window 7 bears the same title as
    // ours but belongs to pid 70, so the title alone cannot tell which one is ours: id 8, of pid
    // 99.
    return R"({"id":1,"type":"root","nodes":[{"id":2,"type":"output","nodes":[
        {"id":3,"type":"workspace","focus":)"
        + focusOrder + R"(,"nodes":[
            {"id":4,"type":"con","focus":[6,5],"nodes":[
                {"id":5,"type":"con","pid":50,"name":"Editor","nodes":[]},
                {"id":6,"type":"con","pid":60,"name":"Pattern window","nodes":[]}]}],
         "floating_nodes":[
            {"id":7,"type":"floating_con","pid":70,"name":"Kelvaro recording","nodes":[]},
            {"id":8,"type":"floating_con","pid":99,"name":"Kelvaro recording","focused":)"
        + (oursFocused ? "true" : "false") + R"(,"nodes":[]}]}]}]})";
}

TEST(SwayIpc, TheWindowBeforeOursIsTheLastFocusedOtherWindowOfItsWorkspace)
{
    // With [8,4,7] ours is skipped, 4 comes next, and as a container it is followed through its
    // own order [6,5] to window 6. With [8,7,4] the next entry, 7, is a window itself. In the case
    // not shown, window 5 has our pid but another title, so ours is not found and no window before
    // it is given either. Text that is not JSON gives the same empty result.
    const struct {
        const char* what;
        std::string tree;
        std::optional<int64_t> window;
        bool focused;
        std::optional<int64_t> before;
    } cases[] = {
        { "ours focused, a split container before", tree("[8,4,7]", true), 8, true, 6 },
        { "ours focused, a floating window before", tree("[8,7,4]", true), 8, true, 7 },
        { "ours not focused", tree("[4,8,7]", false), 8, false, 6 },
        { "ours alone", R"({"id":1,"nodes":[{"id":3,"type":"workspace","focus":[8],"floating_nodes":[
            {"id":8,"pid":99,"name":"Kelvaro recording","focused":true}]}]})",
            8, true, std::nullopt },
        { "ours not shown", R"({"id":1,"nodes":[{"id":3,"type":"workspace","focus":[5],"nodes":[
            {"id":5,"pid":99,"name":"Kelvaro"}]}]})",
            std::nullopt, false, std::nullopt },
        { "no tree", "not json", std::nullopt, false, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No window seen last is passed here, so the workspace's focus order alone decides.
        const kv::SwayFocus focus = kv::SwayFocusOf(c.tree, 99, "Kelvaro recording");
        EXPECT_EQ(focus.window, c.window);
        EXPECT_EQ(focus.windowFocused, c.focused);
        EXPECT_EQ(focus.before, c.before);
    }
}

// A workspace of a tiled program filling the screen (id 4) and floating
// windows, bottom to top, each "id:pid:name:x,y,w,h"; ours is of pid 99.
std::string floatingTree(const std::string& focusOrder, const std::vector<std::string>& floating, int focused)
{
    std::string nodes;
    for (const std::string& each : floating) {
        int id = 0, pid = 0, x = 0, y = 0, w = 0, h = 0;
        char name[64] = {};
        // All seven fields must be read, or the entry is misspelt. The name stops at the next
        // colon and at 63 characters, leaving room for the closing zero; it goes into the JSON
        // unescaped, so it may hold no quotes.
        EXPECT_EQ(std::sscanf(each.c_str(), "%d:%d:%63[^:]:%d,%d,%d,%d", &id, &pid, name, &x, &y, &w, &h), 7);
        nodes += std::string(nodes.empty() ? "" : ",") + R"({"id":)" + std::to_string(id)
            + R"(,"type":"floating_con","pid":)" + std::to_string(pid) + R"(,"name":")" + name
            + R"(","focused":)" + (id == focused ? "true" : "false") + R"(,"rect":{"x":)" + std::to_string(x)
            + R"(,"y":)" + std::to_string(y) + R"(,"width":)" + std::to_string(w) + R"(,"height":)"
            + std::to_string(h) + "}}";
    }
    // Passing 4 as `focused` marks the tiled program instead of a floating window.
    return R"({"id":1,"type":"root","nodes":[{"id":2,"type":"output","nodes":[
        {"id":3,"type":"workspace","focus":)"
        + focusOrder + R"(,"nodes":[
            {"id":4,"type":"con","pid":50,"name":"Pattern window","focused":)"
        + (focused == 4 ? "true" : "false") + R"(,"rect":{"x":0,"y":0,"width":1280,"height":720}}],
         "floating_nodes":[)"
        + nodes + "]}]}]}";
}

// sway raises a floating window as it gets the focus: ours (300,508) is
// raised again where another floating window covers it, or would once the
// focus goes back to it; sway centres a window floated anew, so ours goes
// back where it was, or where it is placed.
TEST(SwayIpc, TheKeeperHandsTheFocusBackAndRaisesOursWhereAFloatingWindowCoversIt)
{
    // Ours spans 300 to 620 across and 508 to 604 down. `over` spans 100 to 900 and 100 to 600, so
    // the two share the rows from 508 to 600; `beside` starts at 700 and ends at row 300, so it
    // touches nothing of ours.
    const std::string ours = "8:99:Kelvaro recording:300,508,320,96";
    const std::string over = "7:70:Other program:100,100,800,500";
    const std::string beside = "7:70:Other program:700,100,300,200";
    // Ends in a space: each case adds the coordinates, either those of our rectangle or those of
    // `moveTo`.
    const std::string keep = "[con_id=8] floating disable, floating enable, move absolute position ";
    // The order of the list matters: `{ over, ours }` has ours on top. In the first case focusing
    // 7 would lift it above ours, so the raise has to follow the focus command. Focusing the tiled
    // window 4 lifts no floating window, so the focus command is enough. Where ours is both
    // covered and placed, one command sequence does both, ending at 40 30 instead of 300 508.
    const struct {
        const char* what;
        std::string tree;
        std::optional<std::pair<int, int>> moveTo;
        std::string commands;
    } cases[] = {
        { "ours focused, before it a floating window over it", floatingTree("[8,7,4]", { over, ours }, 8),
            std::nullopt, "[con_id=7] focus; " + keep + "300 508" },
        { "ours focused, before it a floating window beside it", floatingTree("[8,7,4]", { beside, ours }, 8),
            std::nullopt, "[con_id=7] focus" },
        { "ours focused, before it the tiled program", floatingTree("[8,4,7]", { over, ours }, 8),
            std::nullopt, "[con_id=4] focus" },
        { "a floating window above ours, over it", floatingTree("[7,8,4]", { ours, over }, 7), std::nullopt,
            keep + "300 508" },
        { "a floating window above ours, beside it", floatingTree("[7,8,4]", { ours, beside }, 7),
            std::nullopt, "" },
        { "a floating window below ours, over it", floatingTree("[7,8,4]", { over, ours }, 7), std::nullopt,
            "" },
        { "placed, nothing over it", floatingTree("[4,8]", { ours }, 4), std::pair(40, 30),
            "[con_id=8] move absolute position 40 30" },
        { "placed, a floating window above ours", floatingTree("[7,8,4]", { ours, over }, 7),
            std::pair(40, 30), keep + "40 30" },
        { "ours not shown", floatingTree("[7,4]", { over }, 7), std::pair(40, 30), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const kv::SwayFocus focus = kv::SwayFocusOf(c.tree, 99, "Kelvaro recording");
        EXPECT_EQ(kv::SwayKeeperCommands(focus, c.moveTo), c.commands);
    }
    // A tiled window of ours is never floated.
    const std::string tiled = R"({"id":1,"nodes":[{"id":3,"type":"workspace","focus":[7,8],"nodes":[
        {"id":8,"pid":99,"name":"Kelvaro recording","rect":{"x":0,"y":0,"width":1280,"height":720}}],
        "floating_nodes":[{"id":7,"pid":70,"name":"Other","focused":true,
        "rect":{"x":100,"y":100,"width":800,"height":500}}]}]})";
    // Window 7 lies over ours and has the focus, which would call for raising a floating window,
    // yet nothing is sent: floating ours would take it out of the tiling.
    EXPECT_EQ(kv::SwayKeeperCommands(kv::SwayFocusOf(tiled, 99, "Kelvaro recording"), std::nullopt), "");
}

// The user worked in a program on another output (or workspace) before
// reaching for Kelvo: the focus goes back to it, where it still is, not to
// whatever window came before ours on our own workspace.
TEST(SwayIpc, TheWindowBeforeOursIsTheOtherProgramsWindowFocusedLast)
{
    // Our recording window 8 has the focus on workspace 3, where the only other window, 5, is ours
    // too. The other program's window, 12, is on the second output, which the focus order of
    // workspace 3 does not mention.
    const std::string twoOutputs = R"({"id":1,"type":"root","nodes":[
        {"id":2,"type":"output","nodes":[{"id":3,"type":"workspace","focus":[8,5],"nodes":[
            {"id":5,"type":"con","pid":99,"name":"Kelvaro"}],"floating_nodes":[
            {"id":8,"type":"floating_con","pid":99,"name":"Kelvaro recording","focused":true,
             "rect":{"x":300,"y":508,"width":300,"height":90}}]}]},
        {"id":10,"type":"output","nodes":[{"id":11,"type":"workspace","focus":[12],"nodes":[
            {"id":12,"type":"con","pid":50,"name":"Editor",
             "rect":{"x":1280,"y":0,"width":1280,"height":720}}]}]}]})";
    // Where `lastOther` cannot be used, the workspace's order decides: id 40 is not in the tree,
    // so [8,5] gives 5; id 4 is a container, so [8,4,7] leads through it to 6. In the last case 7
    // wins although that order alone would give 6. The scratchpad case replaces exactly the 26
    // characters of the searched text; if the tree were spelt differently, find would fail and
    // replace would throw.
    const struct {
        const char* what;
        std::string tree;
        std::optional<int64_t> lastOther, before;
    } cases[] = {
        { "the program on the other output", twoOutputs, 12, 12 },
        { "the program gone since", twoOutputs, 40, 5 },
        { "the program put in the scratchpad",
            std::string(twoOutputs)
                .replace(twoOutputs.find(R"("id":11,"type":"workspace")"), 26,
                    R"("id":11,"type":"workspace","name":"__i3_scratch")"),
            12, 5 },
        { "nothing seen yet", twoOutputs, std::nullopt, 5 },
        { "said to be a window of ours", twoOutputs, 5, 5 },
        { "a split container, not a window", tree("[8,4,7]", true), 4, 6 },
        { "on our workspace, behind the last focused", tree("[8,4,7]", true), 7, 7 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const kv::SwayFocus focus = kv::SwayFocusOf(c.tree, 99, "Kelvaro recording", c.lastOther);
        EXPECT_TRUE(focus.windowFocused);
        EXPECT_EQ(focus.before, c.before);
    }
}

TEST(SwayIpc, TheFocusWatcherKeepsTheLastOtherProgramsWindowSwayFocused)
{
    // The least that a window event needs here: the kind of change, and the container's id and
    // pid.
    const auto event = [](const std::string& change, int id, int pid) {
        return R"({"change":")" + change + R"(","container":{"id":)" + std::to_string(id)
            + R"(,"type":"con","pid":)" + std::to_string(pid) + R"(,"name":"W"}})";
    };
    // Only a change called "focus" on a container whose pid is not 99 gives a window; an event
    // about a workspace carries no container at all.
    const struct {
        const char* what;
        std::string payload;
        std::optional<int64_t> window;
    } cases[] = {
        { "another program's window focused", event("focus", 12, 50), 12 },
        { "a window of ours focused", event("focus", 8, 99), std::nullopt },
        { "another change", event("new", 12, 50), std::nullopt },
        { "no window", R"({"change":"focus","current":{"id":3,"type":"workspace"}})", std::nullopt },
        { "not json", "focus", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv::SwayFocusedWindowOf(c.payload, 99), c.window);
    }

    // On sway's socket: it subscribes, follows the events as they come,
    // and goes at once, though sway stays silent and keeps the connection.
    using namespace std::chrono_literals;
    // The message is built with another type, which is then overwritten with the window event's:
    // the type starts at byte 10, after 6 bytes of magic and 4 of length.
    const auto windowEvent = [](const std::string& payload) {
        std::string bytes = kv::SwayIpcMessage(kv::SwayIpcType::RunCommand, payload);
        const uint32_t type = kv::kSwayWindowEvent;
        std::memcpy(bytes.data() + 10, &type, sizeof type);
        return bytes;
    };
    // Followed in order: 12 is taken, 5 is ours and changes nothing, 30 comes in a message of
    // another type, 31 is new but not focused, 20 is taken, and 8 is ours again. The watcher must
    // therefore settle on 20, not on the last window that had the focus.
    const std::string events = kv::SwayIpcMessage(kv::SwayIpcType::Subscribe, R"({"success":true})")
        + windowEvent(event("focus", 12, 50)) + windowEvent(event("focus", 5, 99))
        + kv::SwayIpcMessage(kv::SwayIpcType::GetTree, event("focus", 30, 60)) // not a window event
        + windowEvent(event("new", 31, 60)) + windowEvent(event("focus", 20, 70))
        + windowEvent(event("focus", 8, 99));
    kvtest::TempDir folder;
    const auto path = folder.path() / "sway-ipc.sock";
    // Pieces of 7 bytes are shorter than the header of 14, so each message is spread over several
    // writes and many pieces hold the end of one and the start of the next.
    FakeSway sway(path, events, 7, 0ms, true);
    std::chrono::steady_clock::time_point asked;
    {
        kv::SwayFocusWatcher watcher(path.string(), 99);
        // The events arrive on the watcher's side at their own pace, so the value is polled; the
        // 20 s only bound a failing run.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (watcher.lastOtherWindow() != std::optional<int64_t>(20)
            && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(watcher.lastOtherWindow(), 20);
        // Taken as the last step of the block, so that the time measured below is that of the
        // watcher's destruction alone.
        asked = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s) << "the watcher waited for sway to go";
    // request() and not received(), which would wait for a thread that is still holding the
    // connection. The message is there already, since sway reads it before sending any event.
    EXPECT_EQ(sway.request(), kv::SwayIpcMessage(kv::SwayIpcType::Subscribe, R"(["window"])"));
}

} // namespace
