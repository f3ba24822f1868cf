/*
 * Plays the application's services from a script: tests queue answers and translations, the code
 * under test consumes them, and the tests then read back the recorded boxes. One mutex guards the
 * answers, boxes and translations, and the readers return copies, so a test can inspect them while
 * other threads show boxes.
 */
#include "support/fake_app_services.h"
#include "support/test_paths.h"

namespace kvtest {

FakeAppServices::FakeAppServices()
    : FakeAppServices(std::filesystem::path(KV_BINARY_DIR) / "bin" / "data")
{
}

FakeAppServices::FakeAppServices(std::filesystem::path programFolder)
    : m_programFolder(std::move(programFolder))
{
    std::filesystem::create_directories(m_root / "data");
    std::filesystem::create_directories(m_root / "tmp");
}

void FakeAppServices::queueAnswer(int answer)
{
    std::lock_guard guard(m_lock);
    m_answers.push_back(answer);
}

void FakeAppServices::setTranslation(const std::string& from, const std::string& to)
{
    std::lock_guard guard(m_lock);
    m_translations[from] = to;
}

std::vector<FakeAppServices::Box> FakeAppServices::boxes() const
{
    std::lock_guard guard(m_lock);
    return m_boxes;
}

std::vector<std::string> FakeAppServices::boxTexts(size_t from) const
{
    std::lock_guard guard(m_lock);
    std::vector<std::string> texts;
    // A count taken before an action and passed as `from` selects only the later boxes; one past
    // the end gives an empty list.
    for (size_t i = from; i < m_boxes.size(); ++i)
        texts.push_back(m_boxes[i].text);
    return texts;
}

size_t FakeAppServices::boxCount() const
{
    std::lock_guard guard(m_lock);
    return m_boxes.size();
}

void FakeAppServices::TranslateString(std::string& text)
{
    std::lock_guard guard(m_lock);
    // The whole text must match a key; other text is left as it is.
    if (auto it = m_translations.find(text); it != m_translations.end())
        text = it->second;
}

int FakeAppServices::ShowMainMessageBox(const std::string& text, unsigned style, const std::string& caption)
{
    std::lock_guard guard(m_lock);
    // Recorded before an answer is chosen, so boxes answered by default are listed too.
    m_boxes.push_back({ text, style, caption });
    if (m_answers.empty())
        return kv::DefaultMessageBoxAnswer(style);
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::filesystem::path FakeAppServices::GetSpecialFolder(int folder, bool create)
{
    if (folder != kv::CSIDL_PERSONAL)
        return {};
    // The data and temporary folders exist from construction on, but this one only once a caller
    // asks for its creation.
    std::filesystem::path p = m_root / "documents";
    if (create)
        std::filesystem::create_directories(p);
    return p;
}

} // namespace kvtest
