/*
 * Covers the steps between the add-in's request and its answer: a fresh project folder, the stored
 * capture rectangle, the choice of reminder and the polling handshake. The folder, rectangle and
 * reminder functions keep no state. The handshake keeps a timer and a poll count, and needs a
 * running event loop on its thread because the timer drives all polls after the first.
 */
#include "shell/slide_show/slide_show.h"

#include "platform/app_services.h"
#include "platform/profile.h"
#include "platform/profile_register.h"
#include "platform/shown_name.h"

#include <QTimer>

#include <system_error>

namespace kv {

namespace fs = std::filesystem;

std::optional<SlideShowProject> CreateSlideShowProject(const fs::path& base, std::string& why)
{
    std::error_code ec;
    fs::create_directories(base, ec);
    if (ec || !fs::is_directory(base)) {
        why = ShownName(base.string()) + ": " + (ec ? ec.message() : std::string("not a folder"));
        return std::nullopt;
    }
    for (int n = 0; n < 10000; ++n) {
        SlideShowProject project { "PPT" + std::to_string(n), {} };
        project.folder = base / project.name;
        // Creating the folder is itself the test for a free name: an existing folder gives false
        // without an error. With PPT0 and PPT1 present, n = 2 returns PPT2.
        if (fs::create_directory(project.folder, ec))
            return project;
        if (ec && ec != std::errc::file_exists) {
            why = ShownName(project.folder.string()) + ": " + ec.message();
            return std::nullopt;
        }
    }
    why = ShownName(base.string()) + ": " + Translated("no free project name");
    return std::nullopt;
}

fs::path SlideShowBaseFolder()
{
    const std::string documents = appServices().GetSpecialFolder(CSIDL_PERSONAL, false).string();
    return fs::path(ReadFileNameSetting(setting::ppt_dir, documents)) / "PowerPoint";
}

Rect SlideShowRect(Size screen)
{
    if (ReadSetting(setting::ppt_fullscreen) != 0)
        return { 0, 0, screen.cx, screen.cy };
    const int left = ReadSetting(setting::ppt_left);
    const int top = ReadSetting(setting::ppt_top);
    return { left, top, left + ReadSetting(setting::ppt_width), top + ReadSetting(setting::ppt_height) };
}

SlideShowStart PlanSlideShowStart(int showMode, int showNote)
{
    SlideShowStart start;
    start.startAtOnce = showMode == 0;
    if (showNote == 1)
        start.note = start.startAtOnce ? SlideShowStart::StartNote : SlideShowStart::HotkeyNote;
    return start;
}

SlideShowHandshake::SlideShowHandshake(std::function<void(bool)> done, int intervalMs, int maxPolls)
    : m_done(std::move(done))
    , m_maxPolls(maxPolls)
    , m_timer(std::make_unique<QTimer>())
{
    m_timer->setInterval(intervalMs);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { poll(); });
}

SlideShowHandshake::~SlideShowHandshake() = default;

void SlideShowHandshake::start()
{
    // The old answer is cleared before the request is raised. Otherwise a 1 left from an earlier
    // recording would count as the answer, or a quick answer would be wiped.
    WriteSetting(setting::ppt_record, 0);
    WriteSetting(setting::ppt_run, 1);
    m_polls = 0;
    m_timer->start();
    // The first read happens now, not after one interval, and needs the timer already active. So
    // done may run, and destroy this object, before start returns.
    poll();
}

bool SlideShowHandshake::running() const
{
    return m_timer->isActive();
}

void SlideShowHandshake::poll()
{
    if (!m_timer->isActive())
        return;
    profile().sync();
    const bool answered = ReadSetting(setting::ppt_record) == 1;
    // An answer on the last permitted read still counts as one. With the defaults, 2000 reads 50
    // ms apart give up after about 100 seconds.
    if (!answered && ++m_polls < m_maxPolls)
        return;
    // Stopping first means running() is already false inside done. The callback is then run from a
    // local copy, because destroying the handshake would destroy m_done during its own call.
    m_timer->stop();
    // done may destroy this handshake: nothing after it.
    std::function<void(bool)> done = m_done;
    done(answered);
}

} // namespace kv
