/*
 * Gives the tests their common tools: registry access, the log written by the fake Kelvo, and the
 * making, connecting and closing of the add-in. Paths and exports come from g_lib, which the host
 * has to fill first, and ConnectAddin also needs the mock world to exist. A test typically resets
 * the profile, connects, fires a mock control, waits for a log line and disconnects.
 */
#include "host_support.h"

#include <stdlib.h>
#include <string.h>

AddinLibrary g_lib;

#define CONFIG_KEY "software\\MORVANE\\Kelvaro\\config"

BOOL ReadRegString(HKEY root, const char* key, const char* value, char* out, DWORD size)
{
    DWORD type = 0;
    // Emptied first, since callers print the text even when the read fails.
    out[0] = 0;
    // The flag refuses values of other types, and RegGetValueA makes sure that the string is
    // terminated.
    LONG rc = RegGetValueA(root, key, value, RRF_RT_REG_SZ, &type, out, &size);
    return rc == ERROR_SUCCESS;
}

BOOL ReadRegDword(HKEY root, const char* key, const char* value, DWORD* out)
{
    DWORD size = sizeof *out;
    return RegGetValueA(root, key, value, RRF_RT_REG_DWORD, NULL, out, &size) == ERROR_SUCCESS;
}

BOOL RegKeyExists(HKEY root, const char* key)
{
    HKEY h;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return FALSE;
    RegCloseKey(h);
    return TRUE;
}

void SetProfileValue(const char* name, DWORD value)
{
    HKEY h;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, CONFIG_KEY, 0, NULL, 0, KEY_SET_VALUE, NULL, &h, NULL)
        == ERROR_SUCCESS) {
        RegSetValueExA(h, name, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
        RegCloseKey(h);
    }
}

void DeleteProfileValue(const char* name)
{
    HKEY h;
    // Opens the key without creating it; a missing key or value means that there is nothing to
    // delete.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, CONFIG_KEY, 0, KEY_SET_VALUE, &h) == ERROR_SUCCESS) {
        RegDeleteValueA(h, name);
        RegCloseKey(h);
    }
}

BOOL GetProfileValue(const char* name, DWORD* out)
{
    return ReadRegDword(HKEY_CURRENT_USER, CONFIG_KEY, name, out);
}

void ResetProfile(void)
{
    // Deleting rather than zeroing makes each value absent. A new value that a test sets belongs
    // in this list, or it carries over into later cases.
    static const char* const kNames[] = { "ppt_run", "ppt_record", "ppt_fullscreen", "ppt_left", "ppt_top",
        "ppt_width", "ppt_height", "record_sound", "fake_ready" };
    for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
        DeleteProfileValue(kNames[i]);
}

static void KelvoLogPath(wchar_t* out)
{
    _snwprintf(out, MAX_PATH + 32, L"%lskelvo_calls.txt", g_lib.folder);
}

void ClearKelvoLog(void)
{
    wchar_t path[MAX_PATH + 32];
    KelvoLogPath(path);
    DeleteFileW(path);
}

// A missing log reads as empty text, and one longer than the buffer is cut at its end.
void ReadKelvoLog(char* out, size_t size)
{
    wchar_t path[MAX_PATH + 32];
    KelvoLogPath(path);
    out[0] = 0;
    FILE* f = _wfopen(path, L"rb");
    if (!f)
        return;
    size_t n = fread(out, 1, size - 1, f);
    out[n] = 0;
    fclose(f);
}

// Accepts whole lines alone. Looking for b in "ab\nb\n", the hit at 1 follows an a and is passed
// over, while the one at 3 stands between two newlines. A line still lacking its newline does not
// count yet.
static BOOL HasLine(const char* text, const char* line)
{
    size_t len = strlen(line);
    for (const char* p = text; (p = strstr(p, line)) != NULL; ++p) {
        if ((p == text || p[-1] == '\n') && p[len] == '\n')
            return TRUE;
    }
    return FALSE;
}

BOOL WaitForKelvoLine(const char* line)
{
    static char text[16384];
    // 1500 tries with 20 ms between them wait for about 30 seconds.
    for (int i = 0; i < 1500; ++i) {
        ReadKelvoLog(text, sizeof text);
        if (HasLine(text, line))
            return TRUE;
        Sleep(20);
    }
    printf("  the fake Kelvo's log:\n%s\n", text);
    return FALSE;
}

// Builds the line that the fake Kelvo logs for a correct start, with path and switch each in
// quotes: Kelvo.exe|"C:\t\Kelvo.exe" "-ppBeginRecord".
void KelvoCallLine(char* out, size_t size, const wchar_t* name, const char* option)
{
    char folder[MAX_PATH * 3], file[MAX_PATH];
    WideCharToMultiByte(CP_UTF8, 0, g_lib.folder, -1, folder, sizeof folder, NULL, NULL);
    WideCharToMultiByte(CP_UTF8, 0, name, -1, file, sizeof file, NULL, NULL);
    snprintf(out, size, "%s|\"%s%s\" \"%s\"", file, folder, file, option);
}

BOOL RenameBeside(const wchar_t* from, const wchar_t* to)
{
    wchar_t a[MAX_PATH * 2], b[MAX_PATH * 2];
    _snwprintf(a, MAX_PATH * 2, L"%ls%ls", g_lib.folder, from);
    _snwprintf(b, MAX_PATH * 2, L"%ls%ls", g_lib.folder, to);
    // A file that a program just started or ended from still has its image
    // open for a moment under Wine, which refuses the move meanwhile: try
    // again for up to 20 s before giving up.
    for (int i = 0; i < 200; ++i) {
        if (MoveFileW(a, b))
            return TRUE;
        // Read at once, before another call can replace it. Errors other than these two, such as a
        // missing file, will not pass with time and end the attempt.
        DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)
            return FALSE;
        Sleep(100);
    }
    return FALSE;
}

// The caller owns the one reference returned. The object outlives the factory, which is released
// here, and a failed creation returns null.
IDTExtensibility2* NewAddin(void)
{
    IClassFactory* factory = NULL;
    if (FAILED(g_lib.getClassObject(&CLSID_KelvaroAddin, &IID_IClassFactory, (void**)&factory)))
        return NULL;
    IDTExtensibility2* addin = NULL;
    IClassFactory_CreateInstance(factory, NULL, &IID_IDTExtensibility2, (void**)&addin);
    IClassFactory_Release(factory);
    return addin;
}

IDTExtensibility2* ConnectAddin(int connectMode)
{
    IDTExtensibility2* addin = NewAddin();
    if (!addin)
        return NULL;
    addin->lpVtbl->OnConnection(addin, (IDispatch*)g_world.app, connectMode, NULL, NULL);
    // In the other modes the program is already running, so no end of start-up is reported.
    if (connectMode == KV_CONNECT_AT_STARTUP)
        addin->lpVtbl->OnStartupComplete(addin, NULL);
    return addin;
}

// Follows the order in which a closing program takes leave and releases last, since that may
// destroy the object. Null is accepted, so a failed ConnectAddin can be passed on.
void DisconnectAddin(IDTExtensibility2* addin)
{
    if (!addin)
        return;
    addin->lpVtbl->OnBeginShutdown(addin, NULL);
    addin->lpVtbl->OnDisconnection(addin, KV_REMOVE_HOST_SHUTDOWN, NULL);
    addin->lpVtbl->Release(addin);
}

// Returns the first control with this caption, without adding a reference, or null if there is no
// bar or no match.
Mock* FindMockControl(const wchar_t* caption)
{
    Mock* bar = MockFindBar(L"Kelvaro");
    if (!bar)
        return NULL;
    for (int i = 0; i < bar->child->itemCount; ++i) {
        const VARIANT* v = MockProp(bar->child->items[i], L"Caption");
        // The type is tested first, because a caption that is not a string has no text to compare.
        if (V_VT(v) == VT_BSTR && wcscmp(V_BSTR(v), caption) == 0)
            return bar->child->items[i];
    }
    return NULL;
}
