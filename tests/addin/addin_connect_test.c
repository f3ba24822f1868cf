// The add-in object: its command bar and buttons, its event connections,
// shutdown, and what it does when Kelvo is missing.
#include "host_support.h"

// Asks for presence alone: the order of the array is not compared with the order in the log. Each
// missing line counts as its own failure and prints the whole log.
static void CheckLines(const char* const* lines, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        CHECK(MockLogHas(lines[i]), "no \"%s\" in the log:\n%s", lines[i], MockLog());
}

// The button face pasted last: 16 x 16, 24 bits, no magenta left, the key
// colour's pixels in the button colour and the picture's own pixels kept.
static void CheckPastedFace(void)
{
    const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)g_world.pastedFace;
    // A row of 16 pixels at 3 bytes is 48 bytes, already a multiple of four, so the rows have no
    // padding. The least size is 40 + 16 * 48 = 808 bytes.
    CHECK(h && g_world.pastedFaceSize >= sizeof *h + 16 * 48, "no face on the clipboard");
    // CHECK counts a failure and goes on, so the condition is tested again before the header is
    // read.
    if (!h || g_world.pastedFaceSize < sizeof *h + 16 * 48)
        return;
    CHECK(h->biSize == 40 && h->biWidth == 16 && h->biHeight == 16 && h->biBitCount == 24
            && h->biCompression == BI_RGB,
        "header %ld x %ld x %d", (long)h->biWidth, (long)h->biHeight, (int)h->biBitCount);
    const BYTE* pixels = g_world.pastedFace + sizeof *h;
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    int magenta = 0, buttonColour = 0, other = 0;
    for (int i = 0; i < 16 * 16; ++i) {
        // A 24-bit DIB stores blue, green, red, so the bytes are swapped back for RGB. With no row
        // padding, one running index covers the whole picture.
        COLORREF c = RGB(pixels[i * 3 + 2], pixels[i * 3 + 1], pixels[i * 3]);
        magenta += c == RGB(255, 0, 255);
        buttonColour += c == face;
        other += c != face && c != RGB(255, 0, 255);
    }
    // Both other counts must be above zero: a face filled with one colour would have no magenta
    // either, but would have lost the picture or its background.
    CHECK(magenta == 0 && buttonColour > 0 && other > 0, "magenta %d, button colour %d, picture %d", magenta,
        buttonColour, other);
}

void TestCommandBar(void)
{
    MockWorldCreate();
    ResetProfile();

    IDTExtensibility2* addin = NewAddin();
    CHECK(addin != NULL, "no add-in object");
    if (!addin)
        return;
    // The refused call must leave the object usable, because the next check connects the same one.
    CHECK(addin->lpVtbl->OnConnection(addin, NULL, 1, NULL, NULL) == E_POINTER, "no application");
    CHECK(addin->lpVtbl->OnConnection(addin, (IDispatch*)g_world.app, KV_CONNECT_AT_STARTUP, NULL, NULL)
            == S_OK,
        "OnConnection");
    CHECK(g_world.app->point.sink != NULL, "the application events are not connected");
    // A negative result means that the line was not found. At start-up the bar has to wait for
    // OnStartupComplete, so its lookup may not be logged yet.
    CHECK(MockLogFind("Bars.Item(BSTR:Kelvaro)") < 0, "the bar was built before start-up completed");

    CHECK(addin->lpVtbl->OnStartupComplete(addin, NULL) == S_OK, "OnStartupComplete");
    static const char* const kBuilt[] = {
        "Bars.Item(BSTR:Kelvaro)",
        "Bars.Add(BSTR:Kelvaro)",
        "Controls.Add(I4:1)",
        "Button1.Caption=BSTR:Kelvaro",
        "Button1.Style=I4:3",
        "Button1.TooltipText=BSTR:Launch slideshow and start Kelvaro recording",
        "Button1.FaceId=I4:281",
        "Button1.CopyFace()",
        "Button1.PasteFace()",
        "Button1.Visible=I4:1",
        "Button1.Advise",
        "Button2.Caption=BSTR:Configuration",
        "Button2.Style=I4:1",
        "Button2.TooltipText=BSTR:Kelvaro plug-in configuration options",
        "Button2.FaceId=I4:222",
        "Button2.CopyFace()",
        "Button2.PasteFace()",
        "Button2.Visible=I4:1",
        "Button2.Advise",
        "Bar.Visible=I4:1",
    };
    // The log still holds everything since the world was created, so these lines cover both the
    // connection and the end of start-up.
    CheckLines(kBuilt, sizeof kBuilt / sizeof kBuilt[0]);
    CheckPastedFace();

    // Shutdown lets go of every connection and object.
    DisconnectAddin(addin);
    Mock* bar = MockFindBar(L"Kelvaro");
    CHECK(bar && bar->child->itemCount == 2, "the bar and its two buttons stay in the program");
    // The bar and the controls may be null if building failed; the loop skips those, as the
    // earlier checks have already reported them.
    Mock* held[] = { g_world.app, g_world.bars, bar, bar ? bar->child : NULL, FindMockControl(L"Kelvaro"),
        FindMockControl(L"Configuration") };
    for (size_t i = 0; i < sizeof held / sizeof held[0]; ++i) {
        if (!held[i])
            continue;
        // One reference is expected rather than none, since the objects live on in the mock
        // program after the add-in has let go.
        CHECK(held[i]->refs == 1, "%s still has %ld references", held[i]->name, (long)held[i]->refs);
        CHECK(held[i]->point.sink == NULL, "%s still has a sink", held[i]->name);
    }
    // S_OK says that the library counts no live object or lock, so the last Release really
    // destroyed the add-in.
    CHECK(g_lib.canUnloadNow() == S_OK, "after shutdown");

    // Loaded again while the program runs: the bar is built at once, and the
    // existing bar and buttons are used as they are.
    MockLogClear();
    // Mode 0 is not the start-up mode, so ConnectAddin does not call OnStartupComplete and the bar
    // has to come from OnConnection itself. The log was cleared before, so the checks below see
    // this connection's calls alone.
    addin = ConnectAddin(0);
    CHECK(MockLogFind("Bars.Add(BSTR:Kelvaro)") < 0 && MockLogFind("Controls.Add(I4:1)") < 0
            && MockLogFind("Button1.Caption=BSTR:Kelvaro") < 0,
        "a second bar or button was made:\n%s", MockLog());
    // Even a reused button needs a new event connection, because the shutdown above removed the
    // old one.
    static const char* const kReused[] = { "Button1.Advise", "Button2.Advise", "Bar.Visible=I4:1" };
    CheckLines(kReused, sizeof kReused / sizeof kReused[0]);
    DisconnectAddin(addin);
    MockWorldFree();
}

void TestMissingMainProgram(void)
{
    // The add-in is registered first, so that the later check for missing keys has something to
    // prove.
    MockWorldCreate();
    g_lib.registerServer();
    CHECK(RenameBeside(L"Kelvo.exe", L"Kelvo.away"), "could not move the fake Kelvo away");
    IDTExtensibility2* addin = ConnectAddin(KV_CONNECT_AT_STARTUP);
    // The name is put back before the checks, as later cases start the fake Kelvo from the same
    // folder.
    RenameBeside(L"Kelvo.away", L"Kelvo.exe");

    CHECK(MockLogHas("Bar.Delete()"), "the bar was not deleted:\n%s", MockLog());
    CHECK(MockFindBar(L"Kelvaro") == NULL, "the bar is still there");
    CHECK(!RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" KV_ADDIN_CLSID_TEXT)
            && !RegKeyExists(
                HKEY_CURRENT_USER, "Software\\Microsoft\\Office\\PowerPoint\\Addins\\Kelvaro.Addin"),
        "the add-in is still registered");
    // The add-in has removed its bar by itself, yet it still gets the normal shutdown and must
    // give back the application.
    DisconnectAddin(addin);
    CHECK(g_world.app->refs == 1, "the application still has %ld references", (long)g_world.app->refs);
    MockWorldFree();
}

// Closes the message box the add-in shows, keeping its text.
static char s_boxText[256];
// Kept at file level because the hook procedure needs the handle to pass the call on.
static HHOOK s_hook;

// A CBT hook runs inside the window's activation, before the box waits for input, so it can answer
// a modal box that would otherwise block the test.
static LRESULT CALLBACK CloseMessageBox(int code, WPARAM w, LPARAM l)
{
    if (code == HCBT_ACTIVATE) {
        char cls[32] = "";
        GetClassNameA((HWND)w, cls, sizeof cls);
        // This is the system's window class for dialogs, which message boxes use; other windows
        // that are activated meanwhile are left alone.
        if (strcmp(cls, "#32770") == 0) {
            GetDlgItemTextA((HWND)w, 0xFFFF, s_boxText, sizeof s_boxText);
            // Posted rather than sent: the box is still being activated, and its own message loop
            // handles the OK once it runs.
            PostMessageA((HWND)w, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(s_hook, code, w, l);
}

// Breaks the event connection at two different steps and expects a message box for each, after
// which the add-in must go on working.
void TestConnectionWithoutEvents(void)
{
    const struct {
        BOOL noContainer;
        const char* message;
    } cases[] = {
        { TRUE, "Couldn't get IConnectionPointContainer interface." },
        { FALSE, "Couldn't find connection point via event GUID." },
    };
    for (size_t c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
        // Each case spoils the mock application in its own way, so each gets a new world.
        MockWorldCreate();
        ResetProfile();
        // Must follow ResetProfile, which deletes this value.
        SetProfileValue("ppt_fullscreen", 1);
        if (cases[c].noContainer)
            g_world.app->lpContainerVtbl = NULL;
        else
            g_world.app->point.iid = IID_IDispatch; // offers other events only
        // Emptied so that the text kept from the case before cannot pass for this one's.
        s_boxText[0] = 0;
        // The hook covers this thread alone and is in place just while connecting, which is when
        // the box is expected.
        s_hook = SetWindowsHookExA(WH_CBT, CloseMessageBox, NULL, GetCurrentThreadId());
        IDTExtensibility2* addin = ConnectAddin(KV_CONNECT_AT_STARTUP);
        UnhookWindowsHookEx(s_hook);
        CHECK(strcmp(s_boxText, cases[c].message) == 0, "the message was \"%s\"", s_boxText);

        // The bar and its buttons still work, without the end-of-show event.
        CHECK(MockLogHas("Button1.Caption=BSTR:Kelvaro"), "no bar:\n%s", MockLog());
        // Removes older entries, so the line awaited below can come from this click alone.
        ClearKelvoLog();
        Mock* record = FindMockControl(L"Kelvaro");
        CHECK(record && MockFire(record, KV_DISPID_CLICK, 2) == S_OK, "click");
        char line[1024];
        KelvoCallLine(line, sizeof line, L"Kelvo.exe", "-ppBeginRecord");
        // The fake Kelvo is a separate process and logs in its own time, so the line is polled for
        // instead of read once.
        CHECK(WaitForKelvoLine(line), "Kelvo was not started with: %s", line);

        DisconnectAddin(addin);
        CHECK(g_world.app->refs == 1, "the application still has %ld references", (long)g_world.app->refs);
        MockWorldFree();
    }
}
