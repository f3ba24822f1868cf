// CZipbar: the modal progress dialog of long operations ("Building movie").
//
// The dialog runs its job on a worker thread that it starts when it opens. The
// job reports through the dialog's swf_callback operations, which may be called
// from that thread: they only store the values under a lock and post
// WM_KV_PROGRESS_UPDATE; the GUI thread moves them into the controls. When the
// job returns (or throws), the worker posts WM_KV_JOB_DONE and the dialog ends:
// Accepted when the job succeeded, Rejected when it failed or was cancelled.
//
// Cancel ("&Cancel", Escape or closing the window) never stops the thread from
// outside: it sets the stop flag that the job polls (through its stop token or
// IsCancelled) and the dialog ends once the job has returned. When exec()
// returns, the worker has finished and the caller may free the job's data.
// The message log gets the tick counts of the cancel and of the dialog's end.
#pragma once

#include "core/util/swf_callback.h"
#include "platform/message_bus.h"

#include <QDialog>

#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kv {

class CZipbar : public QDialog, public swf_callback {
    Q_OBJECT
public:
    // The job: runs on the worker thread; returns true on success. It must poll
    // the token (or IsCancelled) between steps and return soon after a stop is
    // requested.
    using Job = std::function<bool(std::stop_token)>;

    enum class Outcome { Running, Done, Failed, Cancelled };

    explicit CZipbar(QWidget* owner = nullptr);
    // Asks a still running job to stop and waits for it.
    ~CZipbar() override;

    // Set these before exec().
    void setJob(Job job) { m_job = std::move(job); }
    void setCaption(const std::string& caption) { m_caption = caption; }
    // The text line above the progress line; any thread.
    void setStatusText(const std::string& text);

    Outcome outcome() const { return m_outcome; }
    // Why the job failed: the message of the exception it threw, if any.
    const std::string& failureText() const { return m_failure; }

    // swf_callback, from any thread.
    void SetTitle(const std::string& text) override;
    void SetFormat(const char* text) override;
    void SetRange(int total) override;
    void SetPos(int position) override;
    void Done() override;
    bool IsCancelled() const override { return m_stop.stop_requested(); }

    WindowId windowId() const { return m_window; }

protected:
    void showEvent(QShowEvent* event) override;

public slots:
    void reject() override;

private:
    void onMessage(const Message& message);
    void setProgress(int position, int total);
    // The worker's last step and the number of steps.
    std::pair<int, int> progressPosition() const;
    void postUpdate();
    void applyUpdate();
    void finish(bool succeeded);
    void runJob();

    QLabel* m_statusLabel = nullptr; // the status line
    QLabel* m_progressLabel = nullptr; // the formatted progress line
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancelButton = nullptr;

    // Shared with the worker, under m_lock.
    mutable std::mutex m_lock;
    std::string m_format;
    std::string m_title;
    bool m_titleChanged = false;
    std::string m_statusText;
    std::string m_progressText;
    int m_total = 0;
    int m_position = 0;
    bool m_updatePosted = false;

    std::string m_caption;
    Job m_job;
    std::string m_failure; // written by the worker before it posts WM_KV_JOB_DONE
    std::stop_source m_stop;
    std::thread m_worker;
    bool m_started = false;
    Outcome m_outcome = Outcome::Running;
    uint32_t m_cancelTick = 0; // when Cancel asked a running job to stop
    WindowId m_window = 0;
};

} // namespace kv
