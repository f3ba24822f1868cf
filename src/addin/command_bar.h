// The add-in's controls on its command bar, reached late-bound.
#pragma once

#include "addin_connect.h"

// The control of controls with that caption (AddRef'd into out). Note the
// sense of the result: FALSE when Controls.Item(caption) delivered one, TRUE
// when it failed.
BOOL FindBarControl(IDispatch* controls, const wchar_t* caption, IDispatch** out);

// Adds a plain button with its caption, style, tooltip and face id, and, when
// bitmapId is not 0, the picture of that bitmap resource as its face (passed
// through the clipboard, whose former content is replaced). TRUE when the
// whole button was made; out then holds it (AddRef'd), else null.
BOOL AddBarButton(IDispatch* controls, const wchar_t* caption, const wchar_t* tooltip, IDispatch** out,
    LONG faceId, LONG style, UINT bitmapId);

// Puts State on the held command bar's control with that caption. TRUE when
// it was put.
BOOL SetControlState(AddinConnect* addin, const wchar_t* caption, LONG state);

// Connects the sink to the control's button events (the sink keeps the
// connection point and its cookie); nothing when the control has none.
void AdviseButton(ButtonClickSink* sink, IDispatch* control);
