// Application services for tests: records every message box and answers it
// from a queue of scripted answers, translates from a map, and keeps its data,
// documents and temporary folders in a private temporary folder.
//
// Install it with ScopedAppServices, which restores the services installed
// before when it goes. May be called from any thread.
#pragma once

#include "platform/app_services.h"
#include "support/temp_dir.h"

#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kvtest {

class FakeAppServices : public kv::AppServices {
public:
    struct Box {
        std::string text;
        unsigned style;
        std::string caption; // empty: the product name
    };

    // The program folder is the build's bin/data.
    FakeAppServices();
    explicit FakeAppServices(std::filesystem::path programFolder);

    // The next message boxes answer these, in order; once the queue is empty
    // a box gives its default answer (kv::DefaultMessageBoxAnswer).
    void queueAnswer(int answer);
    void setTranslation(const std::string& from, const std::string& to);

    std::vector<Box> boxes() const;
    // The text of every box shown (from the one numbered `from` on), in order.
    std::vector<std::string> boxTexts(size_t from = 0) const;
    size_t boxCount() const;

    void TranslateString(std::string& text) override;
    int ShowMainMessageBox(const std::string& text, unsigned style, const std::string& caption = {}) override;
    std::filesystem::path GetProgramFolder() override { return m_programFolder; }
    std::filesystem::path GetDataFolder() override { return m_root / "data"; }
    // CSIDL_PERSONAL is the folder "documents" in the private folder.
    std::filesystem::path GetSpecialFolder(int folder, bool create) override;
    std::filesystem::path GetTemporaryFolder() override { return m_root / "tmp"; }

private:
    TempDir m_root;
    std::filesystem::path m_programFolder;
    mutable std::mutex m_lock;
    std::deque<int> m_answers;
    std::vector<Box> m_boxes;
    std::map<std::string, std::string> m_translations;
};

// Installs services for the lifetime of the guard.
class ScopedAppServices {
public:
    explicit ScopedAppServices(kv::AppServices& services)
        : m_previous(kv::setAppServices(&services))
    {
    }
    ~ScopedAppServices() { kv::setAppServices(m_previous); }
    ScopedAppServices(const ScopedAppServices&) = delete;
    ScopedAppServices& operator=(const ScopedAppServices&) = delete;

private:
    kv::AppServices* m_previous;
};

} // namespace kvtest
