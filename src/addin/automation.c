/*
 * Turns a property or method name into a dispatch id and invokes it, with a fresh lookup for each
 * call. The get, put and call functions do this work; the typed shorthands wrap a C value in a
 * VARIANT for them or convert the VARIANT that comes back. The get and call functions initialise
 * their result before the first step that can fail, so a caller can clear it on both outcomes.
 */
#include "automation.h"

static HRESULT LookUp(IDispatch* object, const wchar_t* name, DISPID* id)
{
    LPOLESTR names[1] = { (LPOLESTR)name };
    return IDispatch_GetIDsOfNames(object, &IID_NullInterface, names, 1, 1024, id);
}

HRESULT GetAutoProperty(IDispatch* object, const wchar_t* name, VARIANT* out)
{
    VariantInit(out);
    DISPID id;
    HRESULT hr = LookUp(object, name, &id);
    if (FAILED(hr))
        return hr;
    DISPPARAMS none = { NULL, NULL, 0, 0 };
    return IDispatch_Invoke(
        object, id, &IID_NullInterface, 1024, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, out, NULL, NULL);
}

HRESULT PutAutoProperty(IDispatch* object, const wchar_t* name, const VARIANT* value)
{
    DISPID id;
    HRESULT hr = LookUp(object, name, &id);
    if (FAILED(hr))
        return hr;
    // A property put must name its single argument DISPID_PROPERTYPUT; that marks it as the new
    // value.
    DISPID named = DISPID_PROPERTYPUT;
    VARIANT arg = *value; // a shallow copy: Invoke does not own its arguments
    DISPPARAMS params = { &arg, &named, 1, 1 };
    VARTYPE vt = V_VT(value);
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN || (vt & (VT_ARRAY | VT_BYREF))) {
        hr = IDispatch_Invoke(
            object, id, &IID_NullInterface, 1024, DISPATCH_PROPERTYPUTREF, &params, NULL, NULL, NULL);
        // A refused put by reference is not final; the put by value below then decides the result.
        if (SUCCEEDED(hr))
            return hr;
    }
    return IDispatch_Invoke(
        object, id, &IID_NullInterface, 1024, DISPATCH_PROPERTYPUT, &params, NULL, NULL, NULL);
}

HRESULT CallAutoMethod(IDispatch* object, const wchar_t* name, VARIANT* out, const VARIANT* arg)
{
    VARIANT ignored;
    VARIANT* result = out ? out : &ignored;
    VariantInit(result);
    DISPID id;
    HRESULT hr = LookUp(object, name, &id);
    if (FAILED(hr))
        return hr;
    VARIANT copy;
    if (arg)
        copy = *arg;
    DISPPARAMS params = { arg ? &copy : NULL, NULL, arg ? 1 : 0, 0 };
    hr = IDispatch_Invoke(object, id, &IID_NullInterface, 1024, DISPATCH_METHOD, &params, result, NULL, NULL);
    if (FAILED(hr)) {
        // The failed attempt may have left something in result, which the second call could
        // overwrite without freeing.
        VariantClear(result);
        hr = IDispatch_Invoke(object, id, &IID_NullInterface, 1024, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
            &params, result, NULL, NULL);
    }
    // Frees a result nobody asked for, such as a string or an object reference.
    if (!out)
        VariantClear(&ignored);
    return hr;
}

// Takes the object out of v (which is cleared); E_NOINTERFACE when v holds none.
static HRESULT TakeObject(VARIANT* v, IDispatch** out)
{
    *out = NULL;
    // QueryInterface takes a reference of its own for out before the variant gives up its
    // reference below; in the other order the object could be gone in between.
    HRESULT hr = S_OK;
    if (V_VT(v) == VT_DISPATCH && V_DISPATCH(v))
        hr = IDispatch_QueryInterface(V_DISPATCH(v), &IID_IDispatch, (void**)out);
    else if (V_VT(v) == VT_UNKNOWN && V_UNKNOWN(v))
        hr = IUnknown_QueryInterface(V_UNKNOWN(v), &IID_IDispatch, (void**)out);
    else
        hr = E_NOINTERFACE;
    VariantClear(v);
    return hr;
}

HRESULT GetAutoObject(IDispatch* object, const wchar_t* name, IDispatch** out)
{
    VARIANT v;
    HRESULT hr = GetAutoProperty(object, name, &v);
    if (FAILED(hr)) {
        *out = NULL;
        VariantClear(&v);
        return hr;
    }
    return TakeObject(&v, out);
}

HRESULT CallAutoObject(IDispatch* object, const wchar_t* name, const VARIANT* arg, IDispatch** out)
{
    VARIANT v;
    HRESULT hr = CallAutoMethod(object, name, &v, arg);
    if (FAILED(hr)) {
        *out = NULL;
        VariantClear(&v);
        return hr;
    }
    return TakeObject(&v, out);
}

HRESULT PutAutoInt(IDispatch* object, const wchar_t* name, LONG value)
{
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return PutAutoProperty(object, name, &v);
}

HRESULT PutAutoFloat(IDispatch* object, const wchar_t* name, float value)
{
    VARIANT v;
    V_VT(&v) = VT_R4;
    V_R4(&v) = value;
    return PutAutoProperty(object, name, &v);
}

HRESULT PutAutoString(IDispatch* object, const wchar_t* name, const wchar_t* value)
{
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(value);
    // SysAllocString gives null when out of memory, but also for a null value, so both end as
    // E_OUTOFMEMORY.
    if (!V_BSTR(&v))
        return E_OUTOFMEMORY;
    HRESULT hr = PutAutoProperty(object, name, &v);
    VariantClear(&v);
    return hr;
}

double GetAutoDouble(IDispatch* object, const wchar_t* name, double fallback)
{
    VARIANT v, d;
    if (FAILED(GetAutoProperty(object, name, &v))) {
        VariantClear(&v);
        return fallback;
    }
    VariantInit(&d);
    // Converts whatever came back, so an integer 3 or a string holding a number also gives a
    // double; an empty variant becomes 0, not fallback.
    double result = SUCCEEDED(VariantChangeType(&d, &v, 0, VT_R8)) ? V_R8(&d) : fallback;
    VariantClear(&v);
    VariantClear(&d);
    return result;
}
