// AddinConnect, the add-in object the presentation program creates through
// the class factory and drives through IDTExtensibility2: it listens to the
// application's events and, once the program has started, builds the
// "Kelvaro" command bar with its record and configuration buttons.
#pragma once

#include "addin_com.h"

typedef struct AddinConnect AddinConnect;
typedef void (*ClickHandler)(AddinConnect* addin);

// One per button: connected to the button's events, calls its handler on
// Click. Made with reference count 0; the add-in takes one reference.
typedef struct ButtonClickSink {
    const IDispatchVtbl* lpVtbl;
    LONG refs;
    IConnectionPoint* point; // null until connected
    DWORD cookie;
    ClickHandler onClick;
    AddinConnect* addin;
} ButtonClickSink;

// Connected to the application's events; made with reference count 1.
typedef struct AppEventSink {
    const IDispatchVtbl* lpVtbl;
    LONG refs;
    DWORD cookie;
    LONG recording; // 1 while a slide show the record button started runs
    AddinConnect* addin; // stored by each record click
} AppEventSink;

struct AddinConnect {
    const IDTExtensibility2Vtbl* lpVtbl;
    LONG refs;
    IDispatch* application; // one reference, OnConnection to OnDisconnection
    IDispatch* commandBar; // the "Kelvaro" bar, one reference
    ButtonClickSink* recordSink;
    ButtonClickSink* configSink;
    AppEventSink* appSink;
    IConnectionPoint* appPoint; // through which appSink is connected
    LONG savedWindowState; // the program's WindowState before a record click
    BOOL minimised; // the record click minimised the program
};

// All fields zero; null when out of memory. The object count of the module
// is left to the caller.
IDTExtensibility2* NewAddinConnect(void);
// Frees an object that never got a reference.
void FreeAddinConnect(IDTExtensibility2* addin);

// The event sinks (event_sinks.c).
AppEventSink* NewAppEventSink(void);
ButtonClickSink* NewButtonClickSink(ClickHandler onClick, AddinConnect* addin);
// Unadvises the sink from its button and drops the connection point.
void UnadviseButton(ButtonClickSink* sink);
