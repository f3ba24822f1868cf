// What the host's test files share: the loaded add-in library and its
// exports, registry and profile helpers, the fake Kelvo's call log, and an
// add-in object connected to the mock object model.
#pragma once

#include "addin_com.h"
#include "host_check.h"
#include "mock_object_model.h"

typedef HRESULT(STDAPICALLTYPE* GetClassObjectFn)(REFCLSID, REFIID, void**);
typedef HRESULT(STDAPICALLTYPE* PlainExportFn)(void);

typedef struct AddinLibrary {
    HMODULE module;
    wchar_t path[MAX_PATH]; // the library's full name
    wchar_t folder[MAX_PATH]; // its folder, with the trailing backslash
    GetClassObjectFn getClassObject;
    PlainExportFn canUnloadNow;
    PlainExportFn registerServer;
    PlainExportFn unregisterServer;
} AddinLibrary;

extern AddinLibrary g_lib;

// Registry: TRUE when the value was read.
BOOL ReadRegString(HKEY root, const char* key, const char* value, char* out, DWORD size);
BOOL ReadRegDword(HKEY root, const char* key, const char* value, DWORD* out);
BOOL RegKeyExists(HKEY root, const char* key);

// Kelvo's profile values (HKCU software\MORVANE\Kelvaro\config).
void SetProfileValue(const char* name, DWORD value);
void DeleteProfileValue(const char* name);
BOOL GetProfileValue(const char* name, DWORD* out);
// Removes the values a record or configuration click reads and writes.
void ResetProfile(void);

// The fake Kelvo's call log.
void ClearKelvoLog(void);
// The log's text ("" when there is none) into out.
void ReadKelvoLog(char* out, size_t size);
// Waits (up to 30 s) until the log holds the line; TRUE when it does.
BOOL WaitForKelvoLine(const char* line);
// "<name>|"<folder><name>" "<option>"": the line the fake writes for a start
// with that option.
void KelvoCallLine(char* out, size_t size, const wchar_t* name, const char* option);

// Renames a file of the library's folder (TRUE when it worked).
BOOL RenameBeside(const wchar_t* from, const wchar_t* to);

// A new add-in object from the library's class factory (null on failure).
IDTExtensibility2* NewAddin(void);
// A new add-in connected to the mock application with that connect mode,
// its start-up completed.
IDTExtensibility2* ConnectAddin(int connectMode);
// Shuts it down as the host program does and releases it.
void DisconnectAddin(IDTExtensibility2* addin);

// The control of the "Kelvaro" bar captioned so, or null.
Mock* FindMockControl(const wchar_t* caption);

// The test files' entry points.
void TestRegistration(void);
void TestClassFactory(void);
void TestCommandBar(void);
void TestMissingMainProgram(void);
void TestConnectionWithoutEvents(void);
void TestEventSinks(void);
void TestRecordClick(void);
void TestRecordClickFailures(void);
void TestMainProgramChoice(void);
void TestConfigClick(void);
