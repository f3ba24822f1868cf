// Stands in for Kelvo beside the add-in: appends "<its file name>|<its
// command line>" to kelvo_calls.txt in its folder and plays Kelvo's side of
// the slide-show switches. -ppBeginRecord: sets ppt_run to 1. -ppAddinConfig:
// opens a window, sets record_sound to 1 and the test's fake_ready to 1, and
// ends when the window gets WM_KV_ADDIN_RAISE (logging "raised") or after 30
// seconds.
#include "addin_com.h"

#include <shellapi.h>
#include <stdio.h>

// The program's own folder with its trailing backslash; main fills it before anything is logged.
static wchar_t s_folder[MAX_PATH];

static void AppendLog(const wchar_t* line)
{
    wchar_t path[MAX_PATH + 32];
    _snwprintf(path, MAX_PATH + 32, L"%lskelvo_calls.txt", s_folder);
    // Binary mode keeps the line end a single newline, which the host expects directly after the
    // text. The file is opened and closed for each line, so the host can read it meanwhile.
    FILE* f = _wfopen(path, L"ab");
    if (!f)
        return;
    char utf8[4096];
    WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8, sizeof utf8, NULL, NULL);
    fprintf(f, "%s\n", utf8);
    fclose(f);
}

// Writes to the key that the host's profile helpers read; the two paths must stay the same.
static void SetConfigValue(const char* name, DWORD value)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "software\\MORVANE\\Kelvaro\\config", 0, NULL, 0, KEY_SET_VALUE,
            NULL, &key, NULL)
        != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
    RegCloseKey(key);
}

// Both ways out log a line and post the quit message that ends the loop in RunOptions, so the log
// tells which of them happened.
static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_KV_ADDIN_RAISE) {
        AppendLog(L"raised");
        PostQuitMessage(0);
        return 0;
    }
    if (message == WM_TIMER) {
        AppendLog(L"not raised");
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

static int RunOptions(void)
{
    WNDCLASSW cls;
    ZeroMemory(&cls, sizeof cls);
    cls.lpfnWndProc = WindowProc;
    cls.hInstance = GetModuleHandleW(NULL);
    cls.lpszClassName = L"FakeKelvoOptions";
    RegisterClassW(&cls);
    HWND window = CreateWindowW(
        cls.lpszClassName, L"Options", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL, NULL, cls.hInstance, NULL);
    if (!window) {
        AppendLog(L"no window");
        return 1;
    }
    // Shown without being activated, so it does not take the focus from the host.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    // Ends the program by itself after 30 seconds if the add-in never raises the window.
    SetTimer(window, 1, 30000, NULL);
    SetConfigValue("record_sound", 1);
    // Written last: once the host sees it, the window exists and record_sound is already set.
    SetConfigValue("fake_ready", 1);
    MSG msg;
    // GetMessageW returns 0 for the quit message and -1 for an error; both end the loop.
    while (GetMessageW(&msg, NULL, 0, 0) > 0)
        DispatchMessageW(&msg);
    DestroyWindow(window);
    return 0;
}

int main(void)
{
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return 2;
    wchar_t* name = wcsrchr(self, L'\\') + 1;
    wcsncpy(s_folder, self, (size_t)(name - self));
    // wcsncpy adds no terminator when it copies just this many characters. For C:\t\Kelvo.exe it
    // copies five and leaves C:\t\.
    s_folder[name - self] = 0;

    wchar_t line[4096];
    // The name comes from the running file, so a copy under another name can be told apart in the
    // log.
    _snwprintf(line, 4096, L"%ls|%ls", name, GetCommandLineW());
    // _snwprintf leaves a text that fills the buffer without a terminator.
    line[4095] = 0;
    // Logged before the switch is acted on, so the host sees the start while the options window is
    // still open.
    AppendLog(line);

    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    int rc = 0;
    // Quotes around the switch are already removed here. Any other switch or number of arguments
    // is logged and otherwise ignored.
    if (argc == 2 && wcscmp(argv[1], L"-ppBeginRecord") == 0)
        SetConfigValue("ppt_run", 1);
    else if (argc == 2 && wcscmp(argv[1], L"-ppAddinConfig") == 0)
        rc = RunOptions();
    LocalFree(argv);
    return rc;
}
