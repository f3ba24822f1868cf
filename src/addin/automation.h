// Late-bound calls into the presentation program's object model: each looks
// the name up with GetIDsOfNames (null interface id, locale 1024) and returns
// the failing HRESULT or Invoke's result. Out values belong to the caller
// (VariantClear them); in values stay the caller's.
#pragma once

#include "addin_com.h"

// Reads a property (invoked as method and property get).
HRESULT GetAutoProperty(IDispatch* object, const wchar_t* name, VARIANT* out);
// Puts a property. Objects, arrays and references are first put by
// reference; when that fails, and for every other value, by value.
HRESULT PutAutoProperty(IDispatch* object, const wchar_t* name, const VARIANT* value);
// Calls a method with 0 or 1 argument (arg may be null for none); when the
// call as a method fails it is tried again as method and property get. out
// may be null when the result is not wanted.
HRESULT CallAutoMethod(IDispatch* object, const wchar_t* name, VARIANT* out, const VARIANT* arg);

// Typed shorthands of the above.
HRESULT GetAutoObject(IDispatch* object, const wchar_t* name, IDispatch** out); // AddRef'd
HRESULT PutAutoInt(IDispatch* object, const wchar_t* name, LONG value);
HRESULT PutAutoFloat(IDispatch* object, const wchar_t* name, float value);
HRESULT PutAutoString(IDispatch* object, const wchar_t* name, const wchar_t* value);
// Calls a method with one argument (none when arg is null) that returns an
// object (AddRef'd).
HRESULT CallAutoObject(IDispatch* object, const wchar_t* name, const VARIANT* arg, IDispatch** out);
// A property read as a double (any numeric type); fallback when it fails.
double GetAutoDouble(IDispatch* object, const wchar_t* name, double fallback);
