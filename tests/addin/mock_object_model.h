// A stand-in for the presentation program's object model as the add-in
// reaches it late-bound: the application with its events, the command bars,
// a bar's controls, the active presentation, its slide-show settings and the
// slide-show window. Every property put and method call is written to a log
// as one line ("Name.Property=TYPE:value", "Name.Method(args)"), and puts are
// kept, so that later gets read them back.
#pragma once

#include "addin_com.h"

typedef enum MockKind {
    MockApp,
    MockBars,
    MockBar,
    MockControls,
    MockControl,
    MockPresentation,
    MockSettings,
    MockShowWindow,
} MockKind;

typedef struct Mock Mock;

// A connection point with room for one sink.
typedef struct MockPoint {
    const IConnectionPointVtbl* lpVtbl;
    LONG refs;
    IID iid;
    IUnknown* sink; // AddRef'd while advised
    DWORD cookie;
    Mock* owner;
} MockPoint;

#define MOCK_MAX_PROPS 16
#define MOCK_MAX_ITEMS 8

struct Mock {
    const IDispatchVtbl* lpVtbl;
    const IConnectionPointContainerVtbl* lpContainerVtbl; // null vtable: no events
    LONG refs; // 1 is the world's own reference
    MockKind kind;
    char name[32];
    MockPoint point; // used when the mock has events
    wchar_t propNames[MOCK_MAX_PROPS][32];
    VARIANT props[MOCK_MAX_PROPS];
    int propCount;
    Mock* items[MOCK_MAX_ITEMS]; // bars of the bars, controls of a bar's controls
    int itemCount;
    Mock* child; // the app's bars, a bar's controls, the presentation's settings
    BOOL deleted;
};

// The whole model; made by MockWorldCreate, freed by MockWorldFree.
typedef struct MockWorld {
    Mock* app;
    Mock* bars;
    Mock* presentation;
    BOOL noPresentation; // ActivePresentation fails
    Mock* settings;
    Mock* showWindow; // made by the first Run
    BOOL runFails;
    // The face last pasted: a copy of the CF_DIB block on the clipboard.
    BYTE* pastedFace;
    SIZE_T pastedFaceSize;
} MockWorld;

extern MockWorld g_world;

// A world with an application (with events), its command bars and an open
// presentation; no bar yet. WindowState starts at 1.
void MockWorldCreate(void);
void MockWorldFree(void);

// The log since the last clear: lines separated by '\n'.
const char* MockLog(void);
void MockLogClear(void);
// TRUE when the log holds that exact line.
BOOL MockLogHas(const char* line);
// Where the line first appears (-1 when absent), to check order.
int MockLogFind(const char* line);

// A bar (with its controls) or a control added as the program would.
Mock* MockAddBar(const wchar_t* name);
Mock* MockAddControl(Mock* bar, const wchar_t* caption);
// The bar named so, null when there is none.
Mock* MockFindBar(const wchar_t* name);

// The value put last (VT_EMPTY when none).
const VARIANT* MockProp(Mock* mock, const wchar_t* name);
void MockSetInt(Mock* mock, const wchar_t* name, LONG value);

// Calls the sink advised on the mock's event point: the application event
// with that dispid and argument count, or a button's Click (dispid 1, 2
// arguments). The sink's result, or E_FAIL when none is advised.
HRESULT MockFire(Mock* mock, DISPID id, UINT argCount);
// The sink advised on the mock's event point, or null.
IDispatch* MockSink(Mock* mock);
