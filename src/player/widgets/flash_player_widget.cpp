#include "player/widgets/flash_player_widget.h"

#include "platform/app_services.h"
#include "player/frame_control.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantMap>

#include <fstream>
#include <iterator>

#if KV_HAVE_WEBENGINE
#include <QBuffer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#endif

namespace kv {

namespace {

// The page: Ruffle fetches the movie with fetch(), which Qt 6.4 does not
// allow on custom schemes; XMLHttpRequest works there, so fetch of our own
// scheme goes through it. (Its wasm module comes from the script beside
// ruffle.js, which ruffle.js's own loader reads.)
const char kPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8">
<style>html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:#404040}
#stage{width:100%;height:100%}#stage>*{width:100%;height:100%;display:block}</style>
<script>
const nativeFetch = fetch.bind(window);
window.fetch = (input, init) => {
  const url = new URL(input.url || input, document.baseURI);
  if (url.protocol !== "app:") return nativeFetch(input, init);
  return new Promise((ok, fail) => {
    const x = new XMLHttpRequest();
    x.open("GET", url.href);
    x.responseType = "arraybuffer";
    x.onload = () => {
      if (x.status && x.status !== 200) { fail(new TypeError("not found: " + url.href)); return; }
      const r = new Response(x.response, { headers: { "Content-Type":
        url.pathname.endsWith(".wasm") ? "application/wasm" : "application/octet-stream" } });
      Object.defineProperty(r, "url", { value: url.href });
      ok(r);
    };
    x.onerror = () => fail(new TypeError("cannot read " + url.href));
    x.send();
  });
};
window.RufflePlayer = { config: { publicPath: "ruffle/", autoplay: "on", unmuteOverlay: "hidden",
  splashScreen: false, contextMenu: "off", allowScriptAccess: true, polyfills: false,
  letterbox: "on", warnOnUnsupportedContent: false, logLevel: "error" } };
window.kv = { player: null, error: "", load: 0 };
window.addEventListener("error", (e) => { kv.error = String(e.message || e); });
window.addEventListener("unhandledrejection", (e) => { kv.error = String(e.reason); });
function kvLoad(load, scale) {
  const stage = document.getElementById("stage");
  stage.textContent = "";
  const p = RufflePlayer.newest().createPlayer();
  stage.appendChild(p);
  kv.player = p; kv.load = load;
  p.ruffle().load({ url: "movie.swf?" + load, allowScriptAccess: true, scale: scale }).catch((e) => { kv.error = String(e); });
}
function kvCall(name) {
  const p = kv.player;
  if (!p || typeof p[name] !== "function") return false;
  try { p[name](); return true; } catch (e) { kv.error = String(e); return false; }
}
function kvState() {
  const p = kv.player;
  const s = { load: kv.load, ready: false, frame: 0, total: 0, rate: 0, error: kv.error };
  if (!p) return s;
  const md = p.ruffle ? p.ruffle().metadata : null;
  if (md) { s.total = md.numFrames; s.rate = md.frameRate; }
  if (typeof p.kvFrame === "function") {
    try { s.frame = p.kvFrame() - 1; s.total = p.kvTotal(); s.ready = true; } catch (e) { }
  }
  return s;
}
</script>
<script src="ruffle/ruffle.js"></script>
</head><body><div id="stage"></div></body></html>
)";

std::vector<uint8_t> readFile(const std::filesystem::path& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = bool(in);
    return ok ? std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}) : std::vector<uint8_t>();
}

} // namespace

#if KV_HAVE_WEBENGINE

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

// The browser engine frees some of its own objects through a base class of
// another size, which AddressSanitizer reports in code we cannot change.
// Options named in ASAN_OPTIONS still win.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

namespace {

constexpr const char* kScheme = "app";

// Serves the page, the movie and the player's files; nothing else.
class PlayerSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    PlayerSchemeHandler(QString playerFolder, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent)
        , m_folder(std::move(playerFolder))
    {
    }

    QByteArray movie;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QString path = job->requestUrl().path();
        QByteArray data, mime;
        if (path == QLatin1String("/player.html")) {
            data = QByteArray(kPage);
            mime = "text/html";
        } else if (path == QLatin1String("/movie.swf")) {
            data = movie;
            mime = "application/x-shockwave-flash";
        } else if (path.startsWith(QLatin1String("/ruffle/"))) {
            const QString name = path.mid(8);
            // Only the files of the player's own folder.
            if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            QFile file(m_folder + QLatin1Char('/') + name);
            if (!file.open(QIODevice::ReadOnly)) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            data = file.readAll();
            mime = name.endsWith(QLatin1String(".wasm")) ? "application/wasm" : "text/javascript";
        } else {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(data);
        buffer->open(QIODevice::ReadOnly);
        job->reply(mime, buffer);
    }

private:
    QString m_folder;
};

} // namespace

// The view with a profile of its own (off the record, nothing written to the
// disk) whose scheme handler serves this player's movie.
class PlayerPage : public QObject {
public:
    PlayerPage(QString playerFolder, QWidget* host)
        : QObject(host)
        , profile(new QWebEngineProfile(this))
        , handler(new PlayerSchemeHandler(std::move(playerFolder), this))
    {
        profile->installUrlSchemeHandler(kScheme, handler);
        view = new QWebEngineView(host);
        page = new QWebEnginePage(profile, view);
        page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        page->setBackgroundColor(QColor(0x40, 0x40, 0x40));
        view->setPage(page);
        view->setContextMenuPolicy(Qt::NoContextMenu);
    }
    ~PlayerPage() override
    {
        // The page goes before its profile.
        delete view;
    }

    QWebEngineProfile* profile;
    PlayerSchemeHandler* handler;
    QWebEngineView* view = nullptr;
    QWebEnginePage* page = nullptr;
    bool pageLoaded = false;
    QList<QString> pending; // scripts waiting for the page
};

void PrepareFlashPlayer()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed
        | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#if defined(__SANITIZE_ADDRESS__)
    // The shared GL context loads the system's GL driver, which is unloaded
    // at exit with blocks still in use; the leak check then finds them with
    // nothing left pointing at them. Kept loaded, its data still holds them.
    for (const char* driver : { "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so" })
        dlopen(driver, RTLD_NOW | RTLD_NODELETE);
#endif
}

bool FlashPlayerAvailable()
{
    return true;
}

FlashPlayerWidget::FlashPlayerWidget(QString playerFolder, QWidget* parent)
    : QWidget(parent)
    , m_page(new PlayerPage(std::move(playerFolder), this))
    , m_poll(new QTimer(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page->view);
    connect(m_page->page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_page->pageLoaded = ok;
        if (!ok)
            m_error = QStringLiteral("The player's page could not be loaded.");
        const QList<QString> scripts = std::exchange(m_page->pending, {});
        for (const QString& s : scripts)
            run(s);
    });
    m_page->page->setUrl(QUrl(QStringLiteral("app://kv/player.html")));
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, &FlashPlayerWidget::poll);
    m_sinceChange.start();
}

FlashPlayerWidget::~FlashPlayerWidget()
{
    m_poll->stop();
    delete m_page;
}

void FlashPlayerWidget::run(const QString& script)
{
    ++m_calls;
    if (!m_page->pageLoaded) {
        m_page->pending.append(script);
        return;
    }
    m_page->page->runJavaScript(script);
}

void FlashPlayerWidget::LoadMovie(std::vector<uint8_t> swf, bool play)
{
    std::optional<std::vector<uint8_t>> controlled = AddFrameControl(swf, { m_loop, play });
    const std::vector<uint8_t>& bytes = controlled ? *controlled : swf;
    m_page->handler->movie = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    m_error.clear();
    m_ready = false;
    m_frame = m_total = 0;
    m_playing = play;
    m_holding = false;
    ++m_load;
    m_sinceChange.restart();
    run(QStringLiteral("kvLoad(%1, \"%2\")").arg(m_load).arg(m_actualSize ? "noScale" : "showAll"));
    m_poll->start();
    emit stateChanged();
}

bool FlashPlayerWidget::LoadMoviePath(const std::filesystem::path& path, bool play)
{
    bool ok = false;
    std::vector<uint8_t> bytes = readFile(path, ok);
    if (ok)
        LoadMovie(std::move(bytes), play);
    return ok;
}

void FlashPlayerWidget::Play()
{
    run(QStringLiteral("kvCall('kvPlay')"));
    m_playing = true;
    m_holding = false;
    m_sinceChange.restart();
    emit stateChanged();
}

void FlashPlayerWidget::Stop()
{
    run(QStringLiteral("kvCall('kvStop')"));
    m_playing = false;
    m_holding = true;
    m_holdCall = m_calls;
    emit stateChanged();
}

void FlashPlayerWidget::Rewind()
{
    run(QStringLiteral("kvCall('kvRewind')"));
    m_playing = false;
    m_holding = true;
    m_holdCall = m_calls;
    emit stateChanged();
}

void FlashPlayerWidget::poll()
{
    if (!m_page->pageLoaded)
        return;
    const int load = m_load;
    // The page runs scripts in the order they were sent: a poll sent after
    // Stop or Rewind sees the movie where the call left it.
    const int sent = m_calls;
    m_page->page->runJavaScript(QStringLiteral("kvState()"), [this, load, sent](const QVariant& v) {
        if (load == m_load)
            takeState(v, sent >= m_holdCall);
    });
}

void FlashPlayerWidget::takeState(const QVariant& state, bool afterHold)
{
    const QVariantMap s = state.toMap();
    if (s.value(QStringLiteral("load")).toInt() != m_load)
        return;
    const bool wasReady = m_ready;
    const int frame = s.value(QStringLiteral("frame")).toInt();
    const int total = s.value(QStringLiteral("total")).toInt();
    const double rate = s.value(QStringLiteral("rate")).toDouble();
    const QString error = s.value(QStringLiteral("error")).toString();
    bool changed = frame != m_frame || total != m_total || error != m_error;
    m_ready = s.value(QStringLiteral("ready")).toBool();
    if (rate > 0)
        m_frameRate = rate;
    // A poll sent before Stop or Rewind may still report a frame the movie
    // moved to before the call arrived; the first one sent after it reports
    // where the call left the movie.
    const bool settling = m_holding && afterHold;
    if (settling) {
        m_holding = false;
        changed = true;
    }
    if (frame != m_frame) {
        m_sinceChange.restart();
        if (!m_playing && !m_holding && !settling && wasReady)
            m_playing = true;
    } else if (m_playing && m_ready) {
        // The movie stopped itself (a stop action, or its last frame) when
        // its frame stood still for more than two frames' time.
        const qint64 still = qint64(2000 / std::max(m_frameRate, 1.0)) + 300;
        if (m_sinceChange.elapsed() > still) {
            m_playing = false;
            changed = true;
        }
    }
    m_frame = frame;
    m_total = total;
    m_error = error;
    if (changed || m_ready != wasReady)
        emit stateChanged();
}

#else // without Qt WebEngine

class PlayerPage { };

void PrepareFlashPlayer() { }

bool FlashPlayerAvailable()
{
    return false;
}

FlashPlayerWidget::FlashPlayerWidget(QString, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* notice
        = new QLabel(TranslatedQ("This copy of Kelvo was built without a Flash movie player."), this);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    layout->addWidget(notice);
}

FlashPlayerWidget::~FlashPlayerWidget() = default;

void FlashPlayerWidget::LoadMovie(std::vector<uint8_t>, bool)
{
    m_error = QStringLiteral("no player");
}

bool FlashPlayerWidget::LoadMoviePath(const std::filesystem::path& path, bool play)
{
    bool ok = false;
    readFile(path, ok);
    return ok;
}

void FlashPlayerWidget::Play() { }
void FlashPlayerWidget::Stop() { }
void FlashPlayerWidget::Rewind() { }
void FlashPlayerWidget::poll() { }
void FlashPlayerWidget::takeState(const QVariant&, bool) { }
void FlashPlayerWidget::run(const QString&) { }

#endif

} // namespace kv
