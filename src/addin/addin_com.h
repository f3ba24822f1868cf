// The platform headers the add-in is written against, and the interfaces and
// identifiers no platform header declares: the add-in interface
// IDTExtensibility2, the presentation program's application events and the
// command-bar button events. Every object of the add-in is a plain record
// whose first field points to its table of functions, in the interface's slot
// order. All calls arrive on the host's user-interface thread.
#pragma once

#ifndef COBJMACROS
#define COBJMACROS
#endif
#include <windows.h>

#include <ocidl.h>
#include <ole2.h>
#include <oleauto.h>

// The add-in's class, ProgID and display name, exactly as the registry holds
// them (the class id with its lower-case "d").
#define KV_ADDIN_CLSID_TEXT "{8CEEEAC0-FE86-11d2-B7C9-E450FCA0B163}"
#define KV_ADDIN_PROGID "Kelvaro.Addin"
#define KV_ADDIN_NAME "Kelvaro Addin"

extern const CLSID CLSID_KelvaroAddin;
extern const IID IID_IDTExtensibility2;
extern const IID IID_PowerPointAppEvents; // the application's event interface
extern const IID IID_CommandBarButtonEvents; // a command-bar button's events
extern const IID IID_NullInterface; // all zero

// IDTExtensibility2: IDispatch followed by the five add-in calls. The array
// arguments are SAFEARRAY pointers the add-in never reads.
typedef struct IDTExtensibility2 IDTExtensibility2;
typedef struct IDTExtensibility2Vtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IDTExtensibility2* self, REFIID riid, void** out);
    ULONG(STDMETHODCALLTYPE* AddRef)(IDTExtensibility2* self);
    ULONG(STDMETHODCALLTYPE* Release)(IDTExtensibility2* self);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoCount)(IDTExtensibility2* self, UINT* count);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfo)(IDTExtensibility2* self, UINT index, LCID lcid, ITypeInfo** out);
    HRESULT(STDMETHODCALLTYPE* GetIDsOfNames)
    (IDTExtensibility2* self, REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids);
    HRESULT(STDMETHODCALLTYPE* Invoke)
    (IDTExtensibility2* self, DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
        VARIANT* result, EXCEPINFO* excep, UINT* argErr);
    HRESULT(STDMETHODCALLTYPE* OnConnection)
    (IDTExtensibility2* self, IDispatch* application, int connectMode, IDispatch* addInInst,
        SAFEARRAY** custom);
    HRESULT(STDMETHODCALLTYPE* OnDisconnection)(IDTExtensibility2* self, int removeMode, SAFEARRAY** custom);
    HRESULT(STDMETHODCALLTYPE* OnAddInsUpdate)(IDTExtensibility2* self, SAFEARRAY** custom);
    HRESULT(STDMETHODCALLTYPE* OnStartupComplete)(IDTExtensibility2* self, SAFEARRAY** custom);
    HRESULT(STDMETHODCALLTYPE* OnBeginShutdown)(IDTExtensibility2* self, SAFEARRAY** custom);
} IDTExtensibility2Vtbl;
struct IDTExtensibility2 {
    const IDTExtensibility2Vtbl* lpVtbl;
};

// Connect modes and remove modes of IDTExtensibility2 that the add-in tells
// apart.
#define KV_CONNECT_AT_STARTUP 1 // loaded during the host's own start-up
#define KV_REMOVE_HOST_SHUTDOWN 0 // the host shuts down (else the user unloads)

// The application event that says a slide show has ended.
#define KV_DISPID_SLIDESHOW_END 2014
// The command-bar button's Click.
#define KV_DISPID_CLICK 1
// Posted to Kelvo's window while its add-in options are open and the user
// touches the presentation program's window.
#define WM_KV_ADDIN_RAISE 0x721

// Module state (addin_server.c): the instance handle kept by DllMain, the
// number of live add-in objects and of LockServer locks.
extern HINSTANCE g_addinInstance;
extern LONG g_addinObjects;
extern LONG g_addinLocks;

HRESULT STDAPICALLTYPE DllUnregisterServer(void);
