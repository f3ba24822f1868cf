/*
 * Hands files to outside programs and turns their JSON output into plain result structs. Each
 * check builds an argument list, runs node or ffprobe as a child process, and reports failure
 * through ok and error instead of throwing on a bad exit. The checks that start a browser first
 * take a lock shared by all test processes; the swf-parser and ffprobe checks run without it.
 * Playing a movie and playing a page share one runner and differ only in their arguments.
 */
#include "support/swf_oracles.h"

#include "support/run_process.h"
#include "support/test_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kvtest {

namespace {

const std::filesystem::path kChromium = "/usr/bin/chromium";
const std::filesystem::path kFirefox = "/usr/bin/firefox-esr";

std::filesystem::path webDir()
{
    return std::filesystem::path(KV_SOURCE_DIR) / "tests" / "web";
}

// Text that is not a JSON object gives an empty object, so later lookups yield defaults instead of
// failing.
QJsonObject parseObject(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// One browser at a time across all test processes: each launch compiles the
// player's large wasm module, and several at once starve each other until
// chromium gives up.
class BrowserLock {
public:
    // flock waits until the present holder is done. O_CLOEXEC keeps the descriptor out of the
    // programs started under the lock; a browser process left behind would otherwise keep it
    // locked. If the file cannot be opened, the check goes on without a lock. Never nest two of
    // these in one thread: the second opens the file anew and would wait for the first forever.
    BrowserLock()
        : m_fd(::open((std::filesystem::temp_directory_path() / "kelvaro-browser-checks.lock").c_str(),
            O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~BrowserLock()
    {
        // Closing the only descriptor releases the lock. The file itself stays, so that all
        // processes keep locking the same one.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice and drop the lock early.
    BrowserLock(const BrowserLock&) = delete;
    BrowserLock& operator=(const BrowserLock&) = delete;

private:
    int m_fd;
};

} // namespace

// Only the first missing item is reported, and an empty reason means everything was found. On
// success `why` is cleared too.
bool webChecksAvailable(std::string* why)
{
    std::string reason;
    if (!onPath("node"))
        reason = "node is not on PATH";
    else if (!std::filesystem::is_directory(webDir() / "node_modules"))
        reason = "no " + (webDir() / "node_modules").string() + " (run npm ci there, or ./test.sh)";
    else if (!std::filesystem::exists(kChromium))
        reason = kChromium.string() + " is not installed";
    if (why)
        *why = reason;
    return reason.empty();
}

bool firefoxAvailable(std::string* why)
{
    std::string reason;
    // The first call fills in the reason when the common needs are missing, and the && then keeps
    // that reason from being overwritten by the Firefox one.
    if (webChecksAvailable(&reason) && !std::filesystem::exists(kFirefox))
        reason = kFirefox.string() + " is not installed (scripts/install-deps.sh installs it)";
    if (why)
        *why = reason;
    return reason.empty();
}

ProcessResult runWebScript(
    const std::string& script, const std::vector<std::string>& args, std::chrono::milliseconds timeout)
{
    std::vector<std::string> argv = { "node", (webDir() / script).string() };
    argv.insert(argv.end(), args.begin(), args.end());
    // The lock comes before the process starts, so waiting for another test's browser does not use
    // up the timeout.
    BrowserLock lock;
    return runProcess(argv, timeout);
}

SwfParserResult runSwfParser(const std::filesystem::path& swf)
{
    SwfParserResult r;
    std::string why;
    // Parsing needs no browser, so a missing chromium must not stop it. webChecksAvailable is
    // called only for its wording: it tests these same two conditions first.
    if (!onPath("node") || !std::filesystem::is_directory(webDir() / "node_modules")) {
        webChecksAvailable(&why);
        r.error = why;
        return r;
    }
    ProcessResult p
        = runProcess({ "node", (webDir() / "parse.mjs").string(), swf.string() }, std::chrono::seconds(60));
    // Only the output is moved away; the error text and exit state of p are still read below.
    r.json = std::move(p.out);
    r.error = p.started ? p.err : "node could not be started";
    r.ok = p.ok();
    if (!r.ok)
        return r;
    QJsonObject movie = parseObject(r.json);
    // A missing frame count becomes -1, which cannot be mistaken for a movie with 0 frames.
    r.frameCount = movie["header"].toObject()["frameCount"].toInt(-1);
    for (const QJsonValue& tag : movie["tags"].toArray())
        ++r.tagCounts[tag.toObject()["typeName"].toString().toStdString()];
    return r;
}

namespace {

std::vector<std::string> stringsOf(const QJsonValue& array)
{
    std::vector<std::string> out;
    for (const QJsonValue& v : array.toArray())
        out.push_back(v.toString().toStdString());
    return out;
}

// Runs play.mjs with `what` (--swf FILE or --page FILE) and the shots and clicks.
SwfPlayResult runPlayScript(std::vector<std::string> what, kv::Size size, const std::vector<int>& timesMs,
    const std::vector<SwfClick>& clicks, const std::filesystem::path& outDir, int timeoutMs,
    const std::vector<SwfTyping>& typing = {})
{
    SwfPlayResult r;
    if (!webChecksAvailable(&r.error))
        return r;
    std::vector<std::string> argv = { "node", (webDir() / "play.mjs").string() };
    argv.insert(argv.end(), what.begin(), what.end());
    for (std::string arg :
        { std::string("--width"), std::to_string(size.cx), std::string("--height"), std::to_string(size.cy),
            std::string("--out"), outDir.string(), std::string("--timeout"), std::to_string(timeoutMs) })
        argv.push_back(arg);
    for (int t : timesMs) {
        argv.push_back("--shot");
        argv.push_back(std::to_string(t));
    }
    for (const SwfClick& c : clicks) {
        // Indexed by SwfClick::Kind, so the order must match the enum: Click, Move, Press,
        // Release.
        static const char* const options[] = { "--click", "--move", "--down", "--up" };
        argv.push_back(options[c.kind]);
        // Time, x and y joined by colons: 500 ms at (10, 20) becomes "500:10:20".
        argv.push_back(std::to_string(c.timeMs) + ":" + std::to_string(c.x) + ":" + std::to_string(c.y));
    }
    for (const SwfTyping& t : typing) {
        argv.push_back("--type");
        argv.push_back(std::to_string(t.timeMs) + ":" + t.text);
    }
    // The script stops itself at timeoutMs; this is the backstop. A browser
    // that died on its own or never loaded the player (not a wrong picture)
    // gets two more tries.
    BrowserLock lock;
    // The 10 extra seconds let the script reach its own limit first and say what went wrong: with
    // the default of 300000 ms it is killed only at 310000.
    ProcessResult p = runProcess(argv, std::chrono::milliseconds(timeoutMs + 10000));
    // At most three runs in all. A node that could not start is not tried again.
    for (int retry = 0; retry < 2 && !p.ok() && p.started; ++retry)
        p = runProcess(argv, std::chrono::milliseconds(timeoutMs + 10000));
    if (!p.ok()) {
        // The order matters: the exit code is quoted only for a process that started and ended by
        // itself.
        r.error = !p.started ? "node could not be started"
            : p.timedOut     ? "play.mjs did not finish: " + p.err
                             : "play.mjs exited with " + std::to_string(p.exitCode) + ": " + p.err;
        return r;
    }
    QJsonObject out = parseObject(p.out);
    r.metadataJson = QJsonDocument(out["metadata"].toObject()).toJson(QJsonDocument::Compact).toStdString();
    r.consoleErrors = stringsOf(out["consoleErrors"]);
    r.pageTitle = out["title"].toString().toStdString();
    r.pageText = out["text"].toString().toStdString();
    r.blocked = stringsOf(out["blocked"]);
    r.loadedMs = out["loadedMs"].toDouble();
    r.requests = stringsOf(out["requests"]);
    for (const QJsonValue& shot : out["shots"].toArray()) {
        std::filesystem::path png = shot.toString().toStdString();
        // Each picture is decoded here, so a missing or broken PNG fails the run at once with its
        // name. Pictures read before it stay in the result.
        QImage image(QString::fromStdString(png.string()));
        if (image.isNull()) {
            r.error = "cannot decode " + png.string();
            return r;
        }
        r.pngs.push_back(png);
        r.images.push_back(image.convertToFormat(QImage::Format_RGB32));
    }
    // Callers pair images with times by index, so a short or long list counts as a failure.
    r.ok = r.images.size() == timesMs.size();
    if (!r.ok)
        r.error = "play.mjs returned " + std::to_string(r.images.size()) + " screenshots for "
            + std::to_string(timesMs.size()) + " times";
    return r;
}

// For "a/movie.swf" with no folder given this is "a/movie-shots".
std::filesystem::path shotsFolder(const std::filesystem::path& file, std::filesystem::path outDir)
{
    return outDir.empty() ? file.parent_path() / (file.stem().string() + "-shots") : outDir;
}

} // namespace

SwfPlayResult playSwf(const std::filesystem::path& swf, kv::Size stage, const std::vector<int>& timesMs,
    const std::vector<SwfClick>& clicks, std::filesystem::path outDir, int timeoutMs)
{
    return runPlayScript(
        { "--swf", swf.string() }, stage, timesMs, clicks, shotsFolder(swf, outDir), timeoutMs);
}

SwfPlayResult playSwfTyping(const std::filesystem::path& swf, kv::Size stage, const std::vector<int>& timesMs,
    const std::vector<SwfClick>& clicks, const std::vector<SwfTyping>& typing)
{
    return runPlayScript({ "--swf", swf.string() }, stage, timesMs, clicks, shotsFolder(swf, {}),
        kBrowserCheckLimitMs, typing);
}

SwfPlayResult playPage(const std::filesystem::path& page, kv::Size window, const std::vector<int>& timesMs,
    const std::vector<SwfClick>& clicks, std::filesystem::path outDir, int timeoutMs, PageVia via,
    PageBrowser browser)
{
    return runPlayScript({ "--page", page.string(), "--via", via == PageVia::File ? "file" : "http",
                             "--browser", browser == PageBrowser::Firefox ? "firefox" : "chromium" },
        window, timesMs, clicks, shotsFolder(page, outDir), timeoutMs);
}

PageLoadResult loadPage(const std::filesystem::path& page, kv::Size window, std::filesystem::path outDir,
    PageVia via, PageBrowser browser)
{
    PageLoadResult r;
    // A suffix other than "-shots" keeps these pictures apart from those of playPage for the same
    // page.
    if (outDir.empty())
        outDir = page.parent_path() / (page.stem().string() + "-loading");
    // runWebScript takes the browser lock itself, so this function must not hold one.
    const ProcessResult p = runWebScript("page_loading.mjs",
        { "--page", page.string(), "--width", std::to_string(window.cx), "--height",
            std::to_string(window.cy), "--out", outDir.string(), "--via",
            via == PageVia::File ? "file" : "http", "--browser",
            browser == PageBrowser::Firefox ? "firefox" : "chromium" });
    r.error = p.started ? p.err : "node could not be started";
    if (!p.ok())
        return r;
    const QJsonObject o = parseObject(p.out);
    // A null or absent time means the event did not happen and becomes -1; a real 0 is kept.
    const auto time = [&](const char* key) { return o[key].isDouble() ? o[key].toDouble() : -1.0; };
    r.firstFrameMs = time("firstFrameMs");
    r.signMs = time("signMs");
    r.loadedMs = time("loadedMs");
    r.signTexts = stringsOf(o["signTexts"]);
    for (const QJsonValue& v : o["scripts"].toArray())
        r.scripts.emplace_back(v.toObject()["src"].toString().toStdString(), v.toObject()["ms"].toDouble());
    r.consoleErrors = stringsOf(o["consoleErrors"]);
    r.blocked = stringsOf(o["blocked"]);
    r.png = o["shot"].toString().toStdString();
    // Converting a null image gives a null image, so one test below covers both a missing path and
    // an unreadable file.
    r.image = QImage(QString::fromStdString(r.png.string())).convertToFormat(QImage::Format_RGB32);
    r.ok = !r.image.isNull();
    if (!r.ok)
        r.error = "no screenshot of the player: " + p.out;
    return r;
}

FfprobeResult ffprobeStreams(const std::filesystem::path& file, bool countFrames)
{
    FfprobeResult r;
    std::vector<std::string> argv
        = { "ffprobe", "-v", "error", "-of", "json", "-show_format", "-show_streams" };
    if (countFrames)
        argv.push_back("-count_frames");
    argv.push_back(file.string());
    ProcessResult p = runProcess(argv, std::chrono::seconds(60));
    r.json = std::move(p.out);
    r.error = p.started ? p.err : "ffprobe could not be started";
    // ffprobe can exit with success after printing decoding errors. With "-v error" it prints
    // nothing else, so any text on stderr counts as a failure.
    r.ok = p.ok() && r.error.empty();
    // The output is read even after a failure, so a damaged file may still show the streams that
    // were found.
    QJsonObject doc = parseObject(r.json);
    QJsonObject format = doc["format"].toObject();
    r.formatName = format["format_name"].toString().toStdString();
    // ffprobe writes duration, sample_rate and nb_read_frames as JSON strings, but width, height
    // and channels as numbers. Calling toInt directly on a string value would give 0.
    r.duration = format["duration"].toString().toDouble();
    for (const QJsonValue& v : doc["streams"].toArray()) {
        QJsonObject s = v.toObject();
        FfprobeStream st;
        st.codecType = s["codec_type"].toString().toStdString();
        st.codecName = s["codec_name"].toString().toStdString();
        st.width = s["width"].toInt();
        st.height = s["height"].toInt();
        // The rate is a fraction: "30000/1001" gives about 29.97. "0/0", used for streams without
        // a frame rate, leaves it at 0.
        QStringList rate = s["r_frame_rate"].toString().split('/');
        if (rate.size() == 2 && rate[1].toDouble() != 0)
            st.frameRate = rate[0].toDouble() / rate[1].toDouble();
        // The key is present only when frames were counted, so -1 stays apart from a counted 0.
        if (s.contains("nb_read_frames"))
            st.frames = s["nb_read_frames"].toString().toInt();
        st.sampleRate = s["sample_rate"].toString().toInt();
        st.channels = s["channels"].toInt();
        r.streams.push_back(st);
    }
    return r;
}

} // namespace kvtest
