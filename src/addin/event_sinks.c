// The two event sinks: the application's events (only the end of a slide
// show is acted on) and a command-bar button's Click.
#include "addin_connect.h"
#include "slide_show_record.h"

// ---- AppEventSink ----

static HRESULT STDMETHODCALLTYPE App_QueryInterface(IDispatch* self, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    // The event interface is answered with the same pointer as IDispatch, since events arrive
    // through Invoke; each pointer given out has its own reference.
    if (IsEqualIID(riid, &IID_IUnknown) || IsEqualIID(riid, &IID_IDispatch)
        || IsEqualIID(riid, &IID_PowerPointAppEvents)) {
        *out = self;
        IDispatch_AddRef(self);
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE App_AddRef(IDispatch* self)
{
    return (ULONG)++((AppEventSink*)self)->refs;
}

static ULONG STDMETHODCALLTYPE App_Release(IDispatch* self)
{
    AppEventSink* sink = (AppEventSink*)self;
    LONG refs = --sink->refs;
    // The last Release frees the memory alone; the add-in pointer the sink carries is not
    // released.
    if (refs == 0)
        HeapFree(GetProcessHeap(), 0, sink);
    return (ULONG)refs;
}

static HRESULT STDMETHODCALLTYPE App_GetTypeInfoCount(IDispatch* self, UINT* count)
{
    return E_NOTIMPL;
}

static HRESULT STDMETHODCALLTYPE App_GetTypeInfo(IDispatch* self, UINT index, LCID lcid, ITypeInfo** out)
{
    return E_NOTIMPL;
}

static HRESULT STDMETHODCALLTYPE App_GetIDsOfNames(
    IDispatch* self, REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids)
{
    // Names are not resolved, so the caller must know the numeric event ids and go straight to
    // Invoke.
    return E_FAIL;
}

static HRESULT STDMETHODCALLTYPE App_Invoke(IDispatch* self, DISPID id, REFIID riid, LCID lcid, WORD flags,
    DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, UINT* argErr)
{
    if (!IsEqualIID(riid, &IID_NullInterface))
        return E_INVALIDARG;
    // Ids 2001 to 2015 are accepted; those other than the slide-show end are answered with S_OK
    // and no action.
    if (id < 2001 || id > 2015)
        return DISP_E_MEMBERNOTFOUND;
    // Four of the events carry two arguments and the others one: id 2009 with one argument is
    // refused with E_INVALIDARG before anything is done.
    UINT expected = (id == 2002 || id == 2003 || id == 2009 || id == 2010) ? 2 : 1;
    if (!params || params->cArgs != expected)
        return E_INVALIDARG;
    if (id == KV_DISPID_SLIDESHOW_END)
        OnSlideShowEnd((AppEventSink*)self);
    return S_OK;
}

static const IDispatchVtbl kAppSinkVtbl = {
    App_QueryInterface,
    App_AddRef,
    App_Release,
    App_GetTypeInfoCount,
    App_GetTypeInfo,
    App_GetIDsOfNames,
    App_Invoke,
};

AppEventSink* NewAppEventSink(void)
{
    AppEventSink* sink = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *sink);
    if (!sink)
        return NULL;
    sink->lpVtbl = &kAppSinkVtbl;
    // Starts with one reference, which belongs to the caller. The zeroed memory leaves recording
    // at 0, so the end of a show does nothing until a record click sets it.
    sink->refs = 1;
    return sink;
}

// ---- ButtonClickSink ----

static HRESULT STDMETHODCALLTYPE Button_QueryInterface(IDispatch* self, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(riid, &IID_IUnknown) || IsEqualIID(riid, &IID_IDispatch)
        || IsEqualIID(riid, &IID_CommandBarButtonEvents)) {
        *out = self;
        IDispatch_AddRef(self);
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE Button_AddRef(IDispatch* self)
{
    return (ULONG)++((ButtonClickSink*)self)->refs;
}

// Ends the connection made by AdviseButton; a second call, or one for a sink that was never
// connected, does nothing.
void UnadviseButton(ButtonClickSink* sink)
{
    IConnectionPoint* point = sink->point;
    if (!point)
        return;
    // Cleared before Unadvise, which may release the sink and so come back here; the nested call
    // then finds no connection to end.
    sink->point = NULL;
    IConnectionPoint_Unadvise(point, sink->cookie);
    IConnectionPoint_Release(point);
}

static ULONG STDMETHODCALLTYPE Button_Release(IDispatch* self)
{
    ButtonClickSink* sink = (ButtonClickSink*)self;
    LONG refs = --sink->refs;
    if (refs != 0)
        return (ULONG)refs;
    // Held up while it disconnects, so that the connection point's own
    // Release of the sink cannot free it a second time.
    sink->refs = 1;
    UnadviseButton(sink);
    HeapFree(GetProcessHeap(), 0, sink);
    return 0;
}

static HRESULT STDMETHODCALLTYPE Button_GetTypeInfoCount(IDispatch* self, UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE Button_GetTypeInfo(IDispatch* self, UINT index, LCID lcid, ITypeInfo** out)
{
    if (out)
        *out = NULL;
    return E_FAIL;
}

static HRESULT STDMETHODCALLTYPE Button_GetIDsOfNames(
    IDispatch* self, REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids)
{
    if (!IsEqualIID(riid, &IID_NullInterface))
        return DISP_E_UNKNOWNINTERFACE;
    if (count != 1)
        return E_INVALIDARG;
    if (!names || !names[0] || !ids)
        return E_POINTER;
    char name[512];
    int n = WideCharToMultiByte(CP_ACP, 0, names[0], -1, name, sizeof name, NULL, NULL);
    // The conversion fails when the name does not fit in 512 bytes. The comparison is
    // case-sensitive, so "click" is unknown.
    if (n <= 0 || strcmp(name, "Click") != 0)
        return DISP_E_UNKNOWNNAME;
    ids[0] = KV_DISPID_CLICK;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE Button_Invoke(IDispatch* self, DISPID id, REFIID riid, LCID lcid, WORD flags,
    DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, UINT* argErr)
{
    ButtonClickSink* sink = (ButtonClickSink*)self;
    if (!IsEqualIID(riid, &IID_NullInterface))
        return DISP_E_UNKNOWNINTERFACE;
    if (id != KV_DISPID_CLICK)
        return DISP_E_MEMBERNOTFOUND;
    if (!params)
        return E_POINTER;
    // Click passes the button and a cancel flag; the handler gets neither, just the add-in.
    if (params->cArgs != 2)
        return DISP_E_BADPARAMCOUNT;
    // The click may run a long time and release the last outside reference.
    IDispatch_AddRef(self);
    if (sink->onClick && sink->addin)
        sink->onClick(sink->addin);
    // This may be the last reference, so sink must not be touched afterwards.
    IDispatch_Release(self);
    return S_OK;
}

static const IDispatchVtbl kButtonSinkVtbl = {
    Button_QueryInterface,
    Button_AddRef,
    Button_Release,
    Button_GetTypeInfoCount,
    Button_GetTypeInfo,
    Button_GetIDsOfNames,
    Button_Invoke,
};

// Unlike the application sink, it starts with reference count 0: the first AddRef, such as that of
// a connection point in Advise, makes it owned, and the Release that brings it back to 0 frees it.
// Null when out of memory. The add-in pointer is kept without a reference, so the add-in must
// outlive the clicks.
ButtonClickSink* NewButtonClickSink(ClickHandler onClick, AddinConnect* addin)
{
    ButtonClickSink* sink = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *sink);
    if (!sink)
        return NULL;
    sink->lpVtbl = &kButtonSinkVtbl;
    sink->onClick = onClick;
    sink->addin = addin;
    return sink;
}
