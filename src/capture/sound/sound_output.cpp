/*
 * Sends 16-bit stereo blocks to the platform's audio output through a device object that is kept
 * only from a successful Open until Close. Open goes on trying for as long as the prompt agrees;
 * Write, Pending and Close also work without the object.
 */
#include "capture/sound/sound_output.h"

#include "core/util/msglog.h"
#include "platform/audio/audio_out.h"

namespace kv {

namespace {

constexpr const char* kInUseText
    = "The sound hardware is in use by another app.\n\nSelect Retry to try to start "
      "sound again or Cancel to run This Application with no sound.";
constexpr const char* kInUseCaption = "Sound not available";

class DeviceSoundOutput : public SoundOutput {
public:
    explicit DeviceSoundOutput(SoundRetryPrompt prompt)
        : m_prompt(std::move(prompt))
    {
    }

    bool Open(int rate) override
    {
        AudioFormat format;
        format.channels = 2;
        format.bitsPerSample = 16;
        format.samplesPerSecond = rate;
        for (;;) {
            m_out = std::make_unique<AudioOut>();
            // Both steps must succeed before the object is kept, because Write and Pending take
            // its presence for an open output.
            if (m_out->open("", format) && m_out->start())
                return true;
            // The text is fetched first, as the reset destroys the object that supplies it.
            m_error = m_out->errorText();
            m_out.reset();
            if (!m_prompt || !m_prompt(kInUseText, kInUseCaption)) {
                msglog_add("hw in use\n");
                return false;
            }
        }
    }
    void Close() override { m_out.reset(); }
    bool Write(const int16_t* samples, size_t bytes) override
    {
        return m_out && m_out->queue(samples, bytes);
    }
    // 0 means either that everything has played or that no device is open.
    size_t Pending() const override { return m_out ? m_out->queuedBytes() : 0; }
    std::string ErrorText() const override { return m_error; }

private:
    SoundRetryPrompt m_prompt;
    std::unique_ptr<AudioOut> m_out;
    std::string m_error;
};

} // namespace

std::unique_ptr<SoundOutput> MakeDeviceSoundOutput(SoundRetryPrompt prompt)
{
    return std::make_unique<DeviceSoundOutput>(std::move(prompt));
}

} // namespace kv
