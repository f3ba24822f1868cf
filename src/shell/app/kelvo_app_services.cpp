/*
 * Serves the lower layers with translation, message boxes and folders. A box asked for on the GUI
 * thread runs directly and returns its answer; otherwise it is logged and queued there. The lock
 * guards only m_box, which is copied out before use.
 */
#include "shell/app/kelvo_app_services.h"

#include "core/util/msglog.h"
#include "shell/translation/translation_table.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace kv {

void KelvoAppServices::setMessageBox(MessageBoxFunction box)
{
    std::lock_guard guard(m_lock);
    m_box = std::move(box);
}

void KelvoAppServices::TranslateString(std::string& text)
{
    translationTable().TranslateString(text);
}

int KelvoAppServices::ShowMainMessageBox(const std::string& text, unsigned style, const std::string& caption)
{
    MessageBoxFunction box;
    {
        // The box runs on the copy, outside the lock: held during the call, the lock would block
        // other threads, and deadlock if the box set a new one.
        std::lock_guard guard(m_lock);
        box = m_box;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (box && app && QThread::currentThread() == app->thread())
        return box(text, style, caption);

    // The queued box's own answer is dropped; the caller gets the default without waiting.
    post(box, text, style, caption);
    return DefaultMessageBoxAnswer(style);
}

void KelvoAppServices::PostMainMessageBox(const std::string& text, unsigned style)
{
    MessageBoxFunction box;
    {
        std::lock_guard guard(m_lock);
        box = m_box;
    }
    // Queued even when called on the GUI thread, so the caller goes on before the box shows.
    post(box, text, style, {});
}

void KelvoAppServices::post(
    const MessageBoxFunction& box, const std::string& text, unsigned style, const std::string& caption)
{
    msglog_add("Message: %s", text.c_str());
    if (QCoreApplication* app = QCoreApplication::instance(); box && app) {
        // Shown when the GUI thread gets to it; this thread goes on at once.
        QMetaObject::invokeMethod(
            app, [box, text, style, caption] { box(text, style, caption); }, Qt::QueuedConnection);
    }
}

std::filesystem::path KelvoAppServices::GetProgramFolder()
{
    return defaultProgramFolder();
}

std::filesystem::path KelvoAppServices::GetDataFolder()
{
    std::filesystem::path folder = defaultDataFolder();
    std::error_code ec;
    // With an error code a failure does not throw; the path is returned regardless.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::filesystem::path KelvoAppServices::GetSpecialFolder(int folder, bool create)
{
    // Other folder numbers give an empty path.
    return folder == CSIDL_PERSONAL ? defaultDocumentsFolder(create) : std::filesystem::path();
}

std::filesystem::path KelvoAppServices::GetTemporaryFolder()
{
    return defaultTemporaryFolder();
}

} // namespace kv
