/*
 * Plays the host program's object tree for the add-in with plain structs that share one IDispatch
 * table. A member name becomes a number in Mock_GetIDsOfNames; Mock_Invoke turns it back into the
 * name, logs and stores a put, and hands the rest to Call, which walks the tree or reads a stored
 * property. Events go the other way: the add-in advises a sink on a mock's MockPoint and MockFire
 * invokes it. The code shares g_world, the text log and the s_made list, so MockWorldCreate must
 * come first and MockWorldFree last, once the add-in has let go of its pointers.
 */
#include "mock_object_model.h"

#include <olectl.h>

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

MockWorld g_world;

static char s_log[1 << 16];
static size_t s_logUsed;

// A name's position plus one is its dispid, so WindowState, third here, is 3. A member missing
// from this table cannot be reached through IDispatch: the Name that MockAddBar stores is visible
// to MockProp alone.
static const wchar_t* const kMembers[] = {
    L"CommandBars",
    L"ActivePresentation",
    L"WindowState",
    L"Item",
    L"Add",
    L"Delete",
    L"Controls",
    L"Visible",
    L"Caption",
    L"Style",
    L"TooltipText",
    L"FaceId",
    L"State",
    L"CopyFace",
    L"PasteFace",
    L"SlideShowSettings",
    L"Run",
    L"Left",
    L"Top",
    L"Width",
    L"Height",
    L"IsFullScreen",
};
#define MEMBER_COUNT ((int)(sizeof kMembers / sizeof kMembers[0]))

static void LogLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vsnprintf(s_log + s_logUsed, sizeof s_log - s_logUsed - 1, format, args);
    va_end(args);
    // n is the length of the untruncated text. The newline lands at s_logUsed + n and the null one
    // further, which must still be inside the buffer; otherwise s_logUsed stays put and the next
    // line is written over this one.
    if (n > 0 && s_logUsed + (size_t)n + 1 < sizeof s_log) {
        s_logUsed += (size_t)n;
        s_log[s_logUsed++] = '\n';
        s_log[s_logUsed] = 0;
    }
}

const char* MockLog(void)
{
    return s_log;
}

void MockLogClear(void)
{
    s_logUsed = 0;
    s_log[0] = 0;
}

// Matches whole lines: a hit must begin the log or follow a newline, and end at a newline or the
// final null. "App.WindowState=I4:1" is therefore not found inside "App.WindowState=I4:10". The
// result is an offset into the log, so of two lines the smaller offset was first written earlier.
int MockLogFind(const char* line)
{
    size_t len = strlen(line);
    for (const char* p = s_log; (p = strstr(p, line)) != NULL; ++p) {
        if ((p == s_log || p[-1] == '\n') && (p[len] == '\n' || p[len] == 0))
            return (int)(p - s_log);
    }
    return -1;
}

BOOL MockLogHas(const char* line)
{
    return MockLogFind(line) >= 0;
}

// Writes the type before the value, so a test also notices a changed type: 284.25 as a float gives
// "R4:284.25", the long 2 gives "I4:2". Types without a case show just their number.
static void FormatValue(char* out, size_t size, const VARIANT* v)
{
    switch (V_VT(v)) {
    case VT_I4:
        snprintf(out, size, "I4:%ld", (long)V_I4(v));
        break;
    case VT_R4:
        snprintf(out, size, "R4:%g", (double)V_R4(v));
        break;
    case VT_BSTR:
        snprintf(out, size, "BSTR:");
        // The text goes behind the five characters of "BSTR:", and a null BSTR counts as an empty
        // string.
        WideCharToMultiByte(CP_UTF8, 0, V_BSTR(v) ? V_BSTR(v) : L"", -1, out + 5, (int)size - 5, NULL, NULL);
        break;
    case VT_DISPATCH:
        snprintf(out, size, "DISPATCH");
        break;
    default:
        snprintf(out, size, "VT%d", (int)V_VT(v));
        break;
    }
}

// ---- the connection point ----

static HRESULT STDMETHODCALLTYPE Point_QueryInterface(IConnectionPoint* self, REFIID riid, void** out)
{
    if (IsEqualIID(riid, &IID_IUnknown) || IsEqualIID(riid, &IID_IConnectionPoint)) {
        *out = self;
        IConnectionPoint_AddRef(self);
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE Point_AddRef(IConnectionPoint* self)
{
    return (ULONG)++((MockPoint*)self)->refs;
}

static ULONG STDMETHODCALLTYPE Point_Release(IConnectionPoint* self)
{
    return (ULONG)--((MockPoint*)self)->refs; // owned by its mock
}

static HRESULT STDMETHODCALLTYPE Point_GetConnectionInterface(IConnectionPoint* self, IID* iid)
{
    *iid = ((MockPoint*)self)->iid;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE Point_GetConnectionPointContainer(
    IConnectionPoint* self, IConnectionPointContainer** out)
{
    *out = NULL;
    return E_NOTIMPL;
}

// Holds one sink at a time; a second Advise is refused until Unadvise empties the point. Cookies
// count up from 1 and are not reused, so one from an earlier connection does not end a later one.
static HRESULT STDMETHODCALLTYPE Point_Advise(IConnectionPoint* self, IUnknown* sink, DWORD* cookie)
{
    MockPoint* p = (MockPoint*)self;
    if (p->sink)
        return CONNECT_E_ADVISELIMIT;
    IUnknown_AddRef(sink);
    p->sink = sink;
    *cookie = ++p->cookie;
    LogLine("%s.Advise", p->owner->name);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE Point_Unadvise(IConnectionPoint* self, DWORD cookie)
{
    MockPoint* p = (MockPoint*)self;
    if (!p->sink || cookie != p->cookie)
        return CONNECT_E_NOCONNECTION;
    IUnknown* sink = p->sink;
    // Emptied before the release, so that whatever the release sets off finds no sink here and
    // FreeMock does not release it again.
    p->sink = NULL;
    LogLine("%s.Unadvise", p->owner->name);
    IUnknown_Release(sink);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE Point_EnumConnections(IConnectionPoint* self, IEnumConnections** out)
{
    *out = NULL;
    return E_NOTIMPL;
}

static const IConnectionPointVtbl kPointVtbl = {
    Point_QueryInterface,
    Point_AddRef,
    Point_Release,
    Point_GetConnectionInterface,
    Point_GetConnectionPointContainer,
    Point_Advise,
    Point_Unadvise,
    Point_EnumConnections,
};

// ---- the container ----

static Mock* FromContainer(IConnectionPointContainer* self)
{
    // The container interface pointer is the address of the lpContainerVtbl field inside the Mock,
    // so stepping back by the field's offset gives the Mock itself.
    return (Mock*)((BYTE*)self - offsetof(Mock, lpContainerVtbl));
}

static HRESULT STDMETHODCALLTYPE Container_QueryInterface(
    IConnectionPointContainer* self, REFIID riid, void** out)
{
    // The three IUnknown methods go to the dispatch side, because both interfaces belong to one
    // COM object and must share its identity and its count.
    return IDispatch_QueryInterface((IDispatch*)FromContainer(self), riid, out);
}

static ULONG STDMETHODCALLTYPE Container_AddRef(IConnectionPointContainer* self)
{
    return IDispatch_AddRef((IDispatch*)FromContainer(self));
}

static ULONG STDMETHODCALLTYPE Container_Release(IConnectionPointContainer* self)
{
    return IDispatch_Release((IDispatch*)FromContainer(self));
}

static HRESULT STDMETHODCALLTYPE Container_EnumConnectionPoints(
    IConnectionPointContainer* self, IEnumConnectionPoints** out)
{
    *out = NULL;
    return E_NOTIMPL;
}

static HRESULT STDMETHODCALLTYPE Container_FindConnectionPoint(
    IConnectionPointContainer* self, REFIID riid, IConnectionPoint** out)
{
    Mock* m = FromContainer(self);
    // A mock offers the one event interface given to NewMock. The reference handed out is counted
    // on the point, not on the mock.
    if (!IsEqualIID(riid, &m->point.iid)) {
        *out = NULL;
        return CONNECT_E_NOCONNECTION;
    }
    *out = (IConnectionPoint*)&m->point;
    IConnectionPoint_AddRef(*out);
    return S_OK;
}

static const IConnectionPointContainerVtbl kContainerVtbl = {
    Container_QueryInterface,
    Container_AddRef,
    Container_Release,
    Container_EnumConnectionPoints,
    Container_FindConnectionPoint,
};

// ---- the dispatch objects ----

static HRESULT STDMETHODCALLTYPE Mock_QueryInterface(IDispatch* self, REFIID riid, void** out)
{
    Mock* m = (Mock*)self;
    // An interface pointer points to a vtable pointer, so the address of lpContainerVtbl serves as
    // the container interface. Mocks made without events have null there and answer E_NOINTERFACE.
    if (IsEqualIID(riid, &IID_IUnknown) || IsEqualIID(riid, &IID_IDispatch)) {
        *out = self;
    } else if (IsEqualIID(riid, &IID_IConnectionPointContainer) && m->lpContainerVtbl) {
        *out = &m->lpContainerVtbl;
    } else {
        *out = NULL;
        return E_NOINTERFACE;
    }
    ++m->refs;
    return S_OK;
}

static ULONG STDMETHODCALLTYPE Mock_AddRef(IDispatch* self)
{
    return (ULONG)++((Mock*)self)->refs;
}

static ULONG STDMETHODCALLTYPE Mock_Release(IDispatch* self)
{
    return (ULONG)--((Mock*)self)->refs; // freed with the world
}

static HRESULT STDMETHODCALLTYPE Mock_GetTypeInfoCount(IDispatch* self, UINT* count)
{
    *count = 0;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE Mock_GetTypeInfo(IDispatch* self, UINT index, LCID lcid, ITypeInfo** out)
{
    *out = NULL;
    return E_NOTIMPL;
}

static HRESULT STDMETHODCALLTYPE Mock_GetIDsOfNames(
    IDispatch* self, REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids)
{
    // Takes a single member name, with no names of arguments after it, and compares it
    // case-sensitively.
    if (count != 1)
        return E_INVALIDARG;
    for (int i = 0; i < MEMBER_COUNT; ++i) {
        if (wcscmp(names[0], kMembers[i]) == 0) {
            ids[0] = i + 1;
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

static int FindProp(Mock* m, const wchar_t* name)
{
    for (int i = 0; i < m->propCount; ++i) {
        if (wcscmp(m->propNames[i], name) == 0)
            return i;
    }
    return -1;
}

// The first put of a name takes a new slot and later puts replace its value. VariantCopy
// duplicates strings, so the caller keeps its own. Names must fit 32 characters with the null, and
// a new name is not kept once MOCK_MAX_PROPS slots are taken.
static void StoreProp(Mock* m, const wchar_t* name, const VARIANT* value)
{
    int i = FindProp(m, name);
    if (i < 0 && m->propCount < MOCK_MAX_PROPS) {
        i = m->propCount++;
        wcscpy(m->propNames[i], name);
        VariantInit(&m->props[i]);
    }
    if (i >= 0)
        VariantCopy(&m->props[i], (VARIANT*)value);
}

const VARIANT* MockProp(Mock* mock, const wchar_t* name)
{
    // Stands for a property that was never put, so callers can test V_VT without a null check. A
    // pointer to a real value is into the mock itself and ends with MockWorldFree.
    static VARIANT empty;
    int i = FindProp(mock, name);
    return i >= 0 ? &mock->props[i] : &empty;
}

// Stores directly instead of going through Mock_Invoke, so this leaves no line in the log.
void MockSetInt(Mock* mock, const wchar_t* name, LONG value)
{
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    StoreProp(mock, name, &v);
}

// The zeroed block gives an empty property list, no sink and no children. An event IID also fills
// in the container and the connection point; the dispatch table is still missing until Made sets
// it.
static Mock* NewMock(MockKind kind, const char* name, const IID* events)
{
    Mock* m = calloc(1, sizeof *m);
    m->lpVtbl = NULL; // set below, after the table is known
    m->refs = 1;
    m->kind = kind;
    snprintf(m->name, sizeof m->name, "%s", name);
    if (events) {
        m->lpContainerVtbl = &kContainerVtbl;
        m->point.lpVtbl = &kPointVtbl;
        m->point.iid = *events;
        m->point.owner = m;
    }
    return m;
}

// Declared ahead because Made needs its address, while Mock_Invoke in that table reaches Made
// through Call.
static const IDispatchVtbl kMockVtbl;

static Mock* Made(Mock* m)
{
    m->lpVtbl = &kMockVtbl;
    return m;
}

// Turns a null mock into DISP_E_EXCEPTION, which is how a missing presentation or a full list of
// bars reaches the add-in. A reference is added only when there is a result to carry it, and the
// caller then has to release it.
static HRESULT ReturnObject(Mock* m, VARIANT* result)
{
    if (!m)
        return DISP_E_EXCEPTION;
    if (result) {
        V_VT(result) = VT_DISPATCH;
        V_DISPATCH(result) = (IDispatch*)m;
        ++m->refs;
    }
    return S_OK;
}

static BOOL ArgIsText(const DISPPARAMS* params, const wchar_t* text)
{
    return params->cArgs == 1 && V_VT(&params->rgvarg[0]) == VT_BSTR
        && wcscmp(V_BSTR(&params->rgvarg[0]), text) == 0;
}

static void CopyClipboardFace(void)
{
    // The earlier copy goes first, so a paste that finds no clipboard or no CF_DIB leaves null and
    // size 0 instead of the previous face.
    free(g_world.pastedFace);
    g_world.pastedFace = NULL;
    g_world.pastedFaceSize = 0;
    if (!OpenClipboard(NULL))
        return;
    HANDLE block = GetClipboardData(CF_DIB);
    if (block) {
        SIZE_T size = GlobalSize(block);
        const void* bytes = GlobalLock(block);
        if (bytes) {
            // The clipboard owns the block, which may not be used after CloseClipboard, hence the
            // copy. GlobalSize may be somewhat larger than the image, as it reports the allocated
            // size.
            g_world.pastedFace = malloc(size);
            memcpy(g_world.pastedFace, bytes, size);
            g_world.pastedFaceSize = size;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
}

// The order matters: steps from one object to the next return before anything is logged, then the
// call is logged, then methods are tried, and what is left is read as a property.
static HRESULT Call(Mock* m, const wchar_t* member, DISPPARAMS* params, VARIANT* result)
{
    // Stays empty unless there is exactly one argument, giving "Settings.Run()" but
    // "Bars.Item(BSTR:Kelvaro)".
    char arg[256] = "";
    if (params->cArgs == 1)
        FormatValue(arg, sizeof arg, &params->rgvarg[0]);
    char memberText[64];
    WideCharToMultiByte(CP_UTF8, 0, member, -1, memberText, sizeof memberText, NULL, NULL);
    if (!wcscmp(member, L"CommandBars") && m->kind == MockApp)
        return ReturnObject(g_world.bars, result);
    if (!wcscmp(member, L"ActivePresentation") && m->kind == MockApp)
        return ReturnObject(g_world.noPresentation ? NULL : g_world.presentation, result);
    if (!wcscmp(member, L"SlideShowSettings") && m->kind == MockPresentation)
        return ReturnObject(g_world.settings, result);
    if (!wcscmp(member, L"Controls") && m->kind == MockBar)
        return ReturnObject(m->child, result);
    // Property reads on these kinds are logged too, as "Button1.State()". Reads on the
    // application, the presentation and the show window leave no line.
    if (m->kind == MockBars || m->kind == MockControls || m->kind == MockBar || m->kind == MockControl
        || m->kind == MockSettings)
        LogLine("%s.%s(%s)", m->name, memberText, arg);
    // Bars are looked up by Name and controls by Caption. The key has to be a string; a numeric
    // index matches nothing and ends in DISP_E_EXCEPTION.
    if (!wcscmp(member, L"Item") && (m->kind == MockBars || m->kind == MockControls)) {
        for (int i = 0; i < m->itemCount; ++i) {
            Mock* item = m->items[i];
            const VARIANT* key = MockProp(item, m->kind == MockBars ? L"Name" : L"Caption");
            if (V_VT(key) == VT_BSTR && ArgIsText(params, V_BSTR(key)))
                return ReturnObject(item, result);
        }
        return DISP_E_EXCEPTION;
    }
    if (!wcscmp(member, L"Add") && m->kind == MockBars && params->cArgs == 1
        && V_VT(&params->rgvarg[0]) == VT_BSTR)
        return ReturnObject(MockAddBar(V_BSTR(&params->rgvarg[0])), result);
    if (!wcscmp(member, L"Add") && m->kind == MockControls) {
        // A controls mock does not know its bar, so the bar is found as the one whose child it is.
        // After Delete the bar is off the list, and Add on its controls fails.
        for (int i = 0; i < g_world.bars->itemCount; ++i) {
            if (g_world.bars->items[i]->child == m)
                return ReturnObject(MockAddControl(g_world.bars->items[i], NULL), result);
        }
        return DISP_E_EXCEPTION;
    }
    if (!wcscmp(member, L"Delete") && m->kind == MockBar) {
        m->deleted = TRUE;
        Mock* bars = g_world.bars;
        for (int i = 0; i < bars->itemCount; ++i) {
            if (bars->items[i] == m) {
                // The last bar fills the gap: deleting A from A, B, C leaves C, B. The mock's
                // memory stays in s_made until MockWorldFree, so pointers the add-in still holds
                // remain usable.
                bars->items[i] = bars->items[--bars->itemCount];
                break;
            }
        }
        return S_OK;
    }
    if (m->kind == MockControl && (!wcscmp(member, L"CopyFace") || !wcscmp(member, L"PasteFace"))) {
        if (!wcscmp(member, L"PasteFace"))
            CopyClipboardFace();
        return S_OK;
    }
    if (!wcscmp(member, L"Run") && m->kind == MockSettings) {
        // Tested after the logging above, so a failing Run still shows in the log. The show window
        // is made once and returned again by later runs.
        if (g_world.runFails)
            return DISP_E_EXCEPTION;
        if (!g_world.showWindow)
            g_world.showWindow = Made(NewMock(MockShowWindow, "Show", NULL));
        return ReturnObject(g_world.showWindow, result);
    }
    // A property can be read once it has been put, by the add-in or by a test, and reading takes
    // no arguments. The caller gets its own copy.
    int i = FindProp(m, member);
    if (i < 0 || params->cArgs != 0)
        return DISP_E_MEMBERNOTFOUND;
    if (result)
        VariantCopy(result, &m->props[i]);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE Mock_Invoke(IDispatch* self, DISPID id, REFIID riid, LCID lcid, WORD flags,
    DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, UINT* argErr)
{
    Mock* m = (Mock*)self;
    if (id < 1 || id > MEMBER_COUNT)
        return DISP_E_MEMBERNOTFOUND;
    const wchar_t* member = kMembers[id - 1];
    // Cleared before any exit below, so a failed call leaves VT_EMPTY, and VariantCopy, which
    // first clears its target, does not meet stray bytes.
    if (result)
        VariantInit(result);
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        // Automation passes a put as one argument named DISPID_PROPERTYPUT; other shapes are
        // refused before anything is logged or stored.
        if (params->cArgs != 1 || params->cNamedArgs != 1
            || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_BADPARAMCOUNT;
        char value[256], memberText[64];
        FormatValue(value, sizeof value, &params->rgvarg[0]);
        WideCharToMultiByte(CP_UTF8, 0, member, -1, memberText, sizeof memberText, NULL, NULL);
        LogLine("%s.%s=%s", m->name, memberText, value);
        StoreProp(m, member, &params->rgvarg[0]);
        return S_OK;
    }
    return Call(m, member, params, result);
}

static const IDispatchVtbl kMockVtbl = {
    Mock_QueryInterface,
    Mock_AddRef,
    Mock_Release,
    Mock_GetTypeInfoCount,
    Mock_GetTypeInfo,
    Mock_GetIDsOfNames,
    Mock_Invoke,
};

void MockWorldCreate(void)
{
    // Overwrites the old pointers without freeing them, so an earlier world must have gone through
    // MockWorldFree.
    ZeroMemory(&g_world, sizeof g_world);
    g_world.app = Made(NewMock(MockApp, "App", &IID_PowerPointAppEvents));
    g_world.bars = Made(NewMock(MockBars, "Bars", NULL));
    g_world.presentation = Made(NewMock(MockPresentation, "Presentation", NULL));
    g_world.settings = Made(NewMock(MockSettings, "Settings", NULL));
    MockSetInt(g_world.app, L"WindowState", 1);
    MockLogClear();
}

// Frees whatever the reference count says. A sink still advised is released here, since the point
// holds a reference to it. Items and children are left alone because s_made lists them, and
// freeing them here too would free them twice.
static void FreeMock(Mock* m)
{
    if (!m)
        return;
    for (int i = 0; i < m->propCount; ++i)
        VariantClear(&m->props[i]);
    if (m->point.sink)
        IUnknown_Release(m->point.sink);
    free(m);
}

static Mock* s_made[64]; // every bar, controls and control, to free them
static int s_madeCount;

void MockWorldFree(void)
{
    for (int i = 0; i < s_madeCount; ++i)
        FreeMock(s_made[i]);
    s_madeCount = 0;
    FreeMock(g_world.app);
    FreeMock(g_world.bars);
    FreeMock(g_world.presentation);
    FreeMock(g_world.settings);
    FreeMock(g_world.showWindow);
    free(g_world.pastedFace);
    ZeroMemory(&g_world, sizeof g_world);
}

Mock* MockAddBar(const wchar_t* name)
{
    Mock* bars = g_world.bars;
    // A bar needs two places in s_made, one for itself and one for its controls. The limits are
    // checked before anything is allocated.
    if (bars->itemCount == MOCK_MAX_ITEMS || s_madeCount + 2 > 64)
        return NULL;
    Mock* bar = Made(NewMock(MockBar, "Bar", NULL));
    bar->child = Made(NewMock(MockControls, "Controls", NULL));
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(name);
    StoreProp(bar, L"Name", &v);
    VariantClear(&v);
    s_made[s_madeCount++] = bar;
    s_made[s_madeCount++] = bar->child;
    bars->items[bars->itemCount++] = bar;
    return bar;
}

Mock* MockAddControl(Mock* bar, const wchar_t* caption)
{
    Mock* controls = bar->child;
    if (controls->itemCount == MOCK_MAX_ITEMS || s_madeCount + 1 > 64)
        return NULL;
    char name[32];
    // The log name comes from the position in the bar, "Button1" for the first, so controls of two
    // bars can share a name.
    snprintf(name, sizeof name, "Button%d", controls->itemCount + 1);
    Mock* control = Made(NewMock(MockControl, name, &IID_CommandBarButtonEvents));
    // Without a caption the property does not exist, and MockProp gives VT_EMPTY until the add-in
    // puts one.
    if (caption) {
        VARIANT v;
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = SysAllocString(caption);
        StoreProp(control, L"Caption", &v);
        VariantClear(&v);
    }
    s_made[s_madeCount++] = control;
    controls->items[controls->itemCount++] = control;
    return control;
}

Mock* MockFindBar(const wchar_t* name)
{
    for (int i = 0; i < g_world.bars->itemCount; ++i) {
        const VARIANT* v = MockProp(g_world.bars->items[i], L"Name");
        if (V_VT(v) == VT_BSTR && wcscmp(V_BSTR(v), name) == 0)
            return g_world.bars->items[i];
    }
    return NULL;
}

// The sink comes back with a reference of its own, which the caller must release.
IDispatch* MockSink(Mock* mock)
{
    IDispatch* sink = NULL;
    if (mock->point.sink)
        IUnknown_QueryInterface(mock->point.sink, &IID_IDispatch, (void**)&sink);
    return sink;
}

HRESULT MockFire(Mock* mock, DISPID id, UINT argCount)
{
    IDispatch* sink = MockSink(mock);
    if (!sink)
        return E_FAIL;
    // Both arguments are the presentation, whichever event is fired, and argCount may be at most
    // 2. They carry no extra reference, as the sink just borrows them for the call.
    VARIANT args[2];
    for (UINT i = 0; i < 2; ++i) {
        V_VT(&args[i]) = VT_DISPATCH;
        V_DISPATCH(&args[i]) = (IDispatch*)g_world.presentation;
    }
    DISPPARAMS params = { args, NULL, argCount, 0 };
    HRESULT hr = IDispatch_Invoke(sink, id, &IID_NULL, 0, DISPATCH_METHOD, &params, NULL, NULL, NULL);
    IDispatch_Release(sink);
    return hr;
}
