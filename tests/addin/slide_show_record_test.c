// The record and configuration clicks and the end of a slide show, against
// the mock object model (a 1024 x 768 screen) and the fake Kelvo.
#include "host_support.h"

#include <process.h>

// Runs the add-in's handler on this thread and returns when it has finished. E_FAIL means that the
// button is missing or has no sink.
static HRESULT Click(const wchar_t* caption)
{
    Mock* control = FindMockControl(caption);
    return control ? MockFire(control, KV_DISPID_CLICK, 2) : E_FAIL;
}

static void CheckProfile(const char* name, BOOL written, DWORD expected)
{
    DWORD value = 0;
    BOOL read = GetProfileValue(name, &value);
    if (written)
        CHECK(read && value == expected, "%s: %s%lu, expected %lu", name, read ? "" : "not written, ",
            (unsigned long)value, (unsigned long)expected);
    else
        CHECK(!read, "%s was written: %lu", name, (unsigned long)value);
}

void TestRecordClick(void)
{
    // The pixel values are the size centred on the screen: 640 wide leaves (1024 - 640) / 2 = 192
    // on the left. Points are pixels times 0.75, so 192 becomes 144. In the second case 5000 is
    // cut to 1024 and 4 raised to 10, which puts the top at (768 - 10) / 2 = 379 pixels, or 284.25
    // points.
    const struct {
        const char* name;
        LONG width, height; // Kelvo's chosen size; 0: not set
        DWORD fullScreen;
        const char* puts[4]; // Left, Top, Width, Height in points
        DWORD back[4]; // written back in pixels
    } cases[] = {
        { "defaults", 0, 0, 0, { "R4:144", "R4:108", "R4:480", "R4:360" }, { 192, 144, 640, 480 } },
        { "limited to the screen", 5000, 4, 0, { "R4:0", "R4:284.25", "R4:768", "R4:7.5" },
            { 0, 379, 1024, 10 } },
        { "full screen", 0, 0, 1, { NULL }, { 0 } },
    };
    static const char* const kProps[] = { "Left", "Top", "Width", "Height" };
    static const char* const kValues[] = { "ppt_left", "ppt_top", "ppt_width", "ppt_height" };
    // The expected positions hold for this screen size alone, so a different one is reported
    // before the cases run.
    CHECK(GetSystemMetrics(SM_CXSCREEN) == 1024 && GetSystemMetrics(SM_CYSCREEN) == 768,
        "the screen is %d x %d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));

    for (size_t c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
        g_case = cases[c].name;
        MockWorldCreate();
        ResetProfile();
        if (cases[c].width) {
            SetProfileValue("ppt_width", (DWORD)cases[c].width);
            SetProfileValue("ppt_height", (DWORD)cases[c].height);
        }
        SetProfileValue("ppt_fullscreen", cases[c].fullScreen);
        IDTExtensibility2* addin = ConnectAddin(KV_CONNECT_AT_STARTUP);
        // Both logs are emptied after connecting, so that lines from the start-up cannot pass for
        // results of the click.
        MockLogClear();
        ClearKelvoLog();

        CHECK(Click(L"Kelvaro") == S_OK, "click");
        char line[1024];
        KelvoCallLine(line, sizeof line, L"Kelvo.exe", "-ppBeginRecord");
        // Kelvo runs as its own process and may write its line after the click returns, hence the
        // wait. The mock log needs none.
        CHECK(WaitForKelvoLine(line), "Kelvo was not started with: %s", line);
        CHECK(MockLogHas("Settings.Run()"), "the show was not run:\n%s", MockLog());
        // One comparison covers both directions: a windowed show must minimise the program, a
        // full-screen show must not.
        CHECK(MockLogHas("App.WindowState=I4:2") == !cases[c].fullScreen, "minimised:\n%s", MockLog());
        for (int i = 0; i < 4; ++i) {
            char expected[64];
            if (cases[c].fullScreen) {
                // Searches for the text up to the equals sign, so a put of any value counts as
                // sizing.
                snprintf(expected, sizeof expected, "Show.%s=", kProps[i]);
                CHECK(strstr(MockLog(), expected) == NULL, "the show window was sized:\n%s", MockLog());
            } else {
                snprintf(expected, sizeof expected, "Show.%s=%s", kProps[i], cases[c].puts[i]);
                CHECK(MockLogHas(expected), "no %s in:\n%s", expected, MockLog());
            }
            CheckProfile(kValues[i], !cases[c].fullScreen, cases[c].back[i]);
        }
        CheckProfile("ppt_record", TRUE, 1);

        // The end of the show tells Kelvo to stop and brings the window back.
        MockLogClear();
        CHECK(MockFire(g_world.app, KV_DISPID_SLIDESHOW_END, 1) == S_OK, "slide show end");
        KelvoCallLine(line, sizeof line, L"Kelvo.exe", "-ppEndRecord");
        CHECK(WaitForKelvoLine(line), "Kelvo was not started with: %s", line);
        // 1 is the state MockWorldCreate starts with. It must be put back where the click
        // minimised the window, and not touched after a full-screen show.
        CHECK(MockLogHas("App.WindowState=I4:1") == !cases[c].fullScreen, "window state:\n%s", MockLog());

        // The add-in has to let go of the mocks before their memory is freed.
        DisconnectAddin(addin);
        MockWorldFree();
    }
    g_case = "RecordClick";
}

// The three failures share one world and one connection, so each also shows that the click still
// works after the one before. The click itself reports S_OK in all of them.
void TestRecordClickFailures(void)
{
    MockWorldCreate();
    ResetProfile();
    IDTExtensibility2* addin = ConnectAddin(KV_CONNECT_AT_STARTUP);

    // No presentation open: nothing is minimised, started or run.
    g_world.noPresentation = TRUE;
    MockLogClear();
    CHECK(Click(L"Kelvaro") == S_OK, "click");
    CHECK(MockLogFind("App.WindowState=I4:2") < 0 && MockLogFind("Settings.Run()") < 0,
        "acted without a presentation:\n%s", MockLog());
    g_world.noPresentation = FALSE;

    // Kelvo cannot be started: the window comes back, nothing runs.
    CHECK(RenameBeside(L"Kelvo.exe", L"Kelvo.away"), "could not move the fake Kelvo away");
    MockLogClear();
    CHECK(Click(L"Kelvaro") == S_OK, "click");
    // Moved back before the checks, so that the later steps and tests find the fake in its place.
    CHECK(RenameBeside(L"Kelvo.away", L"Kelvo.exe"), "could not put the fake Kelvo back");
    int minimised = MockLogFind("App.WindowState=I4:2");
    // Offsets in the log give the order: the restoring put must come after the minimising one, and
    // an absent line, -1, cannot pass.
    CHECK(minimised >= 0 && MockLogFind("App.WindowState=I4:1") > minimised
            && MockLogFind("Settings.Run()") < 0,
        "after a failed start:\n%s", MockLog());

    // The show cannot be run: the window comes back and Kelvo is not told
    // the show runs.
    g_world.runFails = TRUE;
    ClearKelvoLog();
    // Removed so that finding the value afterwards could only mean that this click wrote it.
    DeleteProfileValue("ppt_record");
    MockLogClear();
    CHECK(Click(L"Kelvaro") == S_OK, "click");
    int run = MockLogFind("Settings.Run()");
    CHECK(run >= 0 && MockLogFind("App.WindowState=I4:1") > run, "after a failed run:\n%s", MockLog());
    CheckProfile("ppt_record", FALSE, 0);

    DisconnectAddin(addin);
    MockWorldFree();
}

// The copy behaves like the fake Kelvo under another name, and the logged line carries the name
// that was started. With both programs there Kelvo.exe must win; with it moved away the click must
// fall back to Dorvik.exe.
void TestMainProgramChoice(void)
{
    wchar_t kelvo[MAX_PATH * 2], dorvik[MAX_PATH * 2];
    _snwprintf(kelvo, MAX_PATH * 2, L"%lsKelvo.exe", g_lib.folder);
    _snwprintf(dorvik, MAX_PATH * 2, L"%lsDorvik.exe", g_lib.folder);
    CHECK(CopyFileW(kelvo, dorvik, FALSE), "could not make Dorvik.exe");
    const struct {
        BOOL kelvoPresent;
        const wchar_t* started;
    } cases[] = { { TRUE, L"Kelvo.exe" }, { FALSE, L"Dorvik.exe" } };
    for (size_t c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
        MockWorldCreate();
        ResetProfile();
        // Full screen keeps minimising and sizing out of a test that is about the choice of
        // program.
        SetProfileValue("ppt_fullscreen", 1);
        IDTExtensibility2* addin = ConnectAddin(KV_CONNECT_AT_STARTUP);
        ClearKelvoLog();
        if (!cases[c].kelvoPresent)
            RenameBeside(L"Kelvo.exe", L"Kelvo.away");
        Click(L"Kelvaro");
        if (!cases[c].kelvoPresent)
            RenameBeside(L"Kelvo.away", L"Kelvo.exe");
        char line[1024];
        KelvoCallLine(line, sizeof line, cases[c].started, "-ppBeginRecord");
        CHECK(WaitForKelvoLine(line), "not started: %s", line);
        DisconnectAddin(addin);
        MockWorldFree();
    }
    // Removed so that no other test finds a second main program in the folder.
    DeleteFileW(dorvik);
}

// The configuration click's own message loop: the host's window stands for
// the presentation program's.
static LONG s_appMessages, s_clicks;

// Counts what is dispatched to the window. TestConfigClick has no message loop, so the count rises
// through the loop that runs inside the click. The counters are not set back, so the test counts
// on running once per process.
static LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_APP)
        ++s_appMessages;
    if (message == WM_LBUTTONDOWN)
        ++s_clicks;
    return DefWindowProcW(window, message, w, l);
}

// Once the fake Kelvo's options are open, posts a message of the program's
// own and a click to the host's window.
static unsigned __stdcall TouchWhenReady(void* window)
{
    // Looks every 20 ms, 1500 times, so it gives up after about 30 seconds. It needs a thread of
    // its own because the click blocks the main one until Kelvo ends.
    for (int i = 0; i < 1500; ++i) {
        DWORD ready = 0;
        if (GetProfileValue("fake_ready", &ready) && ready == 1) {
            PostMessageW((HWND)window, WM_APP, 0, 0);
            PostMessageW((HWND)window, WM_LBUTTONDOWN, 0, 0);
            return 0;
        }
        Sleep(20);
    }
    return 1;
}

void TestConfigClick(void)
{
    MockWorldCreate();
    ResetProfile();
    // Added before the add-in connects, so the bar and this control already exist at start-up. As
    // the bar's first control it is logged as "Button1".
    Mock* recordSound = MockAddControl(MockAddBar(L"Kelvaro"), L"RecordSound");
    IDTExtensibility2* addin = ConnectAddin(KV_CONNECT_AT_STARTUP);
    ClearKelvoLog();
    MockLogClear();

    WNDCLASSW cls;
    ZeroMemory(&cls, sizeof cls);
    cls.lpfnWndProc = HostWindowProc;
    cls.hInstance = GetModuleHandleW(NULL);
    cls.lpszClassName = L"AddinHostWindow";
    RegisterClassW(&cls);
    // Posted messages go to the queue of the thread that created the window, so it has to be
    // created on the thread that runs the click.
    HWND window = CreateWindowW(
        cls.lpszClassName, L"Host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL, cls.hInstance, NULL);
    CHECK(window != NULL, "no host window");
    HANDLE toucher = (HANDLE)_beginthreadex(NULL, 0, TouchWhenReady, window, 0, NULL);

    // Returns only when the fake Kelvo has ended.
    CHECK(Click(L"Configuration") == S_OK, "click");
    // The thread must have ended before its window is destroyed below. A handle from
    // _beginthreadex is the caller's to close.
    WaitForSingleObject(toucher, INFINITE);
    CloseHandle(toucher);

    char line[1024];
    KelvoCallLine(line, sizeof line, L"Kelvo.exe", "-ppAddinConfig");
    CHECK(WaitForKelvoLine(line), "Kelvo was not started with: %s", line);
    CHECK(WaitForKelvoLine("raised"), "Kelvo's window was not raised by the click");
    // The program's own message must get through while the options are open, whereas the mouse
    // click must be held back from the window and raise Kelvo instead.
    CHECK(s_appMessages == 1 && s_clicks == 0, "the window got %ld own messages and %ld clicks",
        (long)s_appMessages, (long)s_clicks);
    char state[64];
    snprintf(state, sizeof state, "%s.State=I4:2", recordSound->name);
    CHECK(MockLogHas(state), "no %s in:\n%s", state, MockLog());

    DestroyWindow(window);
    DisconnectAddin(addin);
    MockWorldFree();
}
