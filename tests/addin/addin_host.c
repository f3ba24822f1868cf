// The add-in's test host: loads KVAddin.dll from its own folder (where the
// fake Kelvo.exe lies too) and runs every check against it, playing the
// presentation program's part with a mock object model.
#include "host_support.h"

// Running totals over all cases, raised by CHECK; they are never reset between cases.
int g_passed;
int g_failed;
const char* g_case = "";

static BOOL LoadAddinLibrary(void)
{
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, self, MAX_PATH);
    // A path that does not fit is cut and reported as MAX_PATH, so that value counts as a failure
    // too.
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    // Cutting behind the last backslash keeps the separator: C:\t\host.exe becomes C:\t\. The
    // helpers append file names straight to this folder.
    wchar_t* name = wcsrchr(self, L'\\') + 1;
    *name = 0;
    wcscpy(g_lib.folder, self);
    _snwprintf(g_lib.path, MAX_PATH, L"%lsKVAddin.dll", g_lib.folder);
    g_lib.module = LoadLibraryW(g_lib.path);
    if (!g_lib.module)
        return FALSE;
    g_lib.getClassObject = (GetClassObjectFn)(void*)GetProcAddress(g_lib.module, "DllGetClassObject");
    g_lib.canUnloadNow = (PlainExportFn)(void*)GetProcAddress(g_lib.module, "DllCanUnloadNow");
    g_lib.registerServer = (PlainExportFn)(void*)GetProcAddress(g_lib.module, "DllRegisterServer");
    g_lib.unregisterServer = (PlainExportFn)(void*)GetProcAddress(g_lib.module, "DllUnregisterServer");
    return g_lib.getClassObject && g_lib.canUnloadNow && g_lib.registerServer && g_lib.unregisterServer;
}

int main(void)
{
    // Unbuffered, so that what was printed is not lost if the add-in brings the process down.
    setvbuf(stdout, NULL, _IONBF, 0);
    if (!LoadAddinLibrary()) {
        printf("KVAddin.dll or one of its exports could not be loaded beside the host\n");
        // The exit code is 2 when nothing could be run, 1 when a check failed and 0 when all
        // passed.
        return 2;
    }
    // TestRegistration creates the add-in through CoCreateInstance, which needs COM initialised on
    // this thread.
    CoInitialize(NULL);

    // The cases run in this order in one process and share the registry, the loaded library and
    // the folder, so each sets up what it relies on.
    static const struct {
        const char* name;
        void (*run)(void);
    } kCases[] = {
        { "Registration", TestRegistration },
        { "ClassFactory", TestClassFactory },
        { "CommandBar", TestCommandBar },
        { "MissingMainProgram", TestMissingMainProgram },
        { "ConnectionWithoutEvents", TestConnectionWithoutEvents },
        { "EventSinks", TestEventSinks },
        { "RecordClick", TestRecordClick },
        { "RecordClickFailures", TestRecordClickFailures },
        { "MainProgramChoice", TestMainProgramChoice },
        { "ConfigClick", TestConfigClick },
    };
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        g_case = kCases[i].name;
        // The total is cumulative, so a case is judged by whether it grew.
        int failedBefore = g_failed;
        DWORD start = GetTickCount();
        kCases[i].run();
        printf("%s %s (%lu ms)\n", g_failed == failedBefore ? "ok  " : "FAIL", g_case,
            (unsigned long)(GetTickCount() - start));
    }

    CoUninitialize();
    printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed ? 1 : 0;
}
