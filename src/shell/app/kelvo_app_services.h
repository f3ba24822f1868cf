// The application's services for the lower layers: the translation table,
// the main frame's message box and the program's folders.
#pragma once

#include "platform/app_services.h"

#include <functional>
#include <mutex>
#include <string>

namespace kv {

class KelvoAppServices final : public AppServices {
public:
    // Shows a box on the GUI thread and returns its answer.
    // An empty caption is the product name.
    using MessageBoxFunction
        = std::function<int(const std::string& text, unsigned style, const std::string& caption)>;

    // The box shown for ShowMainMessageBox; until one is set, boxes are only
    // logged and answered with their default. Any thread.
    void setMessageBox(MessageBoxFunction box);

    void TranslateString(std::string& text) override;
    // Needs a QCoreApplication for boxes from other threads (see AppServices).
    int ShowMainMessageBox(const std::string& text, unsigned style, const std::string& caption = {}) override;
    void PostMainMessageBox(const std::string& text, unsigned style) override;
    std::filesystem::path GetProgramFolder() override;
    // Created when missing.
    std::filesystem::path GetDataFolder() override;
    std::filesystem::path GetSpecialFolder(int folder, bool create) override;
    std::filesystem::path GetTemporaryFolder() override;

private:
    // Logs the box and posts it to the GUI thread (none without a box or an
    // application).
    static void post(
        const MessageBoxFunction& box, const std::string& text, unsigned style, const std::string& caption);

    std::mutex m_lock;
    MessageBoxFunction m_box;
};

} // namespace kv
