// Registration, the class factory and the unload check.
#include "host_support.h"

#define CLSID_KEY "CLSID\\" KV_ADDIN_CLSID_TEXT
#define ADDINS_KEY "Software\\Microsoft\\Office\\PowerPoint\\Addins\\Kelvaro.Addin"

// Reads back what DllRegisterServer wrote. It changes nothing, so TestRegistration can call it
// after both registrations.
static void CheckRegistered(void)
{
    // Three bytes for each wide character leave room for a multi-byte code page.
    char module[MAX_PATH * 3];
    // Converted to the ANSI code page because the registry is read through the ANSI functions, and
    // the two strings must match byte for byte.
    WideCharToMultiByte(CP_ACP, 0, g_lib.path, -1, module, sizeof module, NULL, NULL);
    // A null value name stands for the key's default value. The table is not static because one
    // expected string is the local module path.
    const struct {
        HKEY root;
        const char* key;
        const char* value;
        const char* expected;
    } strings[] = {
        { HKEY_CLASSES_ROOT, CLSID_KEY, NULL, "Kelvaro Addin" },
        { HKEY_CLASSES_ROOT, CLSID_KEY "\\InprocServer32", NULL, module },
        { HKEY_CLASSES_ROOT, CLSID_KEY "\\ProgID", NULL, "Kelvaro.Addin" },
        { HKEY_CLASSES_ROOT, "Kelvaro.Addin", NULL, "Kelvaro Addin" },
        { HKEY_CLASSES_ROOT, "Kelvaro.Addin\\CLSID", NULL, "{8CEEEAC0-FE86-11d2-B7C9-E450FCA0B163}" },
        { HKEY_CURRENT_USER, ADDINS_KEY, "FriendlyName", "Kelvaro Addin" },
        { HKEY_CURRENT_USER, ADDINS_KEY, "Description", "Kelvaro Addin" },
    };
    for (size_t i = 0; i < sizeof strings / sizeof strings[0]; ++i) {
        char got[1024];
        BOOL read = ReadRegString(strings[i].root, strings[i].key, strings[i].value, got, sizeof got);
        CHECK(read && strcmp(got, strings[i].expected) == 0, "%s [%s]: \"%s\", expected \"%s\"",
            strings[i].key, strings[i].value ? strings[i].value : "default", got, strings[i].expected);
    }
    // Both start with a value other than the expected one, so a number that was never read cannot
    // look right in the failure line.
    DWORD loadBehavior = 0, commandLineSafe = 1;
    CHECK(ReadRegDword(HKEY_CURRENT_USER, ADDINS_KEY, "LoadBehavior", &loadBehavior) && loadBehavior == 3,
        "LoadBehavior %lu", (unsigned long)loadBehavior);
    CHECK(ReadRegDword(HKEY_CURRENT_USER, ADDINS_KEY, "CommandLineSafe", &commandLineSafe)
            && commandLineSafe == 0,
        "CommandLineSafe %lu", (unsigned long)commandLineSafe);
    char threading[64];
    // The read has to fail. Without a threading model COM creates the object in the process's main
    // single-threaded apartment, so writing one would change the threads it is called on.
    CHECK(!ReadRegString(
              HKEY_CLASSES_ROOT, CLSID_KEY "\\InprocServer32", "ThreadingModel", threading, sizeof threading),
        "a threading model was written: %s", threading);
}

// Goes through a whole life: register, create through COM, register again, add foreign subkeys,
// unregister, and unregister once more with nothing there. Each step relies on the one before.
void TestRegistration(void)
{
    CHECK(g_lib.registerServer() == S_OK, "DllRegisterServer");
    CheckRegistered();

    // The system finds the add-in through what was written.
    IDTExtensibility2* created = NULL;
    // Unlike NewAddin, which calls the library's export directly, this makes COM look up the class
    // and the module path in the registry.
    HRESULT hr = CoCreateInstance(
        &CLSID_KelvaroAddin, NULL, CLSCTX_INPROC_SERVER, &IID_IDTExtensibility2, (void**)&created);
    CHECK(hr == S_OK && created, "CoCreateInstance: 0x%08lx", (unsigned long)hr);
    if (created)
        created->lpVtbl->Release(created);

    // Registering twice leaves the same keys.
    CHECK(g_lib.registerServer() == S_OK, "DllRegisterServer again");
    CheckRegistered();

    // Keys other software put below ours go too.
    HKEY extra;
    // Creates both levels at once. A plain RegDeleteKey refuses a key that has subkeys, so
    // unregistering has to work its way down through them.
    CHECK(
        RegCreateKeyA(HKEY_CURRENT_USER, ADDINS_KEY "\\Extra\\Deeper", &extra) == ERROR_SUCCESS, "extra key");
    RegCloseKey(extra);
    CHECK(RegCreateKeyA(HKEY_CLASSES_ROOT, "Kelvaro.Addin\\Extra", &extra) == ERROR_SUCCESS, "extra key");
    RegCloseKey(extra);

    CHECK(g_lib.unregisterServer() == S_OK, "DllUnregisterServer");
    const char* gone[] = { CLSID_KEY, "Kelvaro.Addin" };
    for (size_t i = 0; i < 2; ++i)
        CHECK(!RegKeyExists(HKEY_CLASSES_ROOT, gone[i]), "HKCR %s is still there", gone[i]);
    CHECK(!RegKeyExists(HKEY_CURRENT_USER, ADDINS_KEY), "the Addins key is still there");
    // This key is shared with other add-ins, so the removal must stop at our own.
    CHECK(RegKeyExists(HKEY_CURRENT_USER, "Software\\Microsoft\\Office\\PowerPoint\\Addins"),
        "the key above ours went too");
    // Having nothing to remove counts as success, so unregistering can be repeated.
    CHECK(g_lib.unregisterServer() == S_OK, "DllUnregisterServer with nothing registered");
}

// Tests the exported entry point first, then the factory's refusals, and last what does and does
// not hold the library in memory.
void TestClassFactory(void)
{
    // An arbitrary class ID that the library does not serve.
    static const CLSID kOther = { 0x12345678, 0x1234, 0x1234, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    const struct {
        const CLSID* clsid;
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        { &kOther, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE },
        { &CLSID_KelvaroAddin, &IID_IDispatch, E_NOINTERFACE },
        { &CLSID_KelvaroAddin, &IID_IUnknown, S_OK },
        { &CLSID_KelvaroAddin, &IID_IClassFactory, S_OK },
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // Starts as a non-null dummy, so the check below can tell whether a refused call really
        // cleared the pointer.
        IUnknown* out = (IUnknown*)(INT_PTR)1;
        HRESULT hr = g_lib.getClassObject(cases[i].clsid, cases[i].iid, (void**)&out);
        CHECK(hr == cases[i].expected, "case %u: 0x%08lx", (unsigned)i, (unsigned long)hr);
        // Works both ways: success must give a pointer and failure must give null. For kOther the
        // dummy 1 has to become null.
        CHECK((hr == S_OK) == (out != NULL), "case %u: out pointer %p", (unsigned)i, (void*)out);
        // Guarded by the result, since the dummy must never be released.
        if (hr == S_OK)
            IUnknown_Release(out);
    }
    CHECK(
        g_lib.getClassObject(&CLSID_KelvaroAddin, &IID_IClassFactory, NULL) == E_POINTER, "null out pointer");

    IClassFactory* factory = NULL;
    // The result is not checked here because the last row of the table made the same call.
    g_lib.getClassObject(&CLSID_KelvaroAddin, &IID_IClassFactory, (void**)&factory);
    if (!factory)
        return;
    // A live factory does not keep the library loaded.
    CHECK(g_lib.canUnloadNow() == S_OK, "with a factory alive");

    // Set to the dummy again, so that the aggregation check can see it cleared.
    IUnknown* object = (IUnknown*)(INT_PTR)1;
    // The factory merely serves as some non-null outer object; any such request has to be refused.
    CHECK(IClassFactory_CreateInstance(factory, (IUnknown*)factory, &IID_IUnknown, (void**)&object)
            == CLASS_E_NOAGGREGATION,
        "aggregation");
    CHECK(object == NULL, "out pointer after aggregation");
    // The class itself is right, but the add-in object does not offer the factory's interface.
    CHECK(IClassFactory_CreateInstance(factory, NULL, &IID_IClassFactory, (void**)&object) == E_NOINTERFACE,
        "unknown interface");
    // The object made for the failed request must be gone again, or the library could never be
    // unloaded.
    CHECK(g_lib.canUnloadNow() == S_OK, "a refused object is not counted");

    CHECK(IClassFactory_CreateInstance(factory, NULL, &IID_IDTExtensibility2, (void**)&object) == S_OK,
        "create");
    // S_FALSE tells COM to keep the library. From here on, each step that holds it is followed by
    // one that lets go, and the answer must change back.
    CHECK(g_lib.canUnloadNow() == S_FALSE, "with an object alive");
    if (object)
        IUnknown_Release(object);
    CHECK(g_lib.canUnloadNow() == S_OK, "after the object's release");

    // A lock holds the library without any object, and one unlock balances one lock.
    IClassFactory_LockServer(factory, TRUE);
    CHECK(g_lib.canUnloadNow() == S_FALSE, "locked");
    IClassFactory_LockServer(factory, FALSE);
    CHECK(g_lib.canUnloadNow() == S_OK, "unlocked");
    IClassFactory_Release(factory);
}
