/*
 * Routes requests for translations, message boxes and folders to one of three providers: the
 * calling thread's diversion, the services the application installed, or a built-in default.
 * Diversions nest per thread, each remembering the one it replaced, and pass on to the installed
 * services whatever is not a message box. Translated() adds a table of replacement words on top of
 * whichever provider answers. The folder functions at the end work without installed services, and
 * the default provider is built on them.
 */
#include "platform/app_services.h"

#include "platform/profile_register.h"

#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace kv {

namespace {

// Linux keeps a link to the running executable at this path; if it cannot be read, the current
// folder stands in.
std::filesystem::path runningProgramFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

class DefaultServices final : public AppServices {
public:
    void TranslateString(std::string&) override { }
    int ShowMainMessageBox(const std::string& text, unsigned style, const std::string& = {}) override
    {
        std::fprintf(stderr, "Kelvaro: %s\n", text.c_str());
        return DefaultMessageBoxAnswer(style);
    }
    std::filesystem::path GetProgramFolder() override { return defaultProgramFolder(); }
    std::filesystem::path GetDataFolder() override { return defaultDataFolder(); }
    std::filesystem::path GetSpecialFolder(int folder, bool create) override
    {
        // Other folder numbers give an empty path.
        return folder == CSIDL_PERSONAL ? defaultDocumentsFolder(create) : std::filesystem::path();
    }
    std::filesystem::path GetTemporaryFolder() override { return defaultTemporaryFolder(); }
};

DefaultServices g_default;
// Null means that g_default serves. Atomic because threads may look the services up while another
// installs new ones.
std::atomic<AppServices*> g_services { nullptr };
thread_local AppServices* t_diverted = nullptr;

AppServices& installedServices()
{
    // Loaded once, so that the pointer tested is the pointer used even if another thread exchanges
    // it in between.
    AppServices* s = g_services.load();
    return s ? *s : g_default;
}

} // namespace

int DefaultMessageBoxAnswer(unsigned style)
{
    // The low four bits choose the buttons; higher bits are ignored, so 0x34 is answered like
    // MB_YESNO, with IDNO.
    switch (style & 0x0F) {
    case MB_YESNO:
        return IDNO;
    case MB_RETRYCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

AppServices& appServices()
{
    return t_diverted ? *t_diverted : installedServices();
}

// Forwards to installedServices() and not to appServices(), which on this thread would return this
// same object and recurse without end.
class MessageBoxDiversion::Services final : public AppServices {
public:
    Services(Sink sink, AppServices* outer)
        : sink(std::move(sink))
        , outer(outer)
    {
    }
    void TranslateString(std::string& text) override { installedServices().TranslateString(text); }
    int ShowMainMessageBox(const std::string& text, unsigned style, const std::string& = {}) override
    {
        // Calling an empty std::function would throw, so without a sink the text is dropped and
        // the box is still answered.
        if (sink)
            sink(text, style);
        return DefaultMessageBoxAnswer(style);
    }
    std::filesystem::path GetProgramFolder() override { return installedServices().GetProgramFolder(); }
    std::filesystem::path GetDataFolder() override { return installedServices().GetDataFolder(); }
    std::filesystem::path GetSpecialFolder(int folder, bool create) override
    {
        return installedServices().GetSpecialFolder(folder, create);
    }
    std::filesystem::path GetTemporaryFolder() override { return installedServices().GetTemporaryFolder(); }

    Sink sink;
    AppServices* outer; // the diversion this one replaced on its thread
};

// t_diverted is read as the outer diversion before the body replaces it.
MessageBoxDiversion::MessageBoxDiversion(Sink sink)
    : m_services(std::make_unique<Services>(std::move(sink), t_diverted))
{
    t_diverted = m_services.get();
}

// Diversions must end on their own thread and in reverse order of their making. If the outer one
// went first, the inner one would later put back a pointer to destroyed services.
MessageBoxDiversion::~MessageBoxDiversion()
{
    t_diverted = m_services->outer;
}

namespace {

// Texts whose source words name a Windows mechanism this system replaces,
// and the words shown for them while the translation table gives none.
struct ReplacedWords {
    std::string_view source;
    std::string_view shown;
};
// Entries match the whole text exactly, case included, which is why variants of one text have
// their own rows.
constexpr ReplacedWords kReplacedWords[] = {
    { "DirectX (Default)", "Shared memory (default)" },
    { "GDI", "Plain X11" },
    { "Windows standard", "Standard colours" },
    // The projector is a program file of this system.
    { "Convert swf to exe...", "Make a projector..." },
    { "Convert swf to exe", "Make a projector" },
    { "Convert SWF to EXE", "Make a projector" },
    { "EXE file:", "Program file:" },
    { "Executable file (*.exe)", "Program files (*)" },
    // The page of the presentation add-in's settings.
    { "PowerPoint", "Slide shows" },
    // Desktop effects in the words of this system's desktops.
    { "Disable slide-open effect for combo boxes", "Disable drop-down list animations" },
    { "Disable smooth-scrolling for list boxes", "Disable smooth scrolling" },
    // The about box's button opens the guide in the program folder.
    { "&Website...", "&User guide..." },
};

} // namespace

std::string Translated(std::string text)
{
    // The source stays the translation key, also when the shown words come
    // back to be translated again (a window translated a second time).
    const ReplacedWords* replaced = nullptr;
    // "GDI" without a translation comes out as "Plain X11". When that text is passed in again, it
    // matches the shown column and is turned back into "GDI" before the lookup.
    for (const ReplacedWords& words : kReplacedWords)
        if (text == words.source || text == words.shown)
            replaced = &words;
    if (replaced)
        text = replaced->source;
    appServices().TranslateString(text);
    // Text still equal to the key means that the table gave nothing for it.
    if (replaced && text == replaced->source)
        return std::string(replaced->shown);
    return text;
}

QString TranslatedQ(const char* text)
{
    return QString::fromStdString(Translated(text ? text : ""));
}

namespace {

constexpr const char* kUntranslated = "kvUntranslated";

} // namespace

void KeepUntranslated(QObject* widget)
{
    if (widget)
        widget->setProperty(kUntranslated, true);
}

bool IsKeptUntranslated(const QObject* widget)
{
    // A widget that was never marked has no such property; the invalid QVariant then reads as
    // false.
    return widget && widget->property(kUntranslated).toBool();
}

AppServices* setAppServices(AppServices* services)
{
    return g_services.exchange(services);
}

std::filesystem::path defaultProgramFolder()
{
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("KELVO_PROGRAM_FOLDER"); env && *env)
        return env;
    // Built: data/ beside the program. Installed: share/kelvo beside bin/.
    const std::filesystem::path folder = runningProgramFolder();
    std::error_code ec;
    // For a program in /usr/bin without /usr/bin/data, this tries /usr/share/kelvo. If neither
    // exists, the data path beside the program is returned all the same, so callers may get a
    // folder that is not there.
    if (!std::filesystem::is_directory(folder / "data", ec)) {
        const std::filesystem::path installed = folder.parent_path() / "share" / "kelvo";
        if (std::filesystem::is_directory(installed, ec))
            return installed;
    }
    return folder / "data";
}

// With XDG_DATA_HOME unset and HOME=/home/u this gives /home/u/.local/share/Kelvo. The folder is
// not created here.
std::filesystem::path defaultDataFolder()
{
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local/share";
    else
        base = std::filesystem::temp_directory_path();
    return base / "Kelvo";
}

std::filesystem::path defaultDocumentsFolder(bool create)
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty()) {
        std::filesystem::path p(docs.toStdString());
        std::error_code ec;
        // create_directories() returns false for a folder that already exists, so is_directory()
        // decides whether that was a failure.
        if (!create || std::filesystem::create_directories(p, ec) || std::filesystem::is_directory(p, ec))
            return p;
    }
    std::filesystem::path fallback
        = ReadFileNameSetting(setting::default_dir, defaultProgramFolder().string());
    if (create) {
        std::error_code ec;
        // A failure is ignored: the path is returned even if the folder could not be made.
        std::filesystem::create_directories(fallback, ec);
    }
    return fallback;
}

std::filesystem::path defaultTemporaryFolder()
{
    std::error_code ec;
    // The overload with an error code does not throw, for instance when TMPDIR names no folder.
    std::filesystem::path p = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : p;
}

} // namespace kv
