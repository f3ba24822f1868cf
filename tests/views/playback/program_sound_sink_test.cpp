// The program's sound sink on SDL: a sound device that does not open is
// offered to the user with Retry and Cancel, and is tried again at every
// play until it opens.
#include "views/playback/sound_sink.h"

#include "platform/app_services.h"
#include "support/fake_app_services.h"
#include "support/scoped_env.h"
#include "support/scoped_profile.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

const std::string kInUse
    = "The sound hardware is in use by another app.\n\nSelect Retry to try to start sound "
      "again or Cancel to run This Application with no sound.";

TEST(ProgramSoundSink, ADeviceThatDoesNotOpenIsAskedAboutAtEveryPlayUntilItOpens)
{
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed(services);
    kvtest::ScopedProfile profile;
    auto boxes = [&] { return services.boxes().size(); };
    {
        // No audio driver of that name: the device cannot be opened.
        kvtest::ScopedEnv busy("SDL_AUDIODRIVER", "kelvo-no-such-driver");
        services.queueAnswer(IDRETRY); // then Cancel, the default answer
        EXPECT_EQ(ProgramSoundSink(), nullptr);
        ASSERT_EQ(boxes(), 2u) << "Retry asks again";
        for (const kvtest::FakeAppServices::Box& box : services.boxes()) {
            EXPECT_EQ(box.text, kInUse);
            EXPECT_EQ(box.caption, "Sound not available");
            EXPECT_EQ(box.style & 0x0F, unsigned(MB_RETRYCANCEL));
        }
        // The next play tries again.
        EXPECT_EQ(ProgramSoundSink(), nullptr);
        EXPECT_EQ(boxes(), 3u);
    }
    kvtest::ScopedEnv available("SDL_AUDIODRIVER", "dummy");
    SoundSink* sink = ProgramSoundSink();
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(boxes(), 3u);
    EXPECT_EQ(ProgramSoundSink(), sink);

    // A device taken between two plays: each play's restart asks again.
    {
        kvtest::ScopedEnv busy("SDL_AUDIODRIVER", "kelvo-no-such-driver");
        sink->Restart();
        EXPECT_EQ(boxes(), 4u);
        sink->Restart();
        EXPECT_EQ(boxes(), 5u);
    }
    sink->Restart();
    EXPECT_EQ(boxes(), 5u);
}

} // namespace
} // namespace kv
