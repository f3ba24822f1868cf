/*
 * Runs a slide show in step with the recording program, which is started as a separate process.
 * The record click prepares the window, starts that program, waits for it to report ready in the
 * shared registry values, runs the show and publishes the show window's place. The application
 * sink carries the recording flag from there to the end of the show, which starts the program
 * again with another option and restores the window. The configuration click instead holds its
 * caller in a message loop until the options process ends, and then updates a button.
 */
#include "slide_show_record.h"

#include "addin_registry.h"
#include "automation.h"
#include "command_bar.h"

#include <stdio.h>
#include <wchar.h>

BOOL FindMainProgram(wchar_t* out, DWORD size)
{
    wchar_t module[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(g_addinInstance, module, MAX_PATH * 4);
    if (n == 0 || n >= MAX_PATH * 4)
        return FALSE;
    wchar_t* slash = wcsrchr(module, L'\\');
    // Length of the folder with its backslash: for "C:\App\kv.dll" the last slash is at 6, so
    // folder is 7 and the file name is replaced from there.
    size_t folder = slash ? (size_t)(slash - module) + 1 : 0;
    static const wchar_t* const kNames[] = { L"Kelvo.exe", L"Dorvik.exe" };
    for (int i = 0; i < 2; ++i) {
        if (folder + wcslen(kNames[i]) + 1 > size)
            return FALSE;
        wmemcpy(out, module, folder);
        wcscpy(out + folder, kNames[i]);
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(out, &found);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            return TRUE;
        }
    }
    out[0] = 0;
    return FALSE;
}

BOOL StartMainProgram(const wchar_t* program, const wchar_t* option, PROCESS_INFORMATION* info)
{
    ZeroMemory(info, sizeof *info);
    if (!program[0])
        return FALSE;
    // Quoted, so that a folder with blanks in its name cannot start another
    // program ("C:\Program Files\..." would otherwise try "C:\Program.exe").
    wchar_t line[MAX_PATH * 4 + 64];
    int n = _snwprintf(line, sizeof line / sizeof line[0], L"\"%ls\" \"%ls\"", program, option);
    if (n < 0 || n >= (int)(sizeof line / sizeof line[0]))
        return FALSE;
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    // CreateProcessW may write to the command line, so it is a local array. On success both
    // handles in info belong to the caller.
    return CreateProcessW(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, info);
}

static void CloseProcess(PROCESS_INFORMATION* info)
{
    if (info->hThread)
        CloseHandle(info->hThread);
    if (info->hProcess)
        CloseHandle(info->hProcess);
    ZeroMemory(info, sizeof *info);
}

ShowWindowPoints ShowWindowFor(LONG width, LONG height, LONG screenWidth, LONG screenHeight)
{
    LONG w = width < screenWidth ? width : screenWidth;
    LONG h = height < screenHeight ? height : screenHeight;
    w = w > 10 ? w : 10;
    h = h > 10 ? h : 10;
    ShowWindowPoints p;
    p.left = (float)((screenWidth - w) * 0.375);
    p.top = (float)((screenHeight - h) * 0.375);
    p.width = (float)(w * 0.75);
    p.height = (float)(h * 0.75);
    return p;
}

LONG PointsToPixels(double points)
{
    // The cast drops the fraction: 100 points are 133.3 pixels and give 133.
    return (LONG)(points * 1.3333333333333333);
}

// Puts the program's window state back when the record click minimised it.
static void RestoreWindowState(AddinConnect* addin)
{
    if (!addin->minimised)
        return;
    // Cleared first, so that one minimising is undone at most once.
    addin->minimised = FALSE;
    if (addin->application)
        PutAutoInt(addin->application, L"WindowState", addin->savedWindowState);
}

static void PlaceShowWindow(IDispatch* window)
{
    LONG width = (LONG)ReadAddinValue(640, "ppt_width");
    LONG height = (LONG)ReadAddinValue(480, "ppt_height");
    ShowWindowPoints p
        = ShowWindowFor(width, height, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    PutAutoFloat(window, L"Left", p.left);
    PutAutoFloat(window, L"Top", p.top);
    PutAutoFloat(window, L"Width", p.width);
    PutAutoFloat(window, L"Height", p.height);
}

// Tells Kelvo where the show window really lies, in pixels.
static void WriteShowWindow(IDispatch* window)
{
    static const wchar_t* const kProperties[] = { L"Left", L"Top", L"Width", L"Height" };
    static const char* const kValues[] = { "ppt_left", "ppt_top", "ppt_width", "ppt_height" };
    for (int i = 0; i < 4; ++i) {
        // The huge negative fallback marks a failed read, as a real position can be below 0. Left
        // -100 gives -133, stored as the DWORD 4294967163, which reads back as -133 when taken as
        // signed.
        double points = GetAutoDouble(window, kProperties[i], -1e30);
        if (points > -1e29)
            WriteAddinValue(kValues[i], (DWORD)PointsToPixels(points));
    }
}

void OnRecordClick(AddinConnect* addin)
{
    if (!addin->application)
        return;
    if (addin->appSink) {
        // Off until the show is about to start, so the end of another show meanwhile is not taken
        // for the end of this recording.
        addin->appSink->recording = 0;
        addin->appSink->addin = addin;
    }
    IDispatch* presentation;
    if (FAILED(GetAutoObject(addin->application, L"ActivePresentation", &presentation)))
        return;
    IDispatch* settings;
    HRESULT hr = GetAutoObject(presentation, L"SlideShowSettings", &settings);
    IDispatch_Release(presentation);
    if (FAILED(hr))
        return;

    const BOOL fullScreen = ReadAddinValue(0, "ppt_fullscreen") != 0;
    if (!fullScreen) {
        VARIANT state, asInt;
        VariantInit(&asInt);
        if (SUCCEEDED(GetAutoProperty(addin->application, L"WindowState", &state))
            && SUCCEEDED(VariantChangeType(&asInt, &state, 0, VT_I4))) {
            addin->savedWindowState = V_I4(&asInt);
            // The saved state counts only when the minimising worked; otherwise there is nothing
            // to restore.
            addin->minimised = SUCCEEDED(PutAutoInt(addin->application, L"WindowState", 2));
        }
        VariantClear(&state);
        VariantClear(&asInt);
    }

    // Reset before the start: a 1 left from an earlier recording would end the wait below at once.
    WriteAddinValue("ppt_run", 0);
    wchar_t program[MAX_PATH * 4];
    PROCESS_INFORMATION kelvo;
    if (!FindMainProgram(program, MAX_PATH * 4) || !StartMainProgram(program, L"-ppBeginRecord", &kelvo)) {
        // Nothing will record, so nothing would bring the window back.
        RestoreWindowState(addin);
        IDispatch_Release(settings);
        return;
    }
    CloseProcess(&kelvo);

    // Kelvo says it is ready by setting ppt_run; the show starts anyway
    // after about 100 s.
    for (int i = 0; i < 2000 && ReadAddinValue(0, "ppt_run") != 1; ++i)
        Sleep(50);

    // Set before Run, since the show's end could be reported before the rest of this function is
    // through.
    if (addin->appSink)
        addin->appSink->recording = 1;
    IDispatch* window;
    hr = CallAutoObject(settings, L"Run", NULL, &window);
    IDispatch_Release(settings);
    if (FAILED(hr)) {
        if (addin->appSink)
            addin->appSink->recording = 0;
        RestoreWindowState(addin);
        return;
    }
    if (!fullScreen) {
        PlaceShowWindow(window);
        WriteShowWindow(window);
    }
    IDispatch_Release(window);
    // Written last, so that whoever waits for it finds the values of a placed window already
    // stored.
    WriteAddinValue("ppt_record", 1);
}

void OnSlideShowEnd(AppEventSink* sink)
{
    if (sink->recording != 1)
        return;
    // Cleared at once, so a repeated end event does not start the program twice.
    sink->recording = 0;
    wchar_t program[MAX_PATH * 4];
    PROCESS_INFORMATION kelvo;
    if (FindMainProgram(program, MAX_PATH * 4) && StartMainProgram(program, L"-ppEndRecord", &kelvo)) {
        WaitForSingleObject(kelvo.hProcess, 200);
        CloseProcess(&kelvo);
    }
    Sleep(300);
    if (sink->addin)
        RestoreWindowState(sink->addin);
}

// Receives the callback's result: a later visible window replaces an earlier one, and null remains
// when there was none.
typedef struct LastWindow {
    HWND window;
} LastWindow;

// Only shown windows count: a program's thread also owns hidden helper
// windows (input method, clipboard, tray), which cannot be raised.
static BOOL CALLBACK RememberWindow(HWND window, LPARAM data)
{
    if (IsWindowVisible(window))
        ((LastWindow*)data)->window = window;
    return TRUE;
}

// The presses and releases that bring the options window up; moves, the wheel, double clicks and
// characters are dropped by IsInput without raising it.
static BOOL IsSwallowedInput(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
        return TRUE;
    default:
        return FALSE;
    }
}

static BOOL IsInput(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
        || (message >= WM_KEYFIRST && message <= WM_KEYLAST)
        || (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

// Handles one message while Kelvo's options are open. FALSE on WM_QUIT,
// which is put back for the program's own loop.
static BOOL HandleModalMessage(const MSG* msg, DWORD kelvoThread)
{
    if (msg->message == WM_QUIT) {
        PostQuitMessage((int)msg->wParam);
        return FALSE;
    }
    // Tested before IsInput, whose ranges contain these messages too and would drop them silently.
    if (IsSwallowedInput(msg->message)) {
        // The user touched the presentation program: Kelvo brings its
        // options window up.
        LastWindow last = { NULL };
        EnumThreadWindows(kelvoThread, RememberWindow, (LPARAM)&last);
        if (last.window)
            PostMessageW(last.window, WM_KV_ADDIN_RAISE, 0, 0);
        return TRUE;
    }
    if (IsInput(msg->message))
        return TRUE; // the program takes no input meanwhile
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

void OnConfigClick(AddinConnect* addin)
{
    wchar_t program[MAX_PATH * 4];
    PROCESS_INFORMATION kelvo;
    if (!FindMainProgram(program, MAX_PATH * 4) || !StartMainProgram(program, L"-ppAddinConfig", &kelvo))
        return;
    // Waits for the process or a message, so that the loop ends when Kelvo
    // does, also when no message comes.
    BOOL ended = FALSE, quit = FALSE;
    while (!ended && !quit) {
        DWORD r = MsgWaitForMultipleObjectsEx(1, &kelvo.hProcess, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // With one handle to wait for, WAIT_OBJECT_0 is the process and WAIT_OBJECT_0 + 1 means
        // messages are waiting.
        if (r != WAIT_OBJECT_0 + 1)
            break; // the process ended (or cannot be waited for)
        MSG msg;
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (!HandleModalMessage(&msg, kelvo.dwThreadId)) {
                quit = TRUE;
                break;
            }
            // Checked after each handled message too, so a steady stream of them cannot hide the
            // end of the process.
            if (WaitForSingleObject(kelvo.hProcess, 0) != WAIT_TIMEOUT) {
                ended = TRUE;
                break;
            }
        }
    }
    CloseProcess(&kelvo);
    // Not done when the program is quitting. record_sound is read afresh here: nonzero puts state
    // 2, zero or a missing value puts 0.
    if (!quit)
        SetControlState(addin, L"RecordSound", ReadAddinValue(0, "record_sound") ? 2 : 0);
}
