#include "shell/app/widgets/kelvo_app.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/frame_diff_change_finder.h"
#include "core/imaging/act_palette.h"
#include "core/util/msglog.h"
#include "dialogs/widgets/options/addin_sheet.h"
#include "export/block_packer.h"
#include "export/play_buttons.h"
#include "objects/document_objects_impl.h"
#include "objects/s_button.h"
#include "objects/s_group.h"
#include "platform/app_services.h"
#include "platform/profile.h"
#include "platform/profile_register.h"
#include "platform/shown_name.h"
#include "shell/app/app_version.h"
#include "shell/app/command_line.h"
#include "shell/app/kelvo_app_services.h"
#include "shell/app/single_instance.h"
#include "shell/app/startup_plan.h"
#include "shell/open_file_request.h"
#include "shell/recording/desktop_effects_switch.h"
#include "shell/translation/translation_table.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/splash_wnd.h"
#include "shell/widgets/translate_widgets.h"

namespace kv {

namespace {

// What start-up created; exit frees it in the reverse order.
struct Running {
    std::vector<std::string> arguments;
    KelvoAppServices services;
    std::filesystem::path programFolder;
    std::filesystem::path dataFolder;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<InstanceServer> server;
    // Runs the start's restore of the desktop effects; freed first, so an
    // exit during the restore waits for it (the restore's own limit bounds
    // that) before anything it uses is gone.
    QThreadPool startWork;
};

void CreateMainFrame(Running& r)
{
    r.frame = std::make_unique<CMainFrame>();
    QPointer<CMainFrame> frame = r.frame.get();
    r.services.setMessageBox([frame](const std::string& text, unsigned style, const std::string& caption) {
        if (!frame) {
            msglog_add("Message after the main window closed: %s", text.c_str());
            return DefaultMessageBoxAnswer(style);
        }
        return frame->ShowMainMessageBox(text, style, caption);
    });
}

// The desktop's answers at start may take their time, but not for ever.
constexpr std::chrono::seconds kEffectsRestoreLimit { 20 };

// Puts back on a worker thread, once the window shows, the desktop effects
// that a copy ended during a recording left off: a desktop that hangs holds
// up no start. Tells the user once when the desktop refuses.
void RestoreLeftOverEffects(QThreadPool& pool)
{
    pool.start([marker = DesktopEffectsMarker()] {
        DesktopEffects& desktop = systemDesktopEffects();
        const DesktopEffectsSwitch::LeftOver result = DesktopEffectsSwitch::RestoreLeftOver(
            desktop, marker, std::chrono::steady_clock::now() + kEffectsRestoreLimit);
        if (result.tell)
            QMetaObject::invokeMethod(
                qApp,
                [name = desktop.DesktopName()] {
                    appServices().ShowMainMessageBox(RefusedRestoreMessage(name), 0);
                },
                Qt::QueuedConnection);
    });
}

// Becomes the registered instance that later starts hand their requests to,
// where the plan says so. Done as soon as the frame exists, before anything
// runs the event loop (showing the frame syncs with the window system, which
// runs it): a box that comes up meanwhile (the desktop refusing to put its
// effects back) waits on the user, and a start meanwhile must find this one.
void RegisterIfPlanned(Running& r, const StartPlan& plan)
{
    if (!plan.registerInstance)
        return;
    r.server = std::make_unique<InstanceServer>(r.frame->windowId());
    if (!r.server->Register())
        msglog_add("Kelvo could not register as the running instance");
}

// The program's icon for every window: the pictures beside the program, or
// the installed theme icon.
void SetProgramIcon(const std::filesystem::path& programFolder)
{
    QIcon icon;
    for (const char* size : { "48x48", "64x64", "128x128", "256x256" }) {
        const std::filesystem::path file = programFolder / "icons" / size / "kelvo.png";
        if (std::filesystem::exists(file))
            icon.addFile(QString::fromStdString(file.string()));
    }
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("kelvo"));
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}

// A settings file that was no regular file was moved out of the way as the
// profile was made: the user hears of it once the frame shows.
void TellOfSetAsideSettings(const Running& r)
{
    const std::optional<Profile::SetAside>& aside = profile().setAside();
    if (!aside)
        return;
    std::string text = Translated("The settings file") + " " + ShownName(aside->file.string()) + " "
        + Translated("is not a regular file.") + " ";
    if (aside->movedTo.empty())
        text += Translated("It could not be moved out of the way: Kelvo starts with its default settings and "
                           "keeps none of your changes this time.");
    else
        text += Translated("It was moved to") + " " + ShownName(aside->movedTo.string()) + ", "
            + Translated("and Kelvo starts with its default settings.");
    msglog_add("%s", text.c_str());
    if (r.frame)
        QTimer::singleShot(0, r.frame.get(), [text] { appServices().ShowMainMessageBox(text, 0); });
}

// The start-up sequence. Returns false when the process ends without a main
// frame (a request handed over, or nothing to do).
bool InitInstance(Running& r)
{
    r.programFolder = r.services.GetProgramFolder();
    r.dataFolder = r.services.GetDataFolder();
    const std::string version = BuildVersionString(r.programFolder / "kelvo.build");
    QApplication::setApplicationVersion(QString::fromStdString(version));
    CheckSettingsVersion(version);
    SetProgramIcon(r.programFolder);

    CommandLine command = ParseCommandLine(JoinCommandLine(r.arguments));
    if (command.kind == CommandLine::Other) {
        std::error_code ec;
        command.argument = ProjectPathFrom(command.argument, std::filesystem::current_path(ec));
    }

    LoadProgramTranslation(translationTable(), r.dataFolder, r.programFolder);
    act_palette_init();
    // Every project document holds the annotation objects from now on.
    installProjectObjects();

    // Writing the profile saves the whole file; most starts find it as it is.
    if (const int mode = command.isAddinOption() ? 1 : 0; ReadSetting(setting::ppt_mode, -1) != mode)
        WriteSetting(setting::ppt_mode, mode);
    bool socketHeld = false;
    std::unique_ptr<RunningInstance> live = RunningInstance::Find(kInstanceAnswerLimitMs, &socketHeld);
    bool handedOver = false;
    if (const uint32_t request = HandOverRequest(command); live && request != 0) {
        // The path travels with the request; the profile keeps it as the
        // last path handed over.
        if (request == instance::kOpenFile)
            WriteFileNameSetting(setting::ddefilename, command.argument);
        handedOver = live->HandOver(request, command.argument);
    }
    const bool wasLive = live != nullptr;
    live.reset();
    const StartPlan plan = PlanStart(command, wasLive, handedOver);
    // The one running copy puts back the desktop effects that a copy ended
    // during a recording left off; a start that meets another copy, even
    // one that did not answer as the registered one, leaves them to it.
    if (!socketHeld && plan.outcome != StartPlan::Exit)
        QTimer::singleShot(0, qApp, [&r] { RestoreLeftOverEffects(r.startWork); });

    switch (plan.outcome) {
    case StartPlan::Exit:
        if (wasLive && !handedOver)
            msglog_add("The running instance did not take the request");
        return false;
    case StartPlan::OptionsSheet: {
        // The add-in's own options: the sheet alone, without the capture page.
        CAddinSheet sheet(
            QString::fromStdString(Translated("Kelvaro") + Translated(" Add-On Options")), true);
        TranslateWindow(&sheet);
        // The add-in brings the sheet to the front through its own socket.
        InstanceServer raise(sheet.recordPage()->windowId(), InstanceServer::Role::AddinOptions);
        if (!raise.Register())
            msglog_add("The add-in's options cannot be raised by the add-in");
        sheet.exec();
        return false;
    }
    case StartPlan::HiddenFrame:
        CreateMainFrame(r);
        RegisterIfPlanned(r, plan);
        r.frame->hide();
        PostMessage(r.frame->windowId(), instance::kBeginSlideShow, 0, 0);
        break;
    case StartPlan::FullFrame:
        CreateMainFrame(r);
        RegisterIfPlanned(r, plan);
        r.frame->show();
        // The window system gets the frame now rather than when the event
        // loop first waits, so that the rest of start-up does not hold it back.
        QGuiApplication::sync();
        // The profile keeps the path as the last one opened this way.
        if (!command.argument.empty())
            WriteFileNameSetting(setting::ddefilename, command.argument);
        // The splash picture is decoded once the frame is on its way to the
        // screen; shown after the frame, the window manager stacks it above.
        // The frame then opens the project once it runs, the way it opens a
        // path handed over by a later start; the path travels with the
        // message, so that a later start's path cannot take its place.
        QTimer::singleShot(0, r.frame.get(), [frame = r.frame.get(), path = command.argument] {
            ShowSplashWindow(frame);
            if (!path.empty())
                PostOpenFile(frame->windowId(), path);
        });
        break;
    }
    TellOfSetAsideSettings(r);

    if (!r.programFolder.empty())
        act_palette_select((r.programFolder / "images" / "windows_standard.act").string());
    return true;
}

void ExitInstance(Running& r)
{
    // The frame goes first, so that what it logs on its way out is written.
    r.services.setMessageBox(nullptr);
    r.server.reset();
    r.frame.reset();
    // The packers of the closed project windows may still finish a block;
    // they use the message log and the hashing library, freed after this.
    JoinRetiredPackers();
    try {
        act_palette_free();
        if (!msglog_write_file(r.dataFolder / "kelvo.log"))
            std::fprintf(stderr, "Kelvo: the message log could not be written\n");
        msglog_free();
        translationTable().FreeTranslationTable();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Kelvo: exit failed: %s\n", e.what());
    }
}

} // namespace

int RunKelvo(QApplication& app, std::vector<std::string> arguments)
{
    Running r;
    r.arguments = std::move(arguments);
    AppServices* previous = setAppServices(&r.services);
    // The movie operations find changed areas with the recorder's own
    // differencing.
    installFrameDiffChangeFinder();
    // The export's automatic stop flags look for Play among buttons' actions,
    // also inside groups.
    SetPlayButtonAccess(
        { [](const Shap& button) { return &static_cast<const SButton&>(button).actions.events; },
            [](const Shap& group) {
                std::vector<const Shap*> members;
                for (const auto& child : static_cast<const SGroup&>(group).children)
                    members.push_back(child.get());
                return members;
            } });
    int code = 0;
    bool run = false;
    try {
        run = InitInstance(r);
    } catch (const std::exception& e) {
        msglog_add("Start-up failed: %s", e.what());
        run = r.frame != nullptr;
        if (!run) {
            QMessageBox::critical(nullptr, QStringLiteral("Kelvaro"),
                TranslatedQ("Kelvo could not start. The message log in its data folder says why."));
            code = 1;
        }
    }
    if (run)
        code = app.exec();
    ExitInstance(r);
    setAppServices(previous);
    return code;
}

} // namespace kv
