// The library's entry point and its four exports: the class factory, the
// unload check, and registration.
#include "addin_com.h"
#include "addin_factory.h"
#include "addin_registry.h"

HINSTANCE g_addinInstance;
LONG g_addinObjects;
LONG g_addinLocks;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        g_addinInstance = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* out)
{
    if (!out)
        return E_POINTER;
    *out = NULL;
    if (memcmp(clsid, &CLSID_KelvaroAddin, sizeof(CLSID)) != 0)
        return CLASS_E_CLASSNOTAVAILABLE;
    IClassFactory* factory = NewAddinFactory();
    if (!factory)
        return E_OUTOFMEMORY;
    // The factory's own QueryInterface takes the first reference; when it
    // refuses, the factory (still at 0) is freed.
    HRESULT hr = IClassFactory_QueryInterface(factory, riid, out);
    if (FAILED(hr)) {
        FreeAddinFactory(factory);
        *out = NULL;
    }
    return hr;
}

STDAPI DllCanUnloadNow(void)
{
    return g_addinObjects == 0 && g_addinLocks == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer(void)
{
    wchar_t module[512];
    DWORD n = GetModuleFileNameW(g_addinInstance, module, 512);
    // A truncated name would register a library that does not exist.
    if (n == 0 || n >= 512)
        return E_FAIL;
    const wchar_t* clsidKey = L"CLSID\\" KV_ADDIN_CLSID_TEXT;
    SetKeyDefault(HKEY_CLASSES_ROOT, clsidKey, L"" KV_ADDIN_NAME, NULL);
    SetKeyDefault(HKEY_CLASSES_ROOT, clsidKey, module, L"InprocServer32");
    SetKeyDefault(HKEY_CLASSES_ROOT, clsidKey, L"" KV_ADDIN_PROGID, L"ProgID");
    SetKeyDefault(HKEY_CLASSES_ROOT, L"" KV_ADDIN_PROGID, L"" KV_ADDIN_NAME, NULL);
    SetKeyDefault(HKEY_CLASSES_ROOT, L"" KV_ADDIN_PROGID, L"" KV_ADDIN_CLSID_TEXT, L"CLSID");
    RegisterOfficeAddin("PowerPoint", KV_ADDIN_PROGID, KV_ADDIN_NAME, 3);
    return S_OK;
}

STDAPI DllUnregisterServer(void)
{
    DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID\\" KV_ADDIN_CLSID_TEXT);
    DeleteKeyTree(HKEY_CLASSES_ROOT, KV_ADDIN_PROGID);
    UnregisterOfficeAddin("PowerPoint", KV_ADDIN_PROGID);
    return S_OK;
}
