/*
 * Builds the bar of an SWF preview and keeps it in step with a player it does not own.
 * ShowMovieInfo works out m_state from the file and the player; after that the timer and the Play,
 * Pause and Rewind clicks go through poll(), which refreshes m_state, and apply(), which copies it
 * to the widgets and repaints the facts line. The combo box stands for m_recent by index, and
 * choosing an entry hands that record to the callback given at construction.
 */
#include "shell/widgets/swf_preview/swf_info_view.h"

#include "core/util/msglog.h"
#include "platform/app_services.h"
#include "platform/shown_name.h"
#include "player/flash_player.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QUrl>

namespace kv {

namespace {

std::filesystem::path recentFile()
{
    return appServices().GetDataFolder() / kRecentMoviesFile;
}

void openInBrowser(const std::filesystem::path& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

} // namespace

CSwfInfoView::CSwfInfoView(std::function<void(const SwfMovieRecord&)> openRecent, QWidget* parent)
    : QWidget(parent)
    , m_openRecent(std::move(openRecent))
    , m_recent(ReadRecentMovies(recentFile()))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("infoBar"));
    setFixedHeight(kHeight);
    auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(TranslatedQ(text), this);
        b->setObjectName(QLatin1String(name));
        // Nothing can be clicked until apply() has a movie's state to enable the buttons from.
        b->setEnabled(false);
        return b;
    };
    m_files = new QComboBox(this);
    m_files->setObjectName(QStringLiteral("files"));
    m_files->setMinimumWidth(220);
    // Filled before currentIndexChanged is connected: the first item added to an empty combo box
    // becomes the current one, and the signal would open that movie at once.
    for (const SwfMovieRecord& r : m_recent)
        m_files->addItem(QString::fromStdString(ShownName(r.path)));
    m_folder = button("&Folder", "folder");
    m_browser = button("&Browser", "browser");
    m_rewind = button("&Rewind", "rewind");
    m_play = button("&Play", "play");
    m_pause = button("Pau&se", "pause");
    m_track = new QSlider(Qt::Horizontal, this);
    m_track->setObjectName(QStringLiteral("track"));
    m_track->setEnabled(false);
    // The trackbar only shows the position.
    m_track->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 4, 6, 0);
    row->addWidget(new QLabel(TranslatedQ("File:"), this));
    row->addWidget(m_files, 1);
    row->addWidget(m_folder);
    row->addWidget(m_browser);
    row->addSpacing(8);
    row->addWidget(m_rewind);
    row->addWidget(m_play);
    row->addWidget(m_pause);
    row->addWidget(m_track, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
    // The stretch pushes the controls to the top and leaves the space below them to the facts line
    // that paintEvent draws.
    column->addStretch(1);

    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_player)
            m_player->Play();
        // Refreshes at once, so that the buttons do not wait up to 200 ms for the next tick.
        poll();
    });
    connect(m_pause, &QPushButton::clicked, this, [this] {
        if (m_player)
            m_player->Stop();
        poll();
    });
    connect(m_rewind, &QPushButton::clicked, this, [this] {
        if (m_player)
            m_player->Rewind();
        poll();
    });
    connect(m_folder, &QPushButton::clicked, this, [this] { openInBrowser(MovieFolder(m_movie.path)); });
    connect(m_browser, &QPushButton::clicked, this, [this] { openInBrowser(MoviePage(m_movie.path)); });
    connect(m_files, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The signal also comes from ShowMovieInfo's own setCurrentIndex, which m_filling masks,
        // and with index -1 when nothing is selected.
        if (!m_filling && index >= 0 && size_t(index) < m_recent.size() && m_openRecent)
            m_openRecent(m_recent[size_t(index)]);
    });
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &CSwfInfoView::poll);
}

CSwfInfoView::~CSwfInfoView()
{
    m_timer->stop();
    std::error_code ec;
    // The error code is not looked at: without the folder the write below fails, and that is what
    // gets logged.
    std::filesystem::create_directories(recentFile().parent_path(), ec);
    if (FileResult r = WriteRecentMovies(recentFile(), m_recent); !r)
        msglog_add("The recent movies could not be saved: %s\n", r.error.c_str());
}

void CSwfInfoView::ShowMovieInfo(const SwfMovieRecord& movie, IFlashPlayer* player)
{
    m_player = player;
    m_movie = movie;
    // Returns before apply(), so the bar keeps the facts and button states it showed last.
    if (movie.path.empty() || !player) {
        m_timer->stop();
        return;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(movie.path, ec);
    const PlayerPoll poll { player->IsPlaying(), player->CurrentFrame(), player->TotalFrames() };
    // A size of -1 stands for a file whose size could not be read; such a movie is shown but does
    // not enter the recent list.
    m_state = MovieInfoState(m_movie, ec ? -1 : (long long)size, poll);
    if (!ec) {
        const size_t index = AddRecentMovie(m_recent, m_movie);
        m_filling = true;
        // A count that differs from m_recent is taken as a new record, which gets an entry at the
        // top; a movie already listed is only selected. m_filling must cover both calls, because
        // the signal is emitted inside them and would ask to open the movie that is being shown.
        if (m_files->count() != int(m_recent.size()))
            m_files->insertItem(0, QString::fromStdString(ShownName(m_movie.path)));
        m_files->setCurrentIndex(int(index));
        m_filling = false;
    }
    m_state.timer ? m_timer->start() : m_timer->stop();
    apply();
}

void CSwfInfoView::SetFrameActive(bool active)
{
    if (!active) {
        // Read before stop(), after which isActive() would be false and the poll could not be
        // resumed.
        m_timerBeforeDeactivate = m_timer->isActive();
        m_timer->stop();
    } else if (m_timerBeforeDeactivate) {
        m_timer->start();
    }
}

void CSwfInfoView::poll()
{
    if (!m_player || !m_state.timer)
        return;
    UpdateInfoBarState(m_state, { m_player->IsPlaying(), m_player->CurrentFrame(), m_player->TotalFrames() });
    apply();
}

void CSwfInfoView::apply()
{
    m_play->setEnabled(m_state.play);
    m_pause->setEnabled(m_state.pause);
    m_rewind->setEnabled(m_state.rewind);
    m_track->setEnabled(m_state.trackbar);
    // The range goes first: the slider clamps a value to its current range, so a position past the
    // previous movie's end would be cut short.
    m_track->setRange(0, m_state.trackMax);
    m_track->setValue(m_state.trackPos);
    m_folder->setEnabled(m_state.folder);
    m_browser->setEnabled(m_state.browser);
    update(infoRect());
}

QRect CSwfInfoView::infoRect() const
{
    // A bar 300 pixels wide gives a box 288 wide, in rows 34 to 53; a very narrow bar still gets
    // 10 pixels.
    return QRect(6, 34, std::max(width() - 12, 10), 20);
}

void CSwfInfoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

void CSwfInfoView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The etched line along the top.
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, 1, width(), 1);

    const QRect r = infoRect();
    p.setPen(Qt::black);
    p.setBrush(palette().color(QPalette::ToolTipBase));
    // One pixel less each way, since drawRect with a one-pixel pen reaches one pixel past the
    // rectangle's width and height.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::ToolTipText));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    int x = r.left() + 10;
    for (const InfoTextRun& run : InfoTextRuns(m_state.text)) {
        font.setWeight(run.bold ? QFont::Bold : QFont::Normal);
        p.setFont(font);
        const QString text = QString::fromStdString(run.text);
        // drawText takes the baseline, hence the ascent. The metrics are taken after the weight is
        // set, so a bold run moves x by its own, wider advance.
        p.drawText(QPoint(x, r.top() + 2 + QFontMetrics(font).ascent()), text);
        x += QFontMetrics(font).horizontalAdvance(text);
    }
}

} // namespace kv
