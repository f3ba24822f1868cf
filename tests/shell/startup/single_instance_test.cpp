/*
 * Checks how a later start finds the running instance and hands its request over through a local
 * socket. An InstanceServer listens, and Register stores its id in the setting `one`.
 * RunningInstance::Find connects and succeeds when the peer is the one that `one` names; HandOver
 * then sends the request, which arrives as a message at the server's window. A server made here
 * answers on the test's own thread, so its clients must run on another thread or in another
 * process while events are delivered. The last tests start the real program in the background.
 */
#include "core/util/msglog.h"
#include "platform/message_bus.h"
#include "platform/profile_register.h"
#include "shell/app/app_version.h"
#include "shell/app/hand_over_request.h"
#include "shell/app/single_instance.h"
#include "shell/open_file_request.h"
#include "support/process_events.h"
#include "support/run_process.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace kv {
namespace {

const std::string kKelvo = std::string(KV_BINARY_DIR) + "/bin/kelvo";

// Runs f on another thread while this one keeps processing events (the
// registered instance's socket answers on this thread), and returns its result.
template <typename F> auto whileProcessingEvents(F f)
{
    // launch::async forces a real thread. A deferred call would run inside get() on this thread,
    // where nobody could answer it.
    auto result = std::async(std::launch::async, std::move(f));
    kvtest::deliverEventsUntil(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::milliseconds(120000));
    // Waits for f even when the 120 s are over, and passes on an exception that f threw.
    return result.get();
}

// A home of its own: the profile, data and runtime folders that this test and
// the Kelvo processes it starts share, apart from the user's.
class PrivateSession : public ::testing::Test {
protected:
    PrivateSession()
    {
        kvtest::widgetTestApp();
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" }) {
            // An unset variable is kept apart from an empty one, so that the destructor can unset
            // it again.
            const char* value = std::getenv(name);
            m_savedEnv[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        std::filesystem::create_directories(m_root / "run");
        // The XDG rules ask for a runtime folder that only its owner can enter.
        std::filesystem::permissions(m_root / "run", std::filesystem::perms::owner_all);
        setenv("HOME", (m_root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_root / "run").c_str(), 1);
        // The program's processes reach this same file through XDG_CONFIG_HOME, so both sides
        // share one set of settings.
        m_profile = std::make_unique<Profile>(m_root / "config" / "MORVANE" / "Kelvo.ini");
        m_previous = setProfile(m_profile.get());
        // The message itself holds no path: wparam leads to it and TakeOpenFilePath fetches it.
        // The text "(no path)" makes a request without one show up in the comparisons.
        m_window = RegisterWindow([this](const Message& m) {
            received.push_back(m.message);
            if (m.message == instance::kOpenFile)
                openedPaths.push_back(TakeOpenFilePath(m.wparam).value_or("(no path)"));
        });
    }
    ~PrivateSession() override
    {
        // The window goes first, since its handler writes into members of this object.
        UnregisterWindow(m_window);
        // Must come before m_profile is destroyed, or the global profile would point at a dead
        // object.
        setProfile(m_previous);
        for (const auto& [name, value] : m_savedEnv) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // Overwrites the stored id with raw bytes. A full id has 8: the process and then the window,
    // four bytes each, low byte first. So 1, 0, 0, 0, 2, 0, 0, 0 is window 2 of process 1.
    void storeOne(std::vector<uint8_t> bytes) { WriteSetting(setting::one, bytes); }

    // Declared first and so destroyed last, after the profile whose file lies in it.
    kvtest::TempDir m_root;
    std::map<std::string, std::optional<std::string>> m_savedEnv;
    std::unique_ptr<Profile> m_profile;
    Profile* m_previous = nullptr;
    WindowId m_window = 0;
    std::vector<uint32_t> received;
    std::vector<std::string> openedPaths; // the paths the open requests carried
};

TEST_F(PrivateSession, ASecondKelvoHandsItsRequestToTheRegisteredInstance)
{
    // The version of the program that runs, so that its start wipes nothing.
    WriteSetting(
        setting::vertion, BuildVersionString(std::filesystem::path(KV_BINARY_DIR) / "bin/data/kelvo.build"));
    InstanceServer server(m_window);
    ASSERT_TRUE(server.Register());
    ASSERT_EQ(ReadRegisteredInstance(), server.id());

    struct Case {
        std::vector<std::string> args;
        uint32_t message;
        // The value of ppt_mode expected after the run. The setting outlives a row, and the rows
        // with a path come before the add-in options that leave it at 1.
        int pptMode;
    };
    const Case cases[] = {
        { { "/tmp/no such folder/caf\xe9.kvr" }, instance::kOpenFile, 0 }, // not UTF-8
        { { "/tmp/no such folder/some project.kvr" }, instance::kOpenFile, 0 },
        // Control characters are legal in a name and go over as they are.
        { { "/tmp/no such folder/a\x1B[1m\tb.kvr" }, instance::kOpenFile, 0 },
        { { "-PPEndRecord" }, instance::kEndSlideShow, 1 },
        { { "\"-ppBeginRecord\"" }, instance::kBeginSlideShow, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        received.clear();
        std::vector<std::string> argv { kKelvo };
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The started process gets its answers from the server on this thread, so events must be
        // delivered until it exits.
        const kvtest::ProcessResult run = whileProcessingEvents([argv] { return kvtest::runProcess(argv); });
        EXPECT_TRUE(run.ok()) << run.err;
        // The process may end before the message has reached the window, so this waits once more.
        ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return !received.empty(); }));
        EXPECT_EQ(received, std::vector<uint32_t> { c.message });
        // Another process wrote the file; sync() brings its changes into this Profile.
        m_profile->sync();
        EXPECT_EQ(ReadSetting(setting::ppt_mode), c.pptMode);
        // The second start leaves the registration alone.
        EXPECT_EQ(ReadRegisteredInstance(), server.id());
        // The profile still keeps the last path handed over, byte for byte.
        if (c.message == instance::kOpenFile) {
            EXPECT_EQ(ReadFileNameSetting(setting::ddefilename, ""), c.args[0]);
        }
    }
    EXPECT_EQ(openedPaths,
        (std::vector<std::string> { "/tmp/no such folder/caf\xe9.kvr", "/tmp/no such folder/some project.kvr",
            "/tmp/no such folder/a\x1B[1m\tb.kvr" }));
    // This name is valid UTF-8, control characters included, and the plain read returns it
    // unchanged as well.
    EXPECT_EQ(ReadSetting(setting::ddefilename), "/tmp/no such folder/a\x1B[1m\tb.kvr") << "plain text";
}

TEST_F(PrivateSession, TwoHandOversCloseTogetherEachOpenTheirOwnProject)
{
    InstanceServer server(m_window);
    ASSERT_TRUE(server.Register());
    const std::vector<std::string> paths { "/tmp/first/one.kvr", "/tmp/second/two.kvr" };
    // Both starters are connected before either sends its request.
    const bool taken = whileProcessingEvents([&paths] {
        std::unique_ptr<RunningInstance> first = RunningInstance::Find();
        std::unique_ptr<RunningInstance> second = RunningInstance::Find();
        if (!first || !second)
            return false;
        // The second request goes out only after the first was taken, which fixes the order in
        // openedPaths.
        return first->HandOver(instance::kOpenFile, paths[0])
            && second->HandOver(instance::kOpenFile, paths[1]);
    });
    ASSERT_TRUE(taken);
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return openedPaths.size() == 2; }));
    // Each path must stay with its own request: one shared slot for the path could open the second
    // project twice.
    EXPECT_EQ(openedPaths, paths);
}

TEST_F(PrivateSession, AnOpenRequestWhosePathDoesNotReadIsRefused)
{
    InstanceServer server(m_window);
    ASSERT_TRUE(server.Register());
    // An empty path, one a byte over the limit, and one with a zero byte, which the explicit
    // length 4 keeps.
    for (const std::string& path :
        { std::string(), std::string(kMaxHandedOverPath + 1, 'p'), std::string("/a\0b", 4) }) {
        const bool taken = whileProcessingEvents([&path] {
            std::unique_ptr<RunningInstance> live = RunningInstance::Find();
            return live && live->HandOver(instance::kOpenFile, path);
        });
        EXPECT_FALSE(taken) << path.size();
    }
    // Delivers what is pending, so that a message posted in spite of the refusal would show.
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.empty());
}

TEST_F(PrivateSession, OnlyTheInstanceThatOneNamesCountsAsRunning)
{
    // Each call makes a new attempt on another thread, while this one serves the socket if there
    // is a server.
    auto found = [] { return whileProcessingEvents([] { return RunningInstance::Find() != nullptr; }); };
    EXPECT_FALSE(found()); // nothing stored
    storeOne({ 1, 0, 0, 0, 2, 0, 0 }); // not 8 bytes
    EXPECT_FALSE(found());
    storeOne({ 1, 0, 0, 0, 0, 0, 0, 0 }); // no window
    EXPECT_FALSE(found());
    storeOne({ 1, 0, 0, 0, 2, 0, 0, 0 }); // nobody listens
    EXPECT_FALSE(found());

    InstanceServer server(m_window);
    ASSERT_TRUE(server.Register());
    EXPECT_TRUE(found());
    // Another process's id in `one`: the instance answering is not that one.
    storeOne({ 1, 0, 0, 0, 2, 0, 0, 0 });
    EXPECT_FALSE(found());
}

TEST_F(PrivateSession, TheInstanceTakesOnlyTheThreeRequests)
{
    InstanceServer server(m_window);
    ASSERT_TRUE(server.Register());
    const bool taken = whileProcessingEvents([] {
        std::unique_ptr<RunningInstance> live = RunningInstance::Find();
        // This number is encoded and parsed like the other requests without a path, so it is the
        // instance that must refuse it.
        return live && live->HandOver(0x799);
    });
    EXPECT_FALSE(taken);
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.empty());
}

// The add-in's options sheet listens beside the instance, takes only the
// raise request, and the instance refuses it.
TEST_F(PrivateSession, TheAddinRaisesItsOptionsSheetThroughItsOwnSocket)
{
    // Both windows write to received. Adding 1 tells a message at the sheet's window from the same
    // one at m_window.
    const WindowId sheetWindow
        = RegisterWindow([this](const Message& m) { received.push_back(m.message + 1); });
    {
        // The inner block closes both servers before the last check, which needs the sheet's
        // socket gone. The two roles have separate socket names and can listen side by side.
        InstanceServer instance(m_window);
        ASSERT_TRUE(instance.Register());
        InstanceServer sheet(sheetWindow, InstanceServer::Role::AddinOptions);
        ASSERT_TRUE(sheet.Register());
        EXPECT_EQ(ReadRegisteredInstance(), instance.id()) << "the sheet leaves `one` alone";

        // The raise goes to both sockets, so the last row shows that the role decides and not the
        // number alone.
        const struct {
            bool toSheet;
            uint32_t message;
            bool taken;
        } requests[] = {
            { true, instance::kAddinRaise, true },
            { true, instance::kOpenFile, false },
            { true, instance::kBeginSlideShow, false },
            { false, instance::kAddinRaise, false },
        };
        for (const auto& r : requests) {
            SCOPED_TRACE(r.message);
            const bool taken = whileProcessingEvents([r] {
                std::unique_ptr<RunningInstance> peer
                    = r.toSheet ? RunningInstance::FindAddinOptions() : RunningInstance::Find();
                return peer && peer->HandOver(r.message);
            });
            EXPECT_EQ(taken, r.taken);
        }
        QCoreApplication::processEvents();
        // Only the raise arrived, at the sheet's window.
        EXPECT_EQ(received, std::vector<uint32_t> { instance::kAddinRaise + 1 });
    }
    UnregisterWindow(sheetWindow);
    // Nobody listens once the sheet has closed.
    EXPECT_FALSE(whileProcessingEvents([] { return RunningInstance::FindAddinOptions(200) != nullptr; }));
}

TEST_F(PrivateSession, OnlyASocketThatNobodyAnswersOnIsTakenOver)
{
    {
        InstanceServer first(m_window);
        ASSERT_TRUE(first.Register());
        // While it answers, nobody else takes its place.
        const WindowId otherWindow = RegisterWindow([](const Message&) {});
        // The rival wants the same socket name. Its failed attempt must leave both the id in `one`
        // and the listening socket of the first as they were.
        InstanceServer rival(otherWindow);
        EXPECT_FALSE(rival.Register());
        UnregisterWindow(otherWindow);
        EXPECT_EQ(ReadRegisteredInstance(), first.id());
        EXPECT_TRUE(whileProcessingEvents([] { return RunningInstance::Find() != nullptr; }));
    }
    // The socket file of an instance that ended without closing it.
    const std::string name = InstanceSocketName().toStdString();
    // bind() creates the socket file and close() does not remove it, which is what a killed
    // process leaves behind.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array, and the closing zero has to fit as well.
    ASSERT_LT(name.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(name));
    // Register must find that nobody listens on the file, replace it and then be reachable under
    // the same name.
    InstanceServer second(m_window);
    EXPECT_TRUE(second.Register());
    EXPECT_TRUE(whileProcessingEvents([] { return RunningInstance::Find() != nullptr; }));
}

TEST_F(PrivateSession, ADeepRuntimeFolderStillGivesASocketThatWorks)
{
    // With m_root in front, a folder name of 100 characters fills a socket address or exceeds it,
    // so a socket placed straight inside would not fit.
    const std::filesystem::path deep = m_root / std::string(100, 'r');
    std::filesystem::create_directories(deep);
    setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    // A local socket address holds 108 bytes on Linux, one of them for the closing zero.
    EXPECT_LE(AddinOptionsSocketName().toLocal8Bit().size(), 107);
    InstanceServer server(m_window);
    ASSERT_TRUE(server.Register());
    EXPECT_TRUE(whileProcessingEvents([] { return RunningInstance::Find() != nullptr; }));
}

// A raw starter: a local socket connected to name, or -1.
int connectRaw(const QString& name)
{
    // Non-blocking, so that a full queue gives an error at once. The caller is the thread that has
    // to empty that queue and would otherwise wait for itself.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = name.toLocal8Bit();
    // The extra byte is the closing zero that QByteArray keeps behind its data.
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
    // A local connect succeeds or fails at once, even on a non-blocking socket, so there is no
    // pending state to wait for.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(PrivateSession, AStarterWaitsForABusyInstanceToGreet)
{
    InstanceServer server(m_window);
    ASSERT_TRUE(server.Register());
    // Started directly and not through whileProcessingEvents, because this thread must not deliver
    // events yet.
    auto found = std::async(std::launch::async, [] { return RunningInstance::Find() != nullptr; });
    // The instance's thread is busy for a while: the connection waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kvtest::deliverEventsUntil(
        [&] { return found.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::milliseconds(120000));
    EXPECT_TRUE(found.get());
}

// Whatever holds the socket, answering or not, counts as another instance.
TEST_F(PrivateSession, ASocketThatAnyoneHoldsIsSeenAsHeld)
{
    // Gives two answers: whether the instance that `one` names was found, and whether anything
    // listens under the socket name.
    auto held = [](int timeoutMs) {
        return whileProcessingEvents([timeoutMs] {
            bool held = false;
            const bool found = RunningInstance::Find(timeoutMs, &held) != nullptr;
            return std::pair(found, held);
        });
    };
    EXPECT_EQ(held(1000), std::pair(false, false)) << "nobody";
    {
        InstanceServer server(m_window);
        ASSERT_TRUE(server.Register());
        EXPECT_EQ(held(1000), std::pair(true, true)) << "the registered instance";
        // The server goes on listening, but `one` now names window 2 of process 1.
        storeOne({ 1, 0, 0, 0, 2, 0, 0, 0 });
        EXPECT_EQ(held(1000), std::pair(false, true)) << "an instance that `one` does not name";
    }
    // A listener that takes no connection: no greeting comes.
    const std::string name = InstanceSocketName().toStdString();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::chmod(name.c_str(), 0600);
    // The file has mode 0600, so Find fails for the missing greeting and not for the permissions.
    // The kernel completes connections from the queue although nobody accepts them.
    ASSERT_EQ(listen(fd, 4), 0);
    EXPECT_EQ(held(200), std::pair(false, true)) << "a listener that does not greet";
    ::close(fd);
    // The file is still there, but a connection to it is refused, so the name counts as free.
    EXPECT_EQ(held(1000), std::pair(false, false)) << "a socket file left over";
}

// A flood of starters that say nothing: a few are served at once, the rest
// wait; running out of descriptors makes the instance wait, never stop.
TEST_F(PrivateSession, AFloodOfConnectionsNeverEndsTheListening)
{
    InstanceServer server(m_window);
    ASSERT_TRUE(server.Register());
    std::vector<int> flood;
    // Three times as many as are served at once. The surplus connects too, since the kernel queues
    // it until the server accepts.
    for (int i = 0; i < 3 * InstanceServer::kMaxConnections; ++i) {
        flood.push_back(connectRaw(InstanceSocketName()));
        ASSERT_GE(flood.back(), 0);
    }
    ASSERT_TRUE(
        kvtest::deliverEventsUntil([&] { return server.connections() >= InstanceServer::kMaxConnections; }));
    // Gives the server a chance to go over its limit, which the next line would show.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connections(), InstanceServer::kMaxConnections);
    for (int fd : flood)
        ::close(fd);
    flood.clear();
    // The server has to notice the closed connections, or their places would stay taken for good.
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return server.connections() == 0; }));

    // Every descriptor in use: the accept fails.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Sets the soft limit close to the number of descriptors now open, counted in /proc/self/fd,
    // so that a short flood uses up the rest.
    low.rlim_cur = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                       std::filesystem::directory_iterator())
        + 16;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // Client and server share this process and its descriptors. The loop ends when connectRaw
    // fails, as it does once none is left, and then accept has none either.
    for (int fd; (fd = connectRaw(InstanceSocketName())) >= 0;)
        flood.push_back(fd);
    // The instance logs the failed accept (or, failing, ends its listening).
    msglog_add("before the flood");
    // Two signs end the wait: entry 0 of the log is no longer the marker, or the socket file is
    // gone. The second means that listening has ended, and the Find at the end would then fail.
    const bool tried = kvtest::deliverEventsUntil([&] {
        return msglog_entry(0) != "before the flood"
            || !std::filesystem::exists(InstanceSocketName().toStdString());
    });
    // Restored before an assertion can leave the test, since the limit holds for the whole process
    // and later tests need descriptors.
    setrlimit(RLIMIT_NOFILE, &saved);
    for (int fd : flood)
        ::close(fd);
    // Without a single connection there would have been nothing to accept, and the check would
    // prove nothing.
    ASSERT_FALSE(flood.empty());
    EXPECT_TRUE(tried);
    EXPECT_TRUE(whileProcessingEvents([] { return RunningInstance::Find() != nullptr; }));
}

// Only the user's own processes meet: a socket file open to others, or
// another user at either end, is refused.
TEST_F(PrivateSession, OnlyTheUsersOwnSocketAndPeersAreTrusted)
{
    InstanceServer instance(m_window);
    ASSERT_TRUE(instance.Register());
    const WindowId sheetWindow = RegisterWindow([](const Message&) {});
    InstanceServer sheet(sheetWindow, InstanceServer::Role::AddinOptions);
    ASSERT_TRUE(sheet.Register());
    // Three answers: the instance was found, its socket name is held, the options sheet was found.
    auto found = [] {
        return whileProcessingEvents([] {
            bool held = false;
            const bool live = RunningInstance::Find(kInstanceAnswerLimitMs, &held) != nullptr;
            return std::tuple(live, held, RunningInstance::FindAddinOptions() != nullptr);
        });
    };
    ASSERT_EQ(found(), std::tuple(true, true, true));

    // The instance as another user sees it: neither end talks to the other.
    SetInstanceUser(getuid() + 1);
    // The name still counts as held: a peer that is refused occupies it all the same.
    EXPECT_EQ(found(), std::tuple(false, true, false));
    const int raw = connectRaw(InstanceSocketName());
    ASSERT_GE(raw, 0);
    const std::string greeting = whileProcessingEvents([raw] {
        pollfd p { raw, POLLIN, 0 };
        std::string got;
        char buffer[16];
        // Reads until the other side closes, when read() returns 0 and ends the loop. Starting n
        // at 1 lets the first poll() happen, and 20 s without data end the loop too, so a silent
        // connection cannot hang the test.
        for (ssize_t n = 1; n > 0 && poll(&p, 1, 20000) > 0;)
            if ((n = ::read(raw, buffer, sizeof buffer)) > 0)
                got.append(buffer, size_t(n));
        return got;
    });
    ::close(raw);
    // The real user is back before the file modes are tested, so those checks fail for the mode
    // alone.
    SetInstanceUser(std::nullopt);
    EXPECT_EQ(greeting, "") << "another user's starter gets no greeting";

    // A socket file that others may use.
    ASSERT_EQ(::chmod(InstanceSocketName().toLocal8Bit().constData(), 0666), 0);
    // One file is open to everybody and the other to the group only; either is enough to be
    // refused.
    ASSERT_EQ(::chmod(AddinOptionsSocketName().toLocal8Bit().constData(), 0660), 0);
    EXPECT_EQ(found(), std::tuple(false, true, false));
    UnregisterWindow(sheetWindow);
}

TEST_F(PrivateSession, WithoutARuntimeFolderTheSocketIsInAFolderOfTheUsersOwn)
{
    kvtest::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    // Puts the fallback folder inside m_root and not in the machine's shared temporary folder.
    kvtest::ScopedEnv temporary("TMPDIR", m_root.path().string());
    const std::filesystem::path own = m_root / ("kelvo-" + std::to_string(getuid()));
    // Asking for the name already creates the folder: no server exists yet when the checks below
    // look at it.
    EXPECT_EQ(std::filesystem::path(InstanceSocketName().toStdString()).parent_path(), own);
    struct stat st { };
    // lstat() does not follow links, so a link to a folder would fail the check that follows.
    ASSERT_EQ(::lstat(own.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The folder must be closed to everyone else, as a runtime folder would be.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    InstanceServer server(m_window);
    ASSERT_TRUE(server.Register());
    EXPECT_TRUE(whileProcessingEvents([] { return RunningInstance::Find() != nullptr; }));
}

// (-ppAddinConfig shows the add-in's options sheet and ends when it closes.)
TEST_F(PrivateSession, AddinRequestsWithoutAnInstanceEndWithoutAWindow)
{
    for (const char* option : { "-ppEndRecord" }) {
        SCOPED_TRACE(option);
        // Needs no event delivery, since no server in this process has to answer.
        const kvtest::ProcessResult run = kvtest::runProcess({ kKelvo, option });
        EXPECT_TRUE(run.ok()) << run.err;
        m_profile->sync();
        // The setting is written even though nobody takes the request.
        EXPECT_EQ(ReadSetting(setting::ppt_mode), 1);
        EXPECT_FALSE(ReadRegisteredInstance());
    }
}

// A Kelvo process in the background, ended by its id when the test ends.
class BackgroundKelvo {
public:
    // extraEnv: NAME=value entries that override this process's environment.
    explicit BackgroundKelvo(std::vector<std::string> args, std::vector<std::string> extraEnv = {})
    {
        // The program comes first, as argv expects. It is inserted before the pointers are taken,
        // because the insertion moves the strings.
        args.insert(args.begin(), kKelvo);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        // The closing null pointer tells posix_spawn where the list ends; the environment below
        // needs one too.
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (std::string& e : extraEnv)
            env.push_back(e.data());
        // Copies the inherited entries except those whose name extraEnv sets, so that no name
        // appears twice. With QT_QPA_PLATFORM=xcb given, an inherited QT_QPA_PLATFORM=offscreen is
        // left out, as both have the same text before the equals sign.
        for (char** e = environ; *e; ++e) {
            const std::string_view entry(*e);
            const bool overridden = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& x) {
                return entry.substr(0, entry.find('=')) == x.substr(0, x.find('='));
            });
            if (!overridden)
                env.push_back(*e);
        }
        env.push_back(nullptr);
        // The lists point into args, extraEnv and environ, which is enough because the child has
        // its own copy when the call returns.
        if (posix_spawn(&m_pid, kKelvo.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0)
            m_pid = -1;
    }
    ~BackgroundKelvo()
    {
        // A failed start leaves -1, which kill() would take as every process that this one may
        // signal.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            // Collects the ended child, which would otherwise stay behind as a zombie. SIGKILL
            // cannot be ignored, so the wait ends.
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

TEST_F(PrivateSession, TwoKelvoProcessesMeetThroughTheRegistration)
{
    BackgroundKelvo first({});
    ASSERT_GT(first.pid(), 0);
    // Comparing the process id shows that this very process has registered, not just that some id
    // is stored.
    ASSERT_TRUE(kvtest::deliverEventsUntil(
        [&] {
            std::optional<InstanceId> one = ReadRegisteredInstance();
            return one && one->process == uint32_t(first.pid());
        },
        std::chrono::milliseconds(60000)));
    const InstanceId registered = *ReadRegisteredInstance();

    // Blocking is fine here: the first process answers from its own event loop, not from this
    // thread.
    const kvtest::ProcessResult second = kvtest::runProcess({ kKelvo, "/tmp/missing project.kvr" });
    EXPECT_TRUE(second.ok()) << second.err;
    m_profile->sync();
    EXPECT_EQ(ReadSetting(setting::ddefilename), "/tmp/missing project.kvr");
    EXPECT_EQ(ReadRegisteredInstance(), registered);
    // The first instance lives on.
    EXPECT_EQ(waitpid(first.pid(), nullptr, WNOHANG), 0);
    // What start-up and exit write goes to the data folder, never beside the program.
    EXPECT_TRUE(std::filesystem::exists(m_root / "data" / "Kelvo" / "language.res"));
    EXPECT_TRUE(std::filesystem::exists(m_root / "data" / "Kelvo" / "kelvo.log"));

    // A start without a path runs in full beside it, on a screen where its
    // window can be seen, and leaves the registration alone.
    // The test run's display when there is one, else a screen of our own.
    std::unique_ptr<kvtest::XvfbServer> screen;
    std::string display;
    // An empty DISPLAY counts as none.
    if (const char* shared = std::getenv("DISPLAY"); shared && *shared) {
        display = std::string("DISPLAY=") + shared;
    } else {
        screen = kvtest::XvfbServer::start("1024x768x24", 20000);
        ASSERT_TRUE(screen);
        display = "DISPLAY=" + screen->displayName();
    }
    // Declared after screen, so the process is killed before the display it draws on goes away.
    BackgroundKelvo third({}, { "QT_QPA_PLATFORM=xcb", display });
    ASSERT_GT(third.pid(), 0);
    // Its window shows once start-up, registration included, is over.
    const bool shown = kvtest::deliverEventsUntil(
        [&] {
            // The search has no output as long as the process has no visible window. It runs
            // through env so that it looks at the same display.
            const kvtest::ProcessResult search = kvtest::runProcess({ "env", display, "xdotool", "search",
                "--onlyvisible", "--pid", std::to_string(third.pid()) });
            return search.ok() && !search.out.empty();
        },
        std::chrono::milliseconds(60000));
    ASSERT_TRUE(shown);
    // With WNOHANG, 0 means that the child is still running.
    EXPECT_EQ(waitpid(third.pid(), nullptr, WNOHANG), 0);
    EXPECT_EQ(ReadRegisteredInstance(), registered);
}

TEST_F(PrivateSession, ABeginRequestWithoutAnInstanceStartsOneThatRegisters)
{
    // With nobody to take the request, this process becomes the instance itself and must store its
    // own id.
    BackgroundKelvo recorder({ "-ppBeginRecord" });
    ASSERT_GT(recorder.pid(), 0);
    EXPECT_TRUE(kvtest::deliverEventsUntil(
        [&] {
            std::optional<InstanceId> one = ReadRegisteredInstance();
            return one && one->process == uint32_t(recorder.pid());
        },
        std::chrono::milliseconds(60000)));
    // Read without a further wait: ppt_mode has to be stored by the time the id is.
    EXPECT_EQ(ReadSetting(setting::ppt_mode), 1);
}

} // namespace
} // namespace kv
