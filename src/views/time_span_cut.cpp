/*
 * Holds the one installed range cut in a function-local static, which is empty until
 * SetCutTimeSpan fills it.
 */
#include "views/time_span_cut.h"

#include <utility>

namespace kv {

namespace {
CutTimeSpanFn& installed()
{
    static CutTimeSpanFn cut;
    return cut;
}
} // namespace

CutTimeSpanFn SetCutTimeSpan(CutTimeSpanFn cut)
{
    return std::exchange(installed(), std::move(cut));
}

const CutTimeSpanFn& CutTimeSpan()
{
    return installed();
}

} // namespace kv
