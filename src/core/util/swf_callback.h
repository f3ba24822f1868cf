// The progress interface of long operations (exports, movie resize and
// compression, projector build) and the messages of the progress dialog.
//
// A long operation runs on a worker thread and reports through swf_callback;
// the implementation (the progress dialog CZipbar) passes the reports to the
// GUI thread by posting messages. Operations take a swf_callback that may be
// null. Stopping is cooperative: an operation polls IsCancelled between steps
// and, once it is true, returns early with its inputs left intact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Posted to the progress dialog: move the progress texts into the controls.
constexpr uint32_t WM_KV_PROGRESS_UPDATE = 1943; // 0x797
// Posted to the progress dialog when its job has finished; wparam 1 when the
// job succeeded, 0 when it failed or was cancelled.
constexpr uint32_t WM_KV_JOB_DONE = 1949; // 0x79D

// Every operation may be called from any thread.
class swf_callback {
public:
    // The caption of the progress window.
    virtual void SetTitle(const std::string& text) = 0;
    // The format of the progress line; it receives the position and the total
    // as its first and second "%d". Null means empty.
    virtual void SetFormat(const char* text) = 0;
    // Starts a job of total steps at position 0.
    virtual void SetRange(int total) = 0;
    // Reports the current step.
    virtual void SetPos(int position) = 0;
    // Reports that the job is complete (position = total).
    virtual void Done() = 0;
    // True once the user asked the job to stop.
    virtual bool IsCancelled() const { return false; }

    virtual ~swf_callback() = default;
};

inline bool ProgressCancelled(const swf_callback* callback)
{
    return callback && callback->IsCancelled();
}

// Calls into the progress display, when there is one; its failures never end
// the work it shows.
template <class F> void Report(swf_callback* progress, F f)
{
    if (!progress)
        return;
    try {
        f(*progress);
    } catch (...) {
    }
}

// The progress line: the format with its first "%d" replaced by position, the
// second by total, and "%%" by "%". Any other conversion stays as written, so a
// format from the translation table can never read arguments that are not there.
std::string FormatProgress(std::string_view format, int position, int total);

} // namespace kv
