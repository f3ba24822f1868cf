/*
 * Computes the state of the preview's information bar from a movie record and the polled player.
 * MovieInfoState builds the whole bar once and ends with UpdateInfoBarState, which later polls can
 * call alone on the same state. InfoTextRuns cuts the finished facts line into bold and normal
 * pieces for drawing.
 */
#include "shell/preview/info_bar_state.h"

#include "core/util/fill_text.h"
#include "platform/app_services.h"
#include "platform/shown_name.h"

namespace kv {

namespace {

// The translation of a "%s" / "%d" template with the values filled in.
template <typename... Args> std::string format(const char* original, Args... args)
{
    return FillText(Translated(original), { FillValue(args)... });
}

} // namespace

InfoBarState MovieInfoState(SwfMovieRecord& movie, long long fileSize, const PlayerPoll& player)
{
    InfoBarState s;
    // The early return leaves all controls disabled and the timer off, as the defaults of
    // InfoBarState have them.
    if (fileSize < 0) {
        s.text = format("Not exist file : %s", ShownName(movie.path).c_str());
        return s;
    }
    // A larger size is capped at INT32_MAX instead of wrapping to a negative number.
    movie.fileSize = int32_t(std::min<long long>(fileSize, INT32_MAX));
    const std::string quality = Translated(movie.quality == 1 ? "high" : "low");
    // Both divisions round down: 12900 ms shows as 12s and 2047 bytes as 1kb.
    s.text = format("quality: %s | length: %ds | file size: %dkb | width: %d | height: %d", quality.c_str(),
        int(movie.length / 1000), int(movie.fileSize >> 10), int(movie.width), int(movie.height));
    s.trackbar = s.folder = s.browser = s.timer = true;
    UpdateInfoBarState(s, player);
    return s;
}

void UpdateInfoBarState(InfoBarState& state, const PlayerPoll& player)
{
    state.play = !player.playing;
    state.pause = player.playing;
    state.rewind = player.currentFrame != 0;
    state.trackMax = std::max(player.totalFrames, 0);
    state.trackPos = player.currentFrame;
}

std::vector<InfoTextRun> InfoTextRuns(const std::string& text)
{
    std::vector<InfoTextRun> runs;
    std::string collected;
    for (size_t i = 0; i < text.size(); ++i) {
        collected += text[i];
        const bool last = i + 1 == text.size();
        // "width: 5 | a" gives "width:" in bold, then " 5 |" and " a" in normal weight.
        if (text[i] == ':' || text[i] == '|' || last) {
            runs.push_back({ std::move(collected), text[i] == ':' });
            // A moved-from string has unspecified contents, so it is cleared before the next run.
            collected.clear();
        }
    }
    return runs;
}

std::filesystem::path MovieFolder(const std::filesystem::path& movie)
{
    return movie.parent_path();
}

std::filesystem::path MoviePage(const std::filesystem::path& movie)
{
    std::filesystem::path page = movie;
    return page.replace_extension(".html");
}

} // namespace kv
