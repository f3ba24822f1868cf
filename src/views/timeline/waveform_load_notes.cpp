/*
 * Collects the failure texts of a set of loads and hands them out joined, damaged files first,
 * when the count of pending loads reaches zero.
 */
#include "views/timeline/waveform_load_notes.h"

#include "core/document/glimpser.h"
#include "platform/app_services.h"

namespace kv {

std::string WaveformLoadNotes::Arrived(
    const std::filesystem::path& file, bool refused, const std::string& unreadable, bool shown)
{
    if (shown && refused)
        m_damaged += (m_damaged.empty() ? "" : "\n\n") + damaged_file_text(file.string(), 0);
    else if (shown && !unreadable.empty())
        m_unreadable += "\n" + file.filename().string() + ": " + unreadable + ".";
    // The count is unsigned, so a report beyond the expected number must not take it below zero.
    if (m_pending > 0)
        --m_pending;
    if (m_pending > 0 || (m_damaged.empty() && m_unreadable.empty()))
        return {};
    std::string text = m_damaged;
    if (!m_unreadable.empty())
        text += (text.empty() ? "" : "\n\n")
            + Translated("The sound cannot be shown on the timeline (its length and waveform):")
            + m_unreadable;
    // Emptied once told, so a further report cannot repeat these texts.
    m_damaged.clear();
    m_unreadable.clear();
    return text;
}

} // namespace kv
