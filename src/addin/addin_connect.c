/*
 * Implements the COM object a host loads as an add-in: it holds the host's application object,
 * hears its events and puts two buttons on a command bar. OnConnection stores the application and
 * connects the event sink; OnStartupComplete then builds the bar, and does nothing without that
 * application. OnBeginShutdown drops the sinks and the bar, while OnDisconnection or the last
 * Release lets go of the application. Teardown sets each pointer it releases to NULL, so these
 * calls may overlap or repeat without a second release. The reference count is a plain counter,
 * which relies on all calls coming on one thread.
 */
#include "addin_connect.h"

#include "automation.h"
#include "command_bar.h"
#include "slide_show_record.h"

static AddinConnect* Self(IDTExtensibility2* self)
{
    // The cast holds only while lpVtbl stays the first field of AddinConnect.
    return (AddinConnect*)self;
}

static HRESULT STDMETHODCALLTYPE Addin_QueryInterface(IDTExtensibility2* self, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    // One pointer serves all three interfaces because the function table starts with the IUnknown
    // and IDispatch slots.
    if (IsEqualIID(riid, &IID_IUnknown) || IsEqualIID(riid, &IID_IDispatch)
        || IsEqualIID(riid, &IID_IDTExtensibility2)) {
        *out = self;
        self->lpVtbl->AddRef(self);
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE Addin_AddRef(IDTExtensibility2* self)
{
    return (ULONG)++Self(self)->refs;
}

static HRESULT STDMETHODCALLTYPE Addin_OnBeginShutdown(IDTExtensibility2* self, SAFEARRAY** custom);

// Drops every sink, connection point and object the add-in still holds.
static void ReleaseHeld(AddinConnect* addin)
{
    Addin_OnBeginShutdown((IDTExtensibility2*)addin, NULL);
    if (addin->application) {
        IDispatch_Release(addin->application);
        addin->application = NULL;
    }
}

static ULONG STDMETHODCALLTYPE Addin_Release(IDTExtensibility2* self)
{
    AddinConnect* addin = Self(self);
    LONG refs = --addin->refs;
    if (refs != 0)
        return (ULONG)refs;
    // Letting go of the host's objects can call back into this one. With the count at 1, a nested
    // AddRef and Release go to 2 and back to 1; from 0 they would reach 0 again and free the
    // object twice.
    addin->refs = 1; // held up while it lets go of the host's objects
    ReleaseHeld(addin);
    HeapFree(GetProcessHeap(), 0, addin);
    if (g_addinObjects > 0)
        --g_addinObjects;
    return 0;
}

static HRESULT STDMETHODCALLTYPE Addin_GetTypeInfoCount(IDTExtensibility2* self, UINT* count)
{
    // This and the next three IDispatch calls fail without writing their outputs: the add-in is
    // driven through its function table, not by name or id.
    return E_FAIL;
}

static HRESULT STDMETHODCALLTYPE Addin_GetTypeInfo(
    IDTExtensibility2* self, UINT index, LCID lcid, ITypeInfo** out)
{
    return E_FAIL;
}

static HRESULT STDMETHODCALLTYPE Addin_GetIDsOfNames(
    IDTExtensibility2* self, REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids)
{
    return E_FAIL;
}

static HRESULT STDMETHODCALLTYPE Addin_Invoke(IDTExtensibility2* self, DISPID id, REFIID riid, LCID lcid,
    WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, UINT* argErr)
{
    return E_FAIL;
}

// Connects a new application event sink; FALSE (after telling the user) when
// the application offers no events.
static BOOL ConnectAppEvents(AddinConnect* addin)
{
    IConnectionPointContainer* container;
    if (FAILED(IDispatch_QueryInterface(
            addin->application, &IID_IConnectionPointContainer, (void**)&container))) {
        MessageBoxA(NULL, "Couldn't get IConnectionPointContainer interface.", "", MB_OK);
        return FALSE;
    }
    IConnectionPoint* point;
    if (FAILED(IConnectionPointContainer_FindConnectionPoint(container, &IID_PowerPointAppEvents, &point))) {
        IConnectionPointContainer_Release(container);
        MessageBoxA(NULL, "Couldn't find connection point via event GUID.", "", MB_OK);
        return FALSE;
    }
    // The connection point is a separate object with its own reference, so the container can go
    // now.
    IConnectionPointContainer_Release(container);
    AppEventSink* sink = NewAppEventSink();
    if (!sink) {
        IConnectionPoint_Release(point);
        return FALSE;
    }
    IUnknown* unknown;
    DWORD cookie = 0;
    // Advise takes the sink as IUnknown. The reference gained here is dropped straight after; the
    // one the sink was made with passes to addin->appSink.
    if (SUCCEEDED(IDispatch_QueryInterface((IDispatch*)sink, &IID_IUnknown, (void**)&unknown))) {
        if (SUCCEEDED(IConnectionPoint_Advise(point, unknown, &cookie)))
            sink->cookie = cookie;
        IUnknown_Release(unknown);
    }
    addin->appSink = sink;
    addin->appPoint = point;
    return TRUE;
}

static HRESULT STDMETHODCALLTYPE Addin_OnStartupComplete(IDTExtensibility2* self, SAFEARRAY** custom);

static HRESULT STDMETHODCALLTYPE Addin_OnConnection(IDTExtensibility2* self, IDispatch* application,
    int connectMode, IDispatch* addInInst, SAFEARRAY** custom)
{
    AddinConnect* addin = Self(self);
    if (!application)
        return E_POINTER;
    if (addin->application) // connected twice: start afresh
        ReleaseHeld(addin);
    IDispatch_AddRef(application);
    addin->application = application;
    // The result is ignored on purpose of the flow: without application events the add-in still
    // connects and still gets its bar.
    ConnectAppEvents(addin);
    // During its own start-up the host calls OnStartupComplete later, when its command bars are
    // ready. In any other mode that moment has passed, so the bar is built now.
    if (connectMode != KV_CONNECT_AT_STARTUP)
        Addin_OnStartupComplete(self, custom);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE Addin_OnDisconnection(
    IDTExtensibility2* self, int removeMode, SAFEARRAY** custom)
{
    AddinConnect* addin = Self(self);
    // When the host shuts down it makes the OnBeginShutdown call itself; when the user unloads the
    // add-in, the sinks and the bar are dropped here.
    if (removeMode != KV_REMOVE_HOST_SHUTDOWN)
        Addin_OnBeginShutdown(self, custom);
    if (addin->application) {
        IDispatch_Release(addin->application);
        addin->application = NULL;
    }
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE Addin_OnAddInsUpdate(IDTExtensibility2* self, SAFEARRAY** custom)
{
    return S_OK;
}

static BOOL MainProgramPresent(void)
{
    wchar_t program[MAX_PATH * 4];
    if (!FindMainProgram(program, MAX_PATH * 4))
        return FALSE;
    // Opening with OPEN_EXISTING never creates the file, and the share flags let it succeed while
    // others have the program open for reading or writing.
    HANDLE file = CreateFileW(
        program, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(file);
    return TRUE;
}

static void DropButtonSink(ButtonClickSink** slot)
{
    if (!*slot)
        return;
    // Disconnect first, while the sink is still alive, then give up the slot's reference, which
    // may free it.
    UnadviseButton(*slot);
    (*slot)->addin = NULL; // a button that still holds the sink reaches nothing
    IDispatch_Release((IDispatch*)*slot);
    *slot = NULL;
}

// The bar's button with that caption, made when it is not there yet, with a
// sink for its Click. FALSE when it could be neither found nor made.
static BOOL ConnectButton(AddinConnect* addin, IDispatch* controls, const wchar_t* caption,
    const wchar_t* tooltip, LONG faceId, LONG style, UINT bitmapId, ClickHandler onClick,
    ButtonClickSink** slot)
{
    IDispatch* control;
    // FindBarControl returns zero when it finds the button, AddBarButton nonzero when it makes
    // one. Past this test, control therefore holds a reference from one of the two.
    if (FindBarControl(controls, caption, &control)
        && !AddBarButton(controls, caption, tooltip, &control, faceId, style, bitmapId))
        return FALSE;
    DropButtonSink(slot); // built again: the old sink goes
    ButtonClickSink* sink = NewButtonClickSink(onClick, addin);
    if (sink) {
        // The sink starts at count 0. The slot's reference is taken before AdviseButton, so that a
        // passing AddRef and Release inside it cannot bring the count back to 0 and free the sink.
        IDispatch_AddRef((IDispatch*)sink);
        AdviseButton(sink, control);
        *slot = sink;
    }
    IDispatch_Release(control);
    return TRUE;
}

static void BuildCommandBar(AddinConnect* addin)
{
    const BOOL present = MainProgramPresent();
    IDispatch* bars;
    if (FAILED(GetAutoObject(addin->application, L"CommandBars", &bars)))
        return;
    VARIANT name;
    V_VT(&name) = VT_BSTR;
    V_BSTR(&name) = SysAllocString(L"Kelvaro");
    IDispatch* bar = NULL;
    // Item fails when no bar has this name yet, and only then is one added. If the string could
    // not be allocated, bar stays NULL and the build ends below.
    if (V_BSTR(&name) && FAILED(CallAutoObject(bars, L"Item", &name, &bar)))
        CallAutoObject(bars, L"Add", &name, &bar);
    // Also frees the BSTR, so it must come after both calls that use the name.
    VariantClear(&name);
    IDispatch_Release(bars);
    if (!bar)
        return;
    if (!present) {
        // Without Kelvo the add-in has nothing to do: it takes its bar away
        // and is not loaded again.
        CallAutoMethod(bar, L"Delete", NULL, NULL);
        IDispatch_Release(bar);
        DllUnregisterServer();
        return;
    }
    // On a repeated build the reference to the earlier bar is replaced, not leaked.
    if (addin->commandBar)
        IDispatch_Release(addin->commandBar);
    addin->commandBar = bar;
    IDispatch* controls;
    if (FAILED(GetAutoObject(bar, L"Controls", &controls)))
        return;
    // The configuration button is tried only once the record button was found or made. A missing
    // sink does not count as failure.
    if (ConnectButton(addin, controls, L"Kelvaro", L"Launch slideshow and start Kelvaro recording", 281, 3,
            101, OnRecordClick, &addin->recordSink))
        ConnectButton(addin, controls, L"Configuration", L"Kelvaro plug-in configuration options", 222, 1,
            102, OnConfigClick, &addin->configSink);
    IDispatch_Release(controls);
}

static HRESULT STDMETHODCALLTYPE Addin_OnStartupComplete(IDTExtensibility2* self, SAFEARRAY** custom)
{
    AddinConnect* addin = Self(self);
    if (!addin->application)
        return S_OK;
    BuildCommandBar(addin);
    if (addin->commandBar)
        PutAutoInt(addin->commandBar, L"Visible", 1);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE Addin_OnBeginShutdown(IDTExtensibility2* self, SAFEARRAY** custom)
{
    AddinConnect* addin = Self(self);
    DropButtonSink(&addin->recordSink);
    DropButtonSink(&addin->configSink);
    if (addin->appPoint) {
        IConnectionPoint_Unadvise(addin->appPoint, addin->appSink ? addin->appSink->cookie : 0);
        IConnectionPoint_Release(addin->appPoint);
        addin->appPoint = NULL;
    }
    if (addin->appSink) {
        addin->appSink->addin = NULL;
        IDispatch_Release((IDispatch*)addin->appSink);
        addin->appSink = NULL;
    }
    // This gives up the reference but does not delete the bar; a later build looks it up by name.
    if (addin->commandBar) {
        IDispatch_Release(addin->commandBar);
        addin->commandBar = NULL;
    }
    return S_OK;
}

// The initialisers are positional and must keep the slot order of IDTExtensibility2Vtbl.
static const IDTExtensibility2Vtbl kAddinVtbl = {
    Addin_QueryInterface,
    Addin_AddRef,
    Addin_Release,
    Addin_GetTypeInfoCount,
    Addin_GetTypeInfo,
    Addin_GetIDsOfNames,
    Addin_Invoke,
    Addin_OnConnection,
    Addin_OnDisconnection,
    Addin_OnAddInsUpdate,
    Addin_OnStartupComplete,
    Addin_OnBeginShutdown,
};

IDTExtensibility2* NewAddinConnect(void)
{
    // Zeroed memory matters: the count starts at 0 and teardown skips every slot that is still
    // null.
    AddinConnect* addin = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *addin);
    if (!addin)
        return NULL;
    addin->lpVtbl = &kAddinVtbl;
    return (IDTExtensibility2*)addin;
}

void FreeAddinConnect(IDTExtensibility2* addin)
{
    HeapFree(GetProcessHeap(), 0, addin);
}
