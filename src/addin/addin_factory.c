/*
 * Implements the class factory through which the host obtains add-in objects. CreateInstance makes
 * an object, lets its QueryInterface take the first reference and then counts it in
 * g_addinObjects; the object's last Release takes it off again. LockServer keeps a separate count.
 */
#include "addin_factory.h"

#include "addin_connect.h"

typedef struct AddinFactory {
    const IClassFactoryVtbl* lpVtbl;
    LONG refs;
} AddinFactory;

static HRESULT STDMETHODCALLTYPE Factory_QueryInterface(IClassFactory* self, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(riid, &IID_IUnknown) || IsEqualIID(riid, &IID_IClassFactory)) {
        *out = self;
        IClassFactory_AddRef(self);
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE Factory_AddRef(IClassFactory* self)
{
    return (ULONG)++((AddinFactory*)self)->refs;
}

static ULONG STDMETHODCALLTYPE Factory_Release(IClassFactory* self)
{
    AddinFactory* f = (AddinFactory*)self;
    LONG refs = --f->refs;
    if (refs == 0)
        HeapFree(GetProcessHeap(), 0, f);
    return (ULONG)refs;
}

static HRESULT STDMETHODCALLTYPE Factory_CreateInstance(
    IClassFactory* self, IUnknown* outer, REFIID riid, void** out)
{
    (void)self;
    if (!out)
        return E_POINTER;
    *out = NULL;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    IDTExtensibility2* addin = NewAddinConnect();
    if (!addin)
        return E_OUTOFMEMORY;
    HRESULT hr = addin->lpVtbl->QueryInterface(addin, riid, out);
    /* The object still has count 0 here, so it is freed directly: Release would take it to -1 and
       never free it. It was not yet counted either. */
    if (FAILED(hr)) {
        FreeAddinConnect(addin);
        return hr;
    }
    ++g_addinObjects;
    return hr;
}

static HRESULT STDMETHODCALLTYPE Factory_LockServer(IClassFactory* self, BOOL lock)
{
    (void)self;
    /* An unlock without a matching lock leaves the count at 0. */
    if (lock)
        ++g_addinLocks;
    else if (g_addinLocks > 0)
        --g_addinLocks;
    return S_OK;
}

static const IClassFactoryVtbl kFactoryVtbl = {
    Factory_QueryInterface,
    Factory_AddRef,
    Factory_Release,
    Factory_CreateInstance,
    Factory_LockServer,
};

IClassFactory* NewAddinFactory(void)
{
    /* The count starts at 0, so the caller must take a reference or use FreeAddinFactory. */
    AddinFactory* f = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *f);
    if (!f)
        return NULL;
    f->lpVtbl = &kFactoryVtbl;
    return (IClassFactory*)f;
}

void FreeAddinFactory(IClassFactory* factory)
{
    HeapFree(GetProcessHeap(), 0, factory);
}
