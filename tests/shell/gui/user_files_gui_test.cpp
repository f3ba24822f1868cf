// The user's files as the program meets them: exports write nothing outside
// the folder they export into and leave nothing behind, even when killed;
// every legal name saves and exports; a name that is not UTF-8 opens from
// the command line and when handed to the running program; a settings file
// or a project that is a FIFO is named for what it is, never waited on.
// The export and save cases run the libraries in this process; the opening
// cases run the real kelvo on a display of the test's own.
#include "core/document/glimpser.h"
#include "core/imaging/act_palette.h"
#include "core/util/swf_callback.h"
#include "export/avi/export_avi.h"
#include "export/export_job.h"
#include "export/export_test_project.h"
#include "export/gif/export_gif.h"
#include "recorded_project.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The names in a folder that start with a dot: what an export or a save
// left beside its file.
std::vector<std::string> HiddenFilesIn(const fs::path& folder)
{
    std::vector<std::string> hidden;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with('.'))
            hidden.push_back(e.path().filename().string());
    return hidden;
}

std::string Listed(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : ", ") + n;
    return text;
}

// A small recorded project of three frames, its objects the tests' own
// (installed while it lives).
struct SmallProject {
    ScopedTestObjects objects;
    SyntheticProject project { 64, 48, paletteColours() };
    kv::glimpser& doc() { return *project.doc; }
};

std::unique_ptr<SmallProject> MakeSmallProject(const fs::path& folder)
{
    auto small = std::make_unique<SmallProject>();
    SyntheticProject* project = &small->project;
    project->doc->folder = folder.string();
    project->addFrame({ 0, { { { 0, 0, 64, 48 }, 1 } } });
    project->addFrame({ 100, { { { 8, 8, 40, 32 }, 2 } } });
    project->addFrame({ 200, { { { 30, 20, 64, 48 }, 3 } } });
    project->doc->end_time = 400;
    return small;
}

std::string ExportAviTo(kv::glimpser& project, const fs::path& movie, kv::swf_callback* progress = nullptr)
{
    kv::AviExportOptions options;
    options.outputPath = movie;
    options.exportCursor = false;
    const kv::ExportResult r = kv::ExportAvi(project, options, progress);
    return r.ok() ? std::string() : "the AVI export to " + movie.string() + " failed: " + r.error;
}

std::string ExportSwfTo(kv::glimpser& project, const fs::path& movie, bool compress)
{
    kv::WorkerJob job;
    job.project = &project;
    job.options.outputPath = movie;
    job.options.palette = kv::builtin_palette_windows();
    job.options.compress = compress;
    const kv::ExportResult r = kv::ExportSwf(job);
    return r.ok() ? std::string() : "the SWF export to " + movie.string() + " failed: " + r.error;
}

std::string ExportGifTo(kv::glimpser& project, const fs::path& movie)
{
    kv::GifExportOptions options;
    options.outputPath = movie;
    options.exportCursor = false;
    options.palette = kv::builtin_palette_windows();
    const kv::ExportResult r = kv::ExportGif(project, options, nullptr);
    return r.ok() ? std::string() : "the GIF export to " + movie.string() + " failed: " + r.error;
}

bool IsRegularFile(const fs::path& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Progress that ends its process the moment the export reports its second
// frame, as a kill -9 would.
class KillAtSecondFrame : public kv::swf_callback {
public:
    void SetTitle(const std::string&) override { }
    void SetFormat(const char*) override { }
    void SetRange(int) override { }
    void SetPos(int position) override
    {
        if (position >= 2)
            ::raise(SIGKILL);
    }
    void Done() override { }
};

// A link where the AVI export once put its temporary file, to a file of
// another folder: the export must neither write through it nor leave the
// movie's name a link.
std::string LinkAtTheTemporaryName(const fs::path& folder)
{
    const fs::path outside = folder / "outside", movies = folder / "movies";
    fs::create_directories(outside);
    fs::create_directories(movies);
    std::ofstream(outside / "precious") << "keep me";
    fs::create_symlink(outside / "precious", movies / (".movie.avi.part-" + std::to_string(::getpid())));
    auto project = MakeSmallProject(movies);
    if (std::string e = ExportAviTo(project->doc(), movies / "movie.avi"); !e.empty())
        return e;
    std::ifstream in(outside / "precious");
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    if (kept != "keep me")
        return "the file outside became " + std::to_string(kept.size()) + " bytes";
    if (!IsRegularFile(movies / "movie.avi"))
        return "the movie is not a regular file";
    return {};
}

// An AVI export killed half-way leaves its temporary file; the next export
// into the folder, of another name, removes it.
std::string KilledAviExport(const fs::path& folder)
{
    auto project = MakeSmallProject(folder);
    const pid_t child = ::fork();
    if (child < 0)
        return "no process could be started";
    if (child == 0) {
        KillAtSecondFrame killer;
        ExportAviTo(project->doc(), folder / "movie.avi", &killer);
        ::_exit(0); // the export did not report its frames
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status))
        return "the export was not killed";
    if (HiddenFilesIn(folder).empty())
        return "the killed export left no temporary file: the case shows nothing";
    if (std::string e = ExportAviTo(project->doc(), folder / "next.avi"); !e.empty())
        return e;
    if (const auto left = HiddenFilesIn(folder); !left.empty())
        return "left after the next export: " + Listed(left);
    return {};
}

// A project and every kind of movie saved under names of the given length
// in bytes, the longest a file system allows among them.
std::string NamesOfLength(const fs::path& folder, size_t length)
{
    auto small = MakeSmallProject(folder);
    kv::glimpser& project = small->doc();
    auto named = [&](char c, const std::string& ending) { return std::string(length - 4, c) + ending; };
    project.name = named('p', "");
    if (!project.save())
        return "the project " + named('p', ".kvr") + " was not saved";
    if (!IsRegularFile(folder / named('p', ".kvr")))
        return "the saved project is not there";
    const std::vector<std::pair<fs::path, std::function<std::string(const fs::path&)>>> exports {
        { folder / named('a', ".avi"), [&](const fs::path& m) { return ExportAviTo(project, m); } },
        { folder / named('s', ".swf"), [&](const fs::path& m) { return ExportSwfTo(project, m, false); } },
        { folder / named('z', ".swf"), [&](const fs::path& m) { return ExportSwfTo(project, m, true); } },
        { folder / named('g', ".gif"), [&](const fs::path& m) { return ExportGifTo(project, m); } },
    };
    for (const auto& [movie, run] : exports) {
        if (std::string e = run(movie); !e.empty())
            return e;
        if (!IsRegularFile(movie))
            return movie.filename().string() + " is not there";
    }
    if (const auto left = HiddenFilesIn(folder); !left.empty())
        return "left behind: " + Listed(left);
    return {};
}

// Kelvo, started, shows its frame; none when it did not in 90 s.
std::optional<xdo::WindowId> FrameOf(const std::string& d, GuiProgram& kelvo)
{
    return xdo::waitForNewWindowOf(d, kelvo.pid(), {}, 90s);
}

// Kelvo started with args (its home in folder) shows a message, which is
// answered, and is then closed: what its message log holds (each message is
// logged), or what went wrong.
std::string LogAfterMessage(
    const std::string& d, const fs::path& folder, const std::vector<std::string>& args)
{
    auto kelvo = GuiProgram::start(d, args, folder);
    if (!kelvo)
        return "kelvo did not start";
    const std::optional<xdo::WindowId> frame = FrameOf(d, *kelvo);
    if (!frame)
        return "no window: the start waits";
    std::optional<xdo::WindowId> box;
    for (auto until = std::chrono::steady_clock::now() + 60s;
         !box && std::chrono::steady_clock::now() < until;) {
        for (const xdo::WindowId w : xdo::visibleWindowsOf(d, kelvo->pid()))
            if (w != *frame && xdo::title(d, w) == "Kelvaro")
                box = w;
        if (!box)
            std::this_thread::sleep_for(300ms);
    }
    xdo::screenshot(d, folder / "message.png");
    if (!box || !xdo::activate(d, *box) || !xdo::key(d, "Return") || !xdo::waitUntilGone(d, *box))
        return "no message was shown and answered; see message.png";
    if (!xdo::activate(d, *frame))
        return "the frame cannot be activated";
    if (std::string e = CloseCleanly(d, *kelvo); !e.empty())
        return e;
    std::ifstream in(kelvo->home() / ".local/share/Kelvo/kelvo.log");
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The project named in Latin-1 shows in kelvo's title; else what went wrong.
std::string Latin1ProjectOpened(const std::string& d, const fs::path& folder)
{
    if (xdo::waitForWindow(d, "^Kelvaro - \\[caf", 90s))
        return {};
    xdo::screenshot(d, folder / "not_opened.png");
    return "the project did not open; see not_opened.png";
}

class UserFilesGui : public ProjectObjectsTest { };

TEST_F(UserFilesGui, NothingOutsideNothingLeftEveryNameAndNoWaitOnAFifo)
{
    FakeAppServices services;
    ScopedAppServices installed(services);
    kv::act_palette_select("windows");
    const fs::path out = guiOutputFolder();
    std::string why;
    auto display = GuiDisplay::start(out, "1280x800x24", &why);
    ASSERT_TRUE(display) << why;
    const std::string d = display->name();

    // A project whose name is Latin-1, as a file saved in such a locale is.
    const std::string latin1 = "caf\xE9";
    auto latin1Project = [&](const fs::path& folder) {
        fs::create_directories(folder);
        return SaveFixtureProject(folder, latin1);
    };

    const struct Case {
        const char* what;
        std::function<std::string(const fs::path&)> run;
    } cases[] = {
        { "a link at the AVI's temporary name", LinkAtTheTemporaryName },
        { "a killed AVI export", KilledAviExport },
        { "names of 236 bytes", [](const fs::path& f) { return NamesOfLength(f, 236); } },
        { "names of 237 bytes", [](const fs::path& f) { return NamesOfLength(f, 237); } },
        { "names of 255 bytes", [](const fs::path& f) { return NamesOfLength(f, 255); } },
        { "a non-UTF-8 name on the command line",
            [&](const fs::path& f) -> std::string {
                const fs::path project = latin1Project(f / "projects");
                if (project.empty())
                    return "the project was not saved";
                auto kelvo = GuiProgram::start(d, { KV_GUI_PROGRAM, project.string() }, f);
                if (!kelvo)
                    return "kelvo did not start";
                if (std::string e = Latin1ProjectOpened(d, f); !e.empty())
                    return e;
                return CloseCleanly(d, *kelvo);
            } },
        { "a non-UTF-8 name handed to the running program",
            [&](const fs::path& f) -> std::string {
                const fs::path project = latin1Project(f / "projects");
                if (project.empty())
                    return "the project was not saved";
                auto running = GuiProgram::start(d, { KV_GUI_PROGRAM }, f);
                if (!running || !FrameOf(d, *running))
                    return "the first kelvo shows no window";
                // The second start shares the first one's profile, so it
                // finds it, hands the path over and ends.
                auto second = GuiProgram::start(d, { KV_GUI_PROGRAM, project.string() }, f);
                if (!second)
                    return "the second kelvo did not start";
                if (!second->process().waitForExit(90s))
                    return "the second kelvo did not hand over and end";
                if (std::string e = Latin1ProjectOpened(d, f); !e.empty())
                    return e;
                return CloseCleanly(d, *running);
            } },
        { "the settings file a FIFO",
            [&](const fs::path& f) -> std::string {
                const fs::path settings = f / "home" / ".config" / "MORVANE" / "Kelvo.ini";
                fs::create_directories(settings.parent_path());
                if (::mkfifo(settings.c_str(), 0600) != 0)
                    return "no FIFO could be made";
                const std::string log = LogAfterMessage(d, f, { KV_GUI_PROGRAM });
                if (log.find(settings.string() + " is not a regular file") == std::string::npos)
                    return "no message that the file is not a regular file: " + log;
                struct stat st { };
                if (::lstat((settings.string() + ".aside").c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
                    return "the FIFO was not set aside as Kelvo.ini.aside";
                return {};
            } },
        { "a project that is a FIFO",
            [&](const fs::path& f) -> std::string {
                const fs::path pipe = f / "pipe.kvr";
                if (::mkfifo(pipe.c_str(), 0600) != 0)
                    return "no FIFO could be made";
                const std::string log = LogAfterMessage(d, f, { KV_GUI_PROGRAM, pipe.string() });
                if (log.find(pipe.string() + ": The file is not a regular file.") == std::string::npos)
                    return "no message that the project is not a regular file: " + log;
                return {};
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = out / std::to_string(&c - cases);
        fs::create_directories(folder);
        EXPECT_EQ(c.run(folder), "");
    }
}

} // namespace
