// What the two event sinks accept and refuse.
#include "host_support.h"

// Calls a sink as the program would. The array always has two integer arguments and argCount says
// how many of them count, so it must not exceed 2; this lets a case claim a wrong number.
static HRESULT InvokeSink(IDispatch* sink, DISPID id, const IID* iid, UINT argCount)
{
    VARIANT args[2];
    for (int i = 0; i < 2; ++i) {
        V_VT(&args[i]) = VT_I4;
        V_I4(&args[i]) = 0;
    }
    DISPPARAMS params = { args, NULL, argCount, 0 };
    // The result, exception and argument-error pointers are all null, so the sinks have to cope
    // without them.
    return IDispatch_Invoke(sink, id, iid, 0, DISPATCH_METHOD, &params, NULL, NULL, NULL);
}

void TestEventSinks(void)
{
    MockWorldCreate();
    ResetProfile();
    IDTExtensibility2* addin = ConnectAddin(KV_CONNECT_AT_STARTUP);
    // The pointers from MockSink are released by this test at its end, before the add-in is
    // disconnected.
    IDispatch* app = MockSink(g_world.app);
    Mock* recordButton = FindMockControl(L"Kelvaro");
    IDispatch* button = recordButton ? MockSink(recordButton) : NULL;
    CHECK(app && button, "the sinks are not connected");
    if (!app || !button) {
        DisconnectAddin(addin);
        MockWorldFree();
        return;
    }

    // Events the add-in does not act on; none of them starts Kelvo, since no
    // recording was started (2014 included).
    const struct {
        IDispatch* sink;
        DISPID id;
        const IID* iid;
        UINT args;
        // The sinks differ in their refusals: for a foreign interface ID the application's gives
        // E_INVALIDARG and the button's DISP_E_UNKNOWNINTERFACE. An ID that is not handled gives
        // DISP_E_MEMBERNOTFOUND in both.
        HRESULT expected;
    } cases[] = {
        { app, 2001, &IID_NULL, 1, S_OK },
        { app, 2002, &IID_NULL, 2, S_OK },
        { app, 2002, &IID_NULL, 1, E_INVALIDARG },
        { app, 2014, &IID_NULL, 2, E_INVALIDARG },
        { app, 2014, &IID_NULL, 1, S_OK },
        { app, 2000, &IID_NULL, 1, DISP_E_MEMBERNOTFOUND },
        { app, 2016, &IID_NULL, 1, DISP_E_MEMBERNOTFOUND },
        { app, 2014, &IID_IDispatch, 1, E_INVALIDARG },
        { button, 2, &IID_NULL, 2, DISP_E_MEMBERNOTFOUND },
        { button, 1, &IID_NULL, 1, DISP_E_BADPARAMCOUNT },
        { button, 1, &IID_IDispatch, 2, DISP_E_UNKNOWNINTERFACE },
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        HRESULT hr = InvokeSink(cases[i].sink, cases[i].id, cases[i].iid, cases[i].args);
        CHECK(hr == cases[i].expected, "case %u (dispid %ld): 0x%08lx", (unsigned)i, (long)cases[i].id,
            (unsigned long)hr);
    }

    const struct {
        // Names are matched exactly, including case and length.
        const wchar_t* name;
        HRESULT expected;
    } names[] = { { L"Click", S_OK }, { L"click", DISP_E_UNKNOWNNAME }, { L"Clicked", DISP_E_UNKNOWNNAME } };
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        LPOLESTR name = (LPOLESTR)names[i].name;
        DISPID id = 0;
        HRESULT hr = IDispatch_GetIDsOfNames(button, &IID_NULL, &name, 1, 1024, &id);
        // The ID is compared on success alone; after a refusal its value is left open.
        CHECK(hr == names[i].expected && (hr != S_OK || id == 1), "%ls: 0x%08lx, id %ld", names[i].name,
            (unsigned long)hr, (long)id);
    }
    IDispatch_Release(app);
    IDispatch_Release(button);
    DisconnectAddin(addin);
    MockWorldFree();
}
