// In-view playback of the editing view. The GUI thread keeps the picture: a
// precise single-shot timer wakes it at the engine's next event (each 100-ms
// step of movie time), it draws the frames reached into the screen image,
// composes when a frame or pointer sample was reached or the visible objects
// changed, otherwise moves only the pointer, and moves the strip's position
// line. The sound thread starts the project's sounds on its own schedule and
// touches nothing but the sound sink, so stopping it is a bounded join.
#include "views/widgets/cam_view.h"

#include "core/document/glimpser.h"
#include "views/cursor_painter.h"
#include "views/playback/play_clock.h"
#include "views/playback/playback_engine.h"
#include "views/playback/playback_services.h"
#include "views/playback/sound_schedule.h"
#include "views/playback/sound_sink.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace kv {

namespace {

std::function<void()>& InstalledPlayStateListener()
{
    static std::function<void()> listener;
    return listener;
}

void TellPlayState()
{
    if (InstalledPlayStateListener())
        InstalledPlayStateListener()();
}

// The objects of two lists, order aside, are the same.
bool SameObjects(std::vector<Shap*> a, std::vector<Shap*> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

} // namespace

void SetPlayStateListener(std::function<void()> listener)
{
    InstalledPlayStateListener() = std::move(listener);
}

struct CCamView::PlayState {
    PlayState(PlaybackSetup setup, Clock& clock)
        : clock(clock)
        , engine(std::move(setup), clock.Now())
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
    }

    Clock& clock;
    PlaybackEngine engine;
    std::unique_ptr<SoundThread> sound;
    QTimer timer;
    bool savedShowTrack = false;
    std::vector<Shap*> drawn; // the objects of the last composition
    Size composedSize { -1, -1 }; // the back buffer the last composition filled
    PackingPause packingPaused; // packing ahead waits while the project plays
};

void CCamView::PlayStateDeleter::operator()(PlayState* play) const
{
    delete play;
}

void CCamView::Play()
{
    if (!m_core.document())
        return;
    if (IsPlaying()) {
        StopPlayback();
        return;
    }
    if (m_core.IsAtEnd())
        return;
    startPlayback(int(PlayMode::Normal));
}

void CCamView::FastForward()
{
    if (m_core.document() && !IsPlaying() && !m_core.IsAtEnd())
        startPlayback(int(PlayMode::FastForward));
}

void CCamView::Rewind()
{
    if (m_core.document() && !IsPlaying() && !m_core.IsAtStart())
        startPlayback(int(PlayMode::Rewind));
}

void CCamView::startPlayback(int mode)
{
    glimpser* doc = m_core.document();
    TimelineStrip* strip = CurrentTimelineStrip();
    if (!doc || !strip || !m_core.IsReady())
        return;

    PlaybackSetup setup;
    setup.start = strip->GetPosition();
    setup.documentStart = doc->start_time;
    setup.documentEnd = doc->end_time;
    setup.speed = doc->play_speed;
    setup.mode = PlayMode(mode);
    setup.frameTimes.reserve(doc->frames.size());
    for (const auto& frame : doc->frames)
        setup.frameTimes.push_back(frame->time);
    setup.sampleTimes.reserve(doc->track.samples.size());
    for (const mouse_item& sample : doc->track.samples)
        setup.sampleTimes.push_back(sample.time);
    setup.stopFlags = doc->stop_flags;
    std::sort(setup.stopFlags.begin(), setup.stopFlags.end());
    uint32_t low = 0, high = 0;
    if (strip->GetSelectedRange(low, high))
        setup.range = { { low, high } };

    Clock& clock = PlaybackClock();
    std::vector<SoundStart> starts;
    SoundSink* sink = nullptr;
    if (m_core.playSound && setup.mode == PlayMode::Normal) {
        const std::vector<SoundClip> clips = CollectSoundClips(*doc, m_core.scene, WaveFileLength);
        starts = MakeSoundSchedule(clips, int64_t(doc->start_time) + setup.start);
        // The sound output opens only for a playback that has something to play.
        if (!starts.empty() && (sink = PlaybackSoundSink()))
            sink->Restart();
    }

    {
        std::lock_guard lock(m_composeLock);
        m_core.Seek(setup.start);
        m_play.reset(new PlayState(std::move(setup), clock));
        m_play->savedShowTrack = m_core.showTrack;
        m_core.showTrack = false;
        composePlaying();
    }
    if (sink)
        m_play->sound
            = std::make_unique<SoundThread>(std::move(starts), PlaySpeed(doc->play_speed), clock, *sink);
    connect(&m_play->timer, &QTimer::timeout, this, &CCamView::playStep);
    viewport()->update();
    TellPlayState();
    playStep();
}

void CCamView::playStep()
{
    if (!m_play)
        return;
    PlaybackEngine& engine = m_play->engine;
    const PlayStep step = engine.Step(m_play->clock.Now());
    if (step.end != PlayEnd::None) {
        endPlayback(true, step.finalPosition);
        return;
    }
    {
        std::lock_guard lock(m_composeLock);
        m_core.Seek(step.position);
        if (step.redraw() || !SameObjects(m_core.VisibleObjects(), m_play->drawn)) {
            composePlaying();
            viewport()->update();
        } else if (m_core.zoom() == 100) {
            for (const Rect& r : drawPlayCursor(true))
                viewport()->update(QRect(r.left, r.top, r.width(), r.height()));
        }
    }
    TimelineStrip* strip = CurrentTimelineStrip();
    if (strip && strip->GetPosition() != step.position)
        strip->SetPosition(step.position, false);
    const int32_t wait = int32_t(engine.NextEventTick() - m_play->clock.Now());
    m_play->timer.start(std::max(0, wait));
}

void CCamView::composePlaying()
{
    if (!m_play)
        return;
    composeAll();
    drawPlayCursor(false);
    m_play->drawn = m_core.VisibleObjects();
    m_play->composedSize = m_composer.clientSize();
}

std::vector<Rect> CCamView::drawPlayCursor(bool direct)
{
    const glimpser* doc = m_core.document();
    const mouse_item* a = m_core.sample(m_core.currentSample());
    if (!doc || !a || m_core.scene != kSceneMovie)
        return {};
    const mouse_item* b = m_core.sample(m_core.currentSample() + 1);
    const Point scroll = GetScrollPosition();
    if (!b)
        return m_composer.DrawCursor(m_core, scroll, *a, a->x, a->y, false);
    const PointerPlace place = InterpolatedPointer(*a, *b, m_core.position(), doc->start_time);
    const bool beforeA = int64_t(doc->start_time) + m_core.position() < int64_t(a->time);
    return m_composer.DrawCursor(m_core, scroll, beforeA ? *a : *b, place.x, place.y, direct && place.direct);
}

void CCamView::paintPlaying(QPainter& painter, const QRect& area)
{
    // A new back buffer (the window was resized) holds nothing yet.
    if (!(m_play->composedSize == m_composer.clientSize()))
        composePlaying();
    painter.drawImage(area, m_composer.back(), area);
}

void CCamView::StopPlayback()
{
    if (m_play)
        endPlayback(false, 0);
}

void CCamView::endPlayback(bool ended, uint32_t finalPosition)
{
    std::unique_ptr<PlayState, PlayStateDeleter> play = std::move(m_play);
    play->timer.stop();
    if (play->sound)
        play->sound->Stop();
    m_core.showTrack = play->savedShowTrack;
    play.reset();

    // The normal picture of the position again, with the marks; the screen
    // image is made anew from the frame index.
    m_core.ForgetShownEntry();
    TimelineStrip* strip = CurrentTimelineStrip();
    if (ended && strip) {
        strip->SetPosition(finalPosition, true);
    } else if (m_core.document()) {
        std::lock_guard lock(m_composeLock);
        m_core.Seek(m_core.position());
    }
    viewport()->update();
    TellPlayState();
}

} // namespace kv
