// The add-in's registry work: its COM registration and the presentation
// program's add-in key, and the profile values it shares with Kelvo under
// HKEY_CURRENT_USER "software\MORVANE\Kelvaro\config" (REG_DWORDs).
#pragma once

#include "addin_com.h"

// Creates or opens root\key (plus "\" + subkey when given) and, when value is
// given, stores it as the key's default string. A key that cannot be created
// is skipped. Wide strings, so that any module path can be stored.
void SetKeyDefault(HKEY root, const wchar_t* key, const wchar_t* value, const wchar_t* subkey);

// Writes HKEY_CURRENT_USER "Software\Microsoft\Office\<host>\Addins\<progId>"
// with LoadBehavior, CommandLineSafe 0 and, when name is given, FriendlyName
// and Description. E_ACCESSDENIED when the key cannot be created.
HRESULT RegisterOfficeAddin(const char* host, const char* progId, const char* name, DWORD loadBehavior);
HRESULT UnregisterOfficeAddin(const char* host, const char* progId);

// Deletes parent\name with every key below it. ERROR_SUCCESS or the first
// error met.
LONG DeleteKeyTree(HKEY parent, const char* name);

// The profile value as a 32-bit number, or fallback when it cannot be read.
DWORD ReadAddinValue(DWORD fallback, const char* name);
// True when the REG_DWORD was written.
BOOL WriteAddinValue(const char* name, DWORD value);
