/*
 * Checks how the mouse sounds of a project are read back as a choice and how a choice is turned
 * into sound objects. The fixture gives the document four timed samples and the program folder two
 * default sounds. Tests then add sounds to the object list, apply choices and compare the list
 * with the expected one. File handling is checked through the contents left in the project folder.
 */
#include "dialogs/mouse_sheet/mouse_sound_choice.h"

#include "mouse_fixture.h"
#include "objects/s_sound_a.h"

#include <gtest/gtest.h>

namespace {

using namespace kv;
using kvtest::ReadFile;
using kvtest::WriteFile;
namespace fs = std::filesystem;

// The parts of a sound object the tests compare; role is -1 for a generated sound, so it cannot
// pass for one with a role.
struct Made {
    int32_t time;
    std::string file;
    int32_t role;
    bool operator==(const Made&) const = default;
};

class MouseSounds : public kvtest::MouseSheetTest {
protected:
    MouseSounds()
    {
        WriteFile(app.GetProgramFolder() / kDefaultClickSound, "default click");
        WriteFile(app.GetProgramFolder() / kDefaultKeySound, "default key");
        // One sample of each kind at its own time, so a sound's start time tells which sample it
        // came from: clicks give 100 and 300, the key 400, and the move at 200 must give none.
        for (auto [kind, time] : { std::pair { SAMPLE_CLICK, 100 }, { SAMPLE_MOVE, 200 },
                 { SAMPLE_DOUBLE_CLICK, 300 }, { SAMPLE_KEY, 400 } }) {
            mouse_item s;
            s.kind = uint8_t(kind);
            s.time = uint32_t(time);
            doc.track.samples.push_back(s);
        }
    }

    // Leaves the start time alone, which is why such a sound is expected at time 0.
    void AddSound(const std::string& file, int32_t role, uint8_t generated = 0)
    {
        auto sound = std::make_unique<SSoundA>(0, 0);
        sound->fileName = file;
        sound->role = role;
        sound->generated = generated;
        objects().Shapes().AddLast(std::move(sound));
    }

    std::vector<Made> Sounds()
    {
        std::vector<Made> made;
        for (const auto& object : objects().Shapes().objects)
            if (object->type == SHAP_SOUND) {
                const auto& s = static_cast<const SSoundA&>(*object);
                made.push_back({ s.startTime, s.fileName, s.generated ? -1 : s.role });
            }
        return made;
    }
};

// The later defclick.wav sets the click choice to the default, yet a.wav stays as the remembered
// custom file. The generated sound has no role and changes nothing.
TEST_F(MouseSounds, TheLastRoleSoundInListOrderDecidesTheChoice)
{
    EXPECT_EQ(ReadMouseSoundChoice(doc), MouseSoundChoice {});
    AddSound("a.wav", SOUND_ROLE_CLICK);
    AddSound("defclick.wav", SOUND_ROLE_CLICK);
    AddSound("b.wav", SOUND_ROLE_KEY);
    AddSound("gen.wav", SOUND_ROLE_NONE, 1);
    EXPECT_EQ(
        ReadMouseSoundChoice(doc), (MouseSoundChoice { SOUND_DEFAULT, SOUND_CUSTOM, "a.wav", "b.wav" }));
}

TEST_F(MouseSounds, OkMakesOneSoundPerClickAndKeyAndReplacesTheFormerOnes)
{
    struct Case {
        MouseSoundChoice choice;
        std::vector<Made> made;
    };
    // The last case shows that a custom choice with an empty file name still makes its sound, with
    // an empty name.
    const std::vector<Case> cases = {
        { { SOUND_NONE, SOUND_NONE, "", "" }, {} },
        { { SOUND_DEFAULT, SOUND_NONE, "", "" },
            { { 100, "defclick.wav", SOUND_ROLE_CLICK }, { 300, "defclick.wav", SOUND_ROLE_CLICK } } },
        { { SOUND_CUSTOM, SOUND_DEFAULT, "mine.wav", "" },
            { { 100, "mine.wav", SOUND_ROLE_CLICK }, { 300, "mine.wav", SOUND_ROLE_CLICK },
                { 400, "defkey.wav", SOUND_ROLE_KEY } } },
        { { SOUND_NONE, SOUND_CUSTOM, "", "" }, { { 400, "", SOUND_ROLE_KEY } } },
    };
    AddSound("gen.wav", SOUND_ROLE_NONE, 1);
    AddSound("old.wav", SOUND_ROLE_KEY);
    // The cases run in turn on one document, so each must also remove what the one before it made.
    // The first removes old.wav; gen.wav has to survive them all at the head of the list.
    for (const Case& c : cases) {
        ApplyMouseSoundChoice(doc, c.choice, app.GetProgramFolder());
        std::vector<Made> expected = { { 0, "gen.wav", -1 } };
        expected.insert(expected.end(), c.made.begin(), c.made.end());
        EXPECT_EQ(Sounds(), expected) << c.choice.click << c.choice.key;
    }
    EXPECT_EQ(ReadFile(projectFolder() / "defclick.wav"), "default click");
    EXPECT_EQ(ReadFile(projectFolder() / "defkey.wav"), "default key");
}

TEST_F(MouseSounds, ACustomFileIsCopiedOnlyFromElsewhereAndNeverOverAnExistingOne)
{
    WriteFile(dir / "elsewhere" / "new.wav", "new");
    WriteFile(dir / "elsewhere" / "taken.wav", "other");
    WriteFile(projectFolder() / "taken.wav", "project");
    EXPECT_EQ(TakeSoundIntoProject(dir / "elsewhere" / "new.wav", projectFolder()), "new.wav");
    EXPECT_EQ(ReadFile(projectFolder() / "new.wav"), "new");
    // The name comes back although nothing was copied: the project then uses its own taken.wav,
    // whose content the next line checks.
    EXPECT_EQ(TakeSoundIntoProject(dir / "elsewhere" / "taken.wav", projectFolder()), "taken.wav");
    EXPECT_EQ(ReadFile(projectFolder() / "taken.wav"), "project");
    EXPECT_EQ(TakeSoundIntoProject(projectFolder() / "taken.wav", projectFolder()), "taken.wav");
}

} // namespace
