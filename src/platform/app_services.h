// Services of the application that lower layers call upward: translation of
// user-visible texts, the main message box, and the program's folders.
//
// The application installs its implementation at start-up; tests install a
// fake (tests/support/fake_app_services.h). Without one, a default is used:
// texts stay untranslated, message boxes are logged and answered with their
// default button, and the folders come from the environment.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QObject;
class QString;

namespace kv {

// Message box styles and results, with the numbers callers pass and test.
enum MessageBoxStyle : unsigned { MB_OK = 0, MB_YESNO = 4, MB_RETRYCANCEL = 5 };
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDRETRY = 4, IDYES = 6, IDNO = 7 };

// The answer a box gives without a user: IDNO for Yes/No, IDCANCEL for
// Retry/Cancel, IDOK otherwise.
int DefaultMessageBoxAnswer(unsigned style);

// Special folders by the numbers callers pass.
enum SpecialFolder : int { CSIDL_PERSONAL = 5 };

class AppServices {
public:
    virtual ~AppServices() = default;

    // Replaces text by its entry in the user-interface translation table;
    // unchanged when the table has none. May be called from any thread.
    virtual void TranslateString(std::string& text) = 0;

    // A message box owned by the main frame, captioned with the product name
    // unless a caption is given. Style MB_OK shows an OK box with the
    // exclamation icon, MB_YESNO a Yes/No box, MB_RETRYCANCEL a Retry/Cancel
    // box. On the GUI thread it shows the box and returns the answer.
    // From any other thread it never blocks and never waits for the GUI
    // thread: the box is posted to the GUI thread (shown later), the text is
    // logged, and the default answer comes back at once
    // (DefaultMessageBoxAnswer). A worker that needs a real answer asks
    // through the GUI thread instead.
    virtual int ShowMainMessageBox(const std::string& text, unsigned style, const std::string& caption = {})
        = 0;

    // The same box with its default answer, always posted: from any thread,
    // also the GUI thread, it is shown when the GUI thread next gets to it,
    // never while the caller waits (which may hold locks that painting
    // needs). Without a GUI (the default, tests' fakes) it goes where
    // ShowMainMessageBox sends it, at once.
    virtual void PostMainMessageBox(const std::string& text, unsigned style)
    {
        ShowMainMessageBox(text, style);
    }

    // The folder of the program's read-only data files.
    virtual std::filesystem::path GetProgramFolder() = 0;

    // The data folder, where the program writes its own files (log, group library).
    virtual std::filesystem::path GetDataFolder() = 0;

    // A special folder by number (CSIDL_PERSONAL = the user's documents), created
    // when create is true. Empty when there is no such folder.
    virtual std::filesystem::path GetSpecialFolder(int folder, bool create) = 0;

    // The system's folder for temporary files.
    virtual std::filesystem::path GetTemporaryFolder() = 0;
};

// The installed services; never null.
AppServices& appServices();

// The translation of a user-visible text through the installed services: the
// one way every layer translates. A few source texts name a Windows
// mechanism this system replaces (the grabbers "DirectX (Default)" and
// "GDI", the palette "Windows standard"): they stay the translation keys,
// and without a translation the words of what this system uses show
// ("Shared memory (default)", "Plain X11", "Standard colours"). Any thread.
std::string Translated(std::string text);
QString TranslatedQ(const char* text);

// Marks a widget whose text is no text of the program but a value filled in
// by code (a number, a name, a text built from a translated format): window
// translation leaves its text alone, so that the translation table never
// collects one entry per value. GUI thread only.
void KeepUntranslated(QObject* widget);
bool IsKeptUntranslated(const QObject* widget);

// Installs services (not owned; must outlive their use). Null restores the
// default. Returns the services installed before (null for the default).
AppServices* setAppServices(AppServices* services);

// While one lives, the main message boxes asked for on the thread that made
// it are not shown: each text goes to the sink, on that thread, and the box
// is answered with its default button (IDOK; IDNO for a Yes/No box). For
// worker threads, which must never wait for the GUI thread: the sink keeps
// the texts and the worker posts them to whoever shows them. Everything else
// goes to the installed services. Not copyable; lives on one thread.
class MessageBoxDiversion {
public:
    using Sink = std::function<void(const std::string& text, unsigned style)>;
    explicit MessageBoxDiversion(Sink sink);
    ~MessageBoxDiversion();
    MessageBoxDiversion(const MessageBoxDiversion&) = delete;
    MessageBoxDiversion& operator=(const MessageBoxDiversion&) = delete;

private:
    class Services;
    std::unique_ptr<Services> m_services;
};

// The default folders, also used by the application's own implementation:
// the program folder is data/ beside the running program, or share/kelvo
// beside its bin/ folder when installed (KELVO_PROGRAM_FOLDER overrides
// both), the data folder $XDG_DATA_HOME/Kelvo.
std::filesystem::path defaultProgramFolder();
std::filesystem::path defaultDataFolder();

// The user's documents folder as the desktop names it ($XDG_DOCUMENTS_DIR,
// else ~/Documents), created when create is true. When the desktop names
// none, or it cannot be created, the profile value `default_dir` of section
// `config` stands in for it, whose default is the program folder.
std::filesystem::path defaultDocumentsFolder(bool create);

// $TMPDIR, else /tmp.
std::filesystem::path defaultTemporaryFolder();

} // namespace kv
