#include "views/playback/sound_sink.h"

#include "capture/sound/sound_engine.h"
#include "core/util/msglog.h"
#include "platform/app_services.h"
#include "platform/profile.h"

namespace kv {

void EngineSoundSink::Restart()
{
    std::lock_guard lock(m_lock);
    m_engine.snd_restart();
}

void EngineSoundSink::Update()
{
    std::lock_guard lock(m_lock);
    m_engine.snd_update({}, {}, {}, {});
}

void EngineSoundSink::StartLocalSound(const std::filesystem::path& path, double startSeconds)
{
    std::lock_guard lock(m_lock);
    m_engine.snd_start_local_sound(path.string(), 1.0f, startSeconds, 0, {});
}

void EngineSoundSink::StopAllSounds()
{
    std::lock_guard lock(m_lock);
    m_engine.snd_stop_all_sounds();
}

bool EngineSoundSink::PlayFromStart(const std::filesystem::path& path, std::function<void()> ended)
{
    std::lock_guard lock(m_lock);
    const std::string name = path.string();
    if (sfx_t* held = m_engine.snd_find_name(name, false)) {
        m_engine.snd_reload_sound(held);
    } else {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            return false;
    }
    m_engine.snd_start_local_sound(name, 1.0f, 0.0, 0, [ended = std::move(ended)](int event, int, SoundVec*) {
        if (event == 1 && ended)
            ended();
    });
    const sfx_t* sfx = m_engine.snd_find_name(name, false);
    return sfx && sfx->cache;
}

SoundSink* ProgramSoundSink()
{
    struct Program {
        std::unique_ptr<SoundEngine> engine;
        std::unique_ptr<EngineSoundSink> sink;
    };
    // Made once and kept to the end of the process: taking it down among
    // the static destructors could outlive the audio layer it stands on.
    static Program* program = new Program;
    // Until the output opens, every play tries it again.
    if (!program->sink) {
        // A device that does not open is offered to the user: Retry tries it
        // again, Cancel plays without sound this time.
        SoundRetryPrompt ask = [](const std::string& text, const std::string& caption) {
            return appServices().ShowMainMessageBox(text, MB_RETRYCANCEL, caption) == IDRETRY;
        };
        auto engine = std::make_unique<SoundEngine>(
            MakeDeviceSoundOutput(std::move(ask)), LoadSoundSettings(profile()));
        if (engine->snd_init()) {
            program->engine = std::move(engine);
            program->sink = std::make_unique<EngineSoundSink>(*program->engine);
        } else {
            msglog_add("playback: the sound output does not open; the project plays without sound\n");
        }
    }
    return program->sink.get();
}

} // namespace kv
