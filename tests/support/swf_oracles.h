// Outside checkers of SWF files that share no code with Kelvaro: swf-parser
// and the Ruffle player in headless chromium (tests/web), and ffprobe.
//
// Tests that need the browser checks start with KV_SKIP_WITHOUT_WEB_CHECKS();
// the test is skipped, with the reason, only when node, tests/web/node_modules
// or chromium is missing.
#pragma once

#include "platform/geom.h"
#include "support/run_process.h"

#include <QImage>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kvtest {

// False, with the reason in `why`, when node, tests/web/node_modules or
// /usr/bin/chromium is missing.
bool webChecksAvailable(std::string* why = nullptr);

#define KV_SKIP_WITHOUT_WEB_CHECKS()                                                                         \
    do {                                                                                                     \
        std::string kvWhy_;                                                                                  \
        if (!::kvtest::webChecksAvailable(&kvWhy_))                                                          \
            GTEST_SKIP() << "browser checks unavailable: " << kvWhy_;                                        \
    } while (0)

// How long a browser check may run, browser start included. It only guards
// against a hang: on a busy machine a start alone can take a minute, and the
// checks' own times run on the page's clock, not the machine's.
inline constexpr int kBrowserCheckLimitMs = 300000;

// Runs a script of tests/web with node (the arguments after its path),
// taking its turn on the browser lock that every browser check shares.
ProcessResult runWebScript(const std::string& script, const std::vector<std::string>& args,
    std::chrono::milliseconds timeout = std::chrono::milliseconds(kBrowserCheckLimitMs + 10000));

struct SwfParserResult {
    bool ok = false;
    std::string json; // the whole movie as swf-parser reads it
    std::string error; // stderr, or why it could not run
    // Top-level tags counted by swf-parser's own names ("ShowFrame",
    // "PlaceObject" for PlaceObject2 too, "DefineBitmap" for lossless bitmaps...).
    std::map<std::string, int> tagCounts;
    int frameCount = -1;
};

SwfParserResult runSwfParser(const std::filesystem::path& swf);

struct SwfClick {
    int timeMs = 0; // after the first rendered frame
    int x = 0, y = 0; // stage pixels
    // A click (press and release), or the pointer moved there (hovering),
    // moved there and pressed and held, or moved there and released.
    enum Kind { Click, Move, Press, Release } kind = Click;
};

// Text typed on the keyboard (into whatever has the focus, such as a text
// field clicked before).
struct SwfTyping {
    int timeMs = 0; // after the first rendered frame
    std::string text;
};

struct SwfPlayResult {
    bool ok = false;
    std::string error;
    std::vector<std::filesystem::path> pngs; // one per time, in the order given
    std::vector<QImage> images; // the same, decoded, Format_RGB32
    std::string metadataJson; // the player's metadata: width, height, frameRate, numFrames...
    std::vector<std::string> consoleErrors; // the page's console errors
    // playSwf only: the paths of the test server the movie asked for (links
    // it opened), in order.
    std::vector<std::string> requests;
    // playPage only:
    std::string pageTitle; // the document's title
    std::string pageText; // the page's visible text
    std::vector<std::string> blocked; // outside addresses the page asked for (refused)
    double loadedMs = 0; // when the player had the movie, ms after the page's navigation started
};

// Plays `swf` at `stage` pixels and takes a screenshot of the player area at
// each of `timesMs` after the first rendered frame, on the page's own clock
// (which stands still while the machine is slow). The PNGs go to `outDir`
// (default: "<swf stem>-shots" beside the movie). The run is bounded by
// `timeoutMs`, a guard against a hang.
SwfPlayResult playSwf(const std::filesystem::path& swf, kv::Size stage, const std::vector<int>& timesMs,
    const std::vector<SwfClick>& clicks = {}, std::filesystem::path outDir = {},
    int timeoutMs = kBrowserCheckLimitMs);
// The same with typing between the pointer's moves.
SwfPlayResult playSwfTyping(const std::filesystem::path& swf, kv::Size stage, const std::vector<int>& timesMs,
    const std::vector<SwfClick>& clicks, const std::vector<SwfTyping>& typing);

// How playPage opens a page: from a local web server, or straight from the
// disk as a file:// URL.
enum class PageVia { Http, File };

// Opens an exported movie's HTML page in a window of `window` pixels and takes
// screenshots of the player the page made (as playSwf; click positions are
// stage pixels). Over http the page gets the files of its folder and the
// folders below it; every request for another address is refused (and listed
// in `blocked`): nothing goes to the network.
// With PageBrowser::Firefox the page opens in Debian's firefox-esr instead
// (shots only: no clicks).
enum class PageBrowser { Chromium, Firefox };
SwfPlayResult playPage(const std::filesystem::path& page, kv::Size window, const std::vector<int>& timesMs,
    const std::vector<SwfClick>& clicks = {}, std::filesystem::path outDir = {},
    int timeoutMs = kBrowserCheckLimitMs, PageVia via = PageVia::Http,
    PageBrowser browser = PageBrowser::Chromium);

// How an exported movie's page loaded, on the machine's own clock
// (tests/web/page_loading.mjs). Times are ms after the page's navigation
// started; -1 when it never happened.
struct PageLoadResult {
    bool ok = false;
    std::string error;
    double firstFrameMs = -1; // the first frame the page drew
    double signMs = -1; // the first frame that showed its loading sign
    std::vector<std::string> signTexts; // what the sign said, each change once
    std::vector<std::pair<std::string, double>> scripts; // scripts the page added: address, when
    double loadedMs = -1; // the player had the movie
    std::filesystem::path png; // the player's first picture
    QImage image; // the same, Format_RGB32
    std::vector<std::string> consoleErrors;
    std::vector<std::string> blocked; // outside addresses the page asked for (refused)
};
PageLoadResult loadPage(const std::filesystem::path& page, kv::Size window, std::filesystem::path outDir,
    PageVia via = PageVia::File, PageBrowser browser = PageBrowser::Chromium);

// True when firefox-esr is installed for PageBrowser::Firefox; else why says why.
bool firefoxAvailable(std::string* why = nullptr);

struct FfprobeStream {
    std::string codecType, codecName; // "video", "flashsv"...
    int width = 0, height = 0;
    double frameRate = 0; // r_frame_rate
    int frames = -1; // decoded frames (nb_read_frames), -1 unless counted
    int sampleRate = 0, channels = 0;
};

struct FfprobeResult {
    bool ok = false;
    std::string error; // ffprobe's stderr, or why it could not run
    std::string json; // ffprobe's own -of json output
    std::string formatName;
    double duration = 0;
    std::vector<FfprobeStream> streams;
};

// `ffprobe -show_format -show_streams`, decoding every frame when
// `countFrames` (exact, slower). ok is false when ffprobe reports an error.
FfprobeResult ffprobeStreams(const std::filesystem::path& file, bool countFrames = true);

} // namespace kvtest
