/*
 * Runs a job on a worker thread and shows its progress in a modal dialog. Reports from the job
 * store values under m_lock and post at most one pending update, which applyUpdate copies into the
 * controls. showEvent starts the worker, runJob posts the end of the job, and finish joins the
 * thread, settles the outcome and closes the dialog. While a worker runs, reject only requests a
 * stop and leaves the closing to finish.
 */
#include "core/widgets/zipbar.h"

#include "core/util/msglog.h"
#include "platform/app_services.h"
#include "platform/tick_clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>
#include <new>

namespace kv {

CZipbar::CZipbar(QWidget* owner)
    : QDialog(owner)
{
    setModal(true);
    setWindowTitle("Building movie");

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName("status_text");
    m_progressLabel = new QLabel(this);
    m_progressLabel->setObjectName("progress_text");
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    // An equal minimum and maximum make Qt show a busy indicator, which stays until a total is
    // known.
    m_bar->setRange(0, 0);
    m_cancelButton = new QPushButton("&Cancel", this);
    // Keeps the Enter key from pressing Cancel by way of the dialog's default button.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &CZipbar::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_progressLabel);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    resize(323, 127);

    // Registered last, because the handler uses the labels and the bar created above.
    m_window = RegisterWindow([this](const Message& m) { onMessage(m); });
}

CZipbar::~CZipbar()
{
    // The join comes before UnregisterWindow because the worker still posts to m_window, and
    // because destroying a joinable std::thread ends the program.
    if (m_worker.joinable()) {
        m_stop.request_stop();
        m_worker.join();
    }
    UnregisterWindow(m_window);
}

void CZipbar::setStatusText(const std::string& text)
{
    {
        std::lock_guard guard(m_lock);
        m_statusText = text;
    }
    postUpdate();
}

void CZipbar::SetTitle(const std::string& text)
{
    {
        std::lock_guard guard(m_lock);
        m_title = text;
        m_titleChanged = true;
    }
    postUpdate();
}

void CZipbar::SetFormat(const char* text)
{
    // Posts no update: the new format shows once setProgress next builds the progress text.
    std::lock_guard guard(m_lock);
    m_format = text ? text : "";
}

void CZipbar::SetRange(int total)
{
    setProgress(0, total);
}

void CZipbar::SetPos(int position)
{
    int total;
    {
        // The lock is released before setProgress takes it again; std::mutex is not recursive.
        std::lock_guard guard(m_lock);
        total = m_total;
    }
    setProgress(position, total);
}

void CZipbar::Done()
{
    int total;
    {
        std::lock_guard guard(m_lock);
        total = m_total;
    }
    setProgress(total, total);
}

std::pair<int, int> CZipbar::progressPosition() const
{
    std::lock_guard guard(m_lock);
    return { m_position, m_total };
}

void CZipbar::setProgress(int position, int total)
{
    {
        std::lock_guard guard(m_lock);
        m_total = total;
        m_position = position;
        m_progressText = FormatProgress(m_format, position, total);
    }
    postUpdate();
}

// At most one update is queued at a time; it shows the newest values when the
// GUI thread gets to it, so a fast worker cannot flood the event queue.
void CZipbar::postUpdate()
{
    {
        std::lock_guard guard(m_lock);
        if (m_updatePosted)
            return;
        m_updatePosted = true;
    }
    // If the post fails, no applyUpdate will come to clear the flag, and leaving it set would
    // suppress every later update.
    if (!PostMessage(m_window, WM_KV_PROGRESS_UPDATE, 0, 0)) {
        std::lock_guard guard(m_lock);
        m_updatePosted = false;
    }
}

void CZipbar::applyUpdate()
{
    std::string status, progress, title;
    bool titleChanged;
    int total, position;
    {
        // Clearing the flag and copying the values under one lock means that a value stored
        // afterwards posts a new update. The controls are changed after the lock is released, so
        // the worker does not wait for them.
        std::lock_guard guard(m_lock);
        m_updatePosted = false;
        status = m_statusText;
        progress = m_progressText;
        title = m_title;
        titleChanged = m_titleChanged;
        m_titleChanged = false;
        total = m_total;
        position = m_position;
    }
    if (titleChanged)
        setWindowTitle(QString::fromStdString(title));
    m_statusLabel->setText(QString::fromStdString(status));
    m_progressLabel->setText(QString::fromStdString(progress));
    // The range is set before the value, since QProgressBar ignores a value outside its range. A
    // negative total counts as 0, and position 12 of 10 shows as 10.
    m_bar->setRange(0, std::max(total, 0));
    m_bar->setValue(std::clamp(position, 0, std::max(total, 0)));
}

void CZipbar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but the job must start once: assigning to a joinable
    // std::thread ends the program.
    if (m_started)
        return;
    m_started = true;
    setWindowTitle(m_caption.empty() ? TranslatedQ("Building movie") : QString::fromStdString(m_caption));
    m_cancelButton->setText(TranslatedQ("&Cancel"));
    // Runs after the caption is set, so a title still pending from SetTitle replaces the caption.
    applyUpdate();
    if (m_job)
        m_worker = std::thread([this] { runJob(); });
}

// The worker thread's entry point: whatever the job does, the dialog hears of
// its end.
void CZipbar::runJob()
{
    // Stays false when the job throws, so an exception is reported as a failure.
    bool succeeded = false;
    try {
        succeeded = m_job(m_stop.get_token());
    } catch (const std::bad_alloc&) {
        m_failure = Translated("Out of memory.");
        msglog_add("CZipbar::runJob ERROR[out of memory]\n");
    } catch (const std::exception& e) {
        m_failure = e.what();
        msglog_add("CZipbar::runJob ERROR[%s]\n", e.what());
    } catch (...) {
        m_failure = "unknown error";
        msglog_add("CZipbar::runJob ERROR[unknown]\n");
    }
    PostMessage(m_window, WM_KV_JOB_DONE, succeeded ? 1 : 0, 0);
}

void CZipbar::onMessage(const Message& message)
{
    if (message.message == WM_KV_PROGRESS_UPDATE)
        applyUpdate();
    else if (message.message == WM_KV_JOB_DONE)
        finish(message.wparam != 0);
}

void CZipbar::finish(bool succeeded)
{
    // The outcome is settled once; reject may already have set it to Cancelled.
    if (m_outcome != Outcome::Running)
        return;
    if (m_worker.joinable())
        m_worker.join(); // it has posted its last message; this returns at once
    // A stop request outranks the job's result: a job that returns true after Cancel still counts
    // as cancelled.
    if (m_stop.stop_requested()) {
        m_outcome = Outcome::Cancelled;
        const uint32_t now = GetTickCount();
        const auto [position, total] = progressPosition();
        // The unsigned difference stays right when the tick count wraps: a cancel at 4294967290
        // and an end at 10 give 16 ms.
        msglog_add("CZipbar: the cancelled job ended at %u ms, %u ms after the cancel, at step %d of %d\n",
            now, now - m_cancelTick, position, total);
    } else
        m_outcome = succeeded ? Outcome::Done : Outcome::Failed;
    applyUpdate();
    if (m_outcome == Outcome::Done)
        QDialog::accept();
    else
        QDialog::reject();
}

void CZipbar::reject()
{
    // With no worker of its own to wait for, or with the outcome already settled, the dialog
    // closes at once.
    if (!m_worker.joinable() || m_outcome != Outcome::Running) {
        if (m_outcome == Outcome::Running) {
            m_stop.request_stop(); // for a worker of the caller's own
            m_outcome = Outcome::Cancelled;
        }
        QDialog::reject();
        return;
    }
    // The job stops at its next check; WM_KV_JOB_DONE then ends the dialog.
    m_cancelTick = GetTickCount();
    const auto [position, total] = progressPosition();
    msglog_add("CZipbar: cancel requested at %u ms, at step %d of %d\n", m_cancelTick, position, total);
    m_stop.request_stop();
    m_cancelButton->setEnabled(false);
}

} // namespace kv
