/*
 * Makes, finds and changes command-bar buttons by calling the bar's objects by name, and connects
 * a button's events to a sink. A new button is set up property by property, and a failed put
 * releases it, so the caller gets a finished button or null. A picture travels from the bitmap
 * resource over the clipboard to the control's PasteFace. Control pointers handed out carry a
 * reference the caller must release.
 */
#include "command_bar.h"

#include "automation.h"
#include "button_face.h"

BOOL FindBarControl(IDispatch* controls, const wchar_t* caption, IDispatch** out)
{
    VARIANT arg;
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = SysAllocString(caption);
    // arg owns the string, so the VariantClear below frees it on both outcomes.
    HRESULT hr = V_BSTR(&arg) ? CallAutoObject(controls, L"Item", &arg, out) : E_OUTOFMEMORY;
    VariantClear(&arg);
    if (FAILED(hr))
        *out = NULL;
    return FAILED(hr);
}

static BOOL PasteButtonFace(IDispatch* control, UINT bitmapId)
{
    CallAutoMethod(control, L"CopyFace", NULL, NULL);
    HBITMAP bitmap = LoadBitmapA(g_addinInstance, MAKEINTRESOURCEA(bitmapId));
    if (!bitmap)
        return FALSE;
    HGLOBAL face = MakeButtonFace(bitmap, RGB(255, 0, 255), GetSysColor(COLOR_BTNFACE));
    DeleteObject(bitmap);
    // PutDibOnClipboard has passed on or freed the block in both outcomes, so nothing is freed
    // here.
    if (!face || !PutDibOnClipboard(face))
        return FALSE;
    return SUCCEEDED(CallAutoMethod(control, L"PasteFace", NULL, NULL));
}

BOOL AddBarButton(IDispatch* controls, const wchar_t* caption, const wchar_t* tooltip, IDispatch** out,
    LONG faceId, LONG style, UINT bitmapId)
{
    VARIANT type;
    V_VT(&type) = VT_I4;
    V_I4(&type) = 1; // a plain button
    IDispatch* control;
    if (FAILED(CallAutoObject(controls, L"Add", &type, &control))) {
        *out = NULL;
        return FALSE;
    }
    // The chain stops at the first failure; the properties after it are then not put.
    BOOL ok = SUCCEEDED(PutAutoString(control, L"Caption", caption))
        && SUCCEEDED(PutAutoInt(control, L"Style", style))
        && SUCCEEDED(PutAutoString(control, L"TooltipText", tooltip))
        && SUCCEEDED(PutAutoInt(control, L"FaceId", faceId));
    if (ok && bitmapId)
        PasteButtonFace(control, bitmapId); // the face id's picture stays when this fails
    ok = ok && SUCCEEDED(PutAutoInt(control, L"Visible", 1));
    if (!ok) {
        IDispatch_Release(control);
        control = NULL;
    }
    *out = control;
    return ok;
}

BOOL SetControlState(AddinConnect* addin, const wchar_t* caption, LONG state)
{
    if (!addin->commandBar)
        return FALSE;
    IDispatch* controls;
    if (FAILED(GetAutoObject(addin->commandBar, L"Controls", &controls)))
        return FALSE;
    IDispatch* control;
    BOOL ok = FALSE;
    // FALSE means found here, so control is set and must be released only inside this branch.
    if (!FindBarControl(controls, caption, &control)) {
        ok = SUCCEEDED(PutAutoInt(control, L"State", state));
        IDispatch_Release(control);
    }
    IDispatch_Release(controls);
    return ok;
}

void AdviseButton(ButtonClickSink* sink, IDispatch* control)
{
    IConnectionPointContainer* container;
    if (FAILED(IDispatch_QueryInterface(control, &IID_IConnectionPointContainer, (void**)&container)))
        return;
    IConnectionPoint* point;
    if (SUCCEEDED(
            IConnectionPointContainer_FindConnectionPoint(container, &IID_CommandBarButtonEvents, &point))) {
        DWORD cookie;
        if (SUCCEEDED(IConnectionPoint_Advise(point, (IUnknown*)sink, &cookie))) {
            // The reference from FindConnectionPoint passes to the sink, which releases it in
            // UnadviseButton; the cookie is what Unadvise needs to end the connection.
            sink->point = point;
            sink->cookie = cookie;
        } else {
            IConnectionPoint_Release(point);
        }
    }
    IConnectionPointContainer_Release(container);
}
