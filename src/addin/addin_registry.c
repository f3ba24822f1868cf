/*
 * Builds registry key paths in fixed buffers and creates, fills or deletes the keys they name; a
 * path that does not fit is refused, not cut short. Deleting goes down the tree recursively,
 * because a key with subkeys cannot be deleted directly. The profile values take another way: each
 * read or write opens the configuration key afresh and closes it, so nothing is cached and a
 * change made by another process is seen by the next read.
 */
#include "addin_registry.h"

#include <stdio.h>
#include <wchar.h>

void SetKeyDefault(HKEY root, const wchar_t* key, const wchar_t* value, const wchar_t* subkey)
{
    wchar_t path[512];
    int n = subkey ? _snwprintf(path, 512, L"%ls\\%ls", key, subkey) : _snwprintf(path, 512, L"%ls", key);
    // _snwprintf gives a negative number when the text does not fit, and exactly 512 when it fits
    // but leaves no room for the terminating zero.
    if (n < 0 || n >= 512)
        return;
    HKEY h;
    if (RegCreateKeyExW(root, path, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &h, NULL)
        != ERROR_SUCCESS)
        return;
    // The size counts bytes and includes the terminating zero: "abc" is stored as (3 + 1) * 2 = 8
    // bytes.
    if (value)
        RegSetValueExW(
            h, NULL, 0, REG_SZ, (const BYTE*)value, (DWORD)((wcslen(value) + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
}

static BOOL OfficeAddinKey(char* out, size_t size, const char* host, const char* progId)
{
    int n = snprintf(out, size, "Software\\Microsoft\\Office\\%s\\Addins\\%s", host, progId);
    // snprintf returns the length it needed, so a result of size or more means a truncated path,
    // which could name another key.
    return n > 0 && (size_t)n < size;
}

HRESULT RegisterOfficeAddin(const char* host, const char* progId, const char* name, DWORD loadBehavior)
{
    char path[512];
    if (!OfficeAddinKey(path, sizeof path, host, progId))
        return E_INVALIDARG;
    HKEY h;
    if (RegCreateKeyExA(
            HKEY_CURRENT_USER, path, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &h, NULL)
        != ERROR_SUCCESS)
        return E_ACCESSDENIED;
    DWORD commandLineSafe = 0;
    RegSetValueExA(h, "LoadBehavior", 0, REG_DWORD, (const BYTE*)&loadBehavior, sizeof loadBehavior);
    RegSetValueExA(h, "CommandLineSafe", 0, REG_DWORD, (const BYTE*)&commandLineSafe, sizeof commandLineSafe);
    if (name) {
        DWORD size = (DWORD)strlen(name) + 1;
        RegSetValueExA(h, "FriendlyName", 0, REG_SZ, (const BYTE*)name, size);
        RegSetValueExA(h, "Description", 0, REG_SZ, (const BYTE*)name, size);
    }
    RegCloseKey(h);
    return S_OK;
}

HRESULT UnregisterOfficeAddin(const char* host, const char* progId)
{
    char path[512];
    if (!OfficeAddinKey(path, sizeof path, host, progId))
        return E_INVALIDARG;
    return HRESULT_FROM_WIN32(DeleteKeyTree(HKEY_CURRENT_USER, path));
}

LONG DeleteKeyTree(HKEY parent, const char* name)
{
    HKEY h;
    LONG rc = RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &h);
    if (rc != ERROR_SUCCESS)
        return rc;
    for (;;) {
        char sub[257];
        DWORD len = sizeof sub;
        // Index 0 each time: deleting a subkey moves the next one to the front, and a rising index
        // would skip keys.
        if (RegEnumKeyExA(h, 0, sub, &len, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        rc = DeleteKeyTree(h, sub);
        // A subkey that stays would be found at index 0 again and the loop would not end, so the
        // first error stops it.
        if (rc != ERROR_SUCCESS) {
            RegCloseKey(h);
            return rc;
        }
    }
    RegCloseKey(h);
    return RegDeleteKeyA(parent, name);
}

// Opens (creating on the way) HKEY_CURRENT_USER "software\MORVANE\Kelvaro\config".
static HKEY OpenConfigKey(void)
{
    const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
    HKEY software, company, product, config = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, access, &software) != ERROR_SUCCESS)
        return NULL;
    LONG rc = RegCreateKeyExA(software, "MORVANE", 0, NULL, 0, access, NULL, &company, NULL);
    // The subkey's handle stays valid without its parent's, so the parent is closed as soon as the
    // step is done.
    RegCloseKey(software);
    if (rc != ERROR_SUCCESS)
        return NULL;
    rc = RegCreateKeyExA(company, "Kelvaro", 0, NULL, 0, access, NULL, &product, NULL);
    RegCloseKey(company);
    if (rc != ERROR_SUCCESS)
        return NULL;
    if (RegCreateKeyExA(product, "config", 0, NULL, 0, access, NULL, &config, NULL) != ERROR_SUCCESS)
        config = NULL;
    RegCloseKey(product);
    return config;
}

DWORD ReadAddinValue(DWORD fallback, const char* name)
{
    HKEY h = OpenConfigKey();
    if (!h)
        return fallback;
    DWORD value = 0, size = sizeof value;
    LONG rc = RegQueryValueExA(h, name, NULL, NULL, (BYTE*)&value, &size);
    RegCloseKey(h);
    // A value of another size counts as unreadable; the type is not checked.
    return rc == ERROR_SUCCESS && size == sizeof value ? value : fallback;
}

BOOL WriteAddinValue(const char* name, DWORD value)
{
    HKEY h = OpenConfigKey();
    if (!h)
        return FALSE;
    LONG rc = RegSetValueExA(h, name, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}
