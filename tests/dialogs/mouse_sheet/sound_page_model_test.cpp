/*
 * Runs SoundPageModel over a document with click, double click and key samples, a folder of
 * shipped sounds and the user's own sound lists. The page reads the lists when built and holds one
 * sound name for each event; choosing an item, browsing or choosing a scheme changes these names
 * in the page. Ok moves them to the document, copies the files into the project and rebuilds the
 * generated sound objects. Cancel writes changed lists but leaves the document's sounds alone.
 * Files that a change leaves unused are deleted by the later project save.
 */
#include "dialogs/mouse_sheet/sound_page_model.h"

#include "mouse_fixture.h"
#include "objects/s_sound_a.h"

#include <gtest/gtest.h>

namespace {

using namespace kv;
using kvtest::ReadFile;
using kvtest::WriteFile;
namespace fs = std::filesystem;

class SoundPage : public kvtest::MouseSheetTest {
protected:
    SoundPage()
    {
        // Files must be in the folder before a test builds its page. The text file is there to be
        // left out of the list.
        soundFolder = app.GetProgramFolder() / "sound";
        WriteFile(soundFolder / "click1.wav", "shipped click");
        WriteFile(soundFolder / "key1.wav", "shipped key");
        WriteFile(soundFolder / "readme.txt", "not a sound");
        lists = { soundFolder, app.GetDataFolder() / "sound" };
        // Two clicks, one double click and one key in time order; the generated sounds are
        // expected in this same order.
        for (uint32_t t : { 100u, 500u })
            AddSample(SAMPLE_CLICK, t);
        AddSample(SAMPLE_DOUBLE_CLICK, 900);
        AddSample(SAMPLE_KEY, 1200);
    }

    void AddSample(uint8_t kind, uint32_t time)
    {
        mouse_item s;
        s.kind = kind;
        s.time = time;
        doc.track.samples.push_back(s);
    }

    // Lists the file names of the generated sounds in object order, with one entry per object, so
    // a file used twice appears twice.
    std::vector<std::string> GeneratedFiles()
    {
        std::vector<std::string> files;
        // The type test comes first because the cast to SSoundA is valid only for sound objects.
        for (const auto& object : objects().Shapes().objects)
            if (object->type == SHAP_SOUND && static_cast<const SSoundA&>(*object).generated)
                files.push_back(static_cast<const SSoundA&>(*object).fileName);
        return files;
    }

    fs::path soundFolder;
    SoundListFiles lists;
};

TEST_F(SoundPage, TheListHoldsMuteTheSoundFolderAndTheAddedFiles)
{
    const std::vector<uint8_t> ops = WriteAddedSounds({ "/somewhere/mine.wav" });
    // Written before the page is built, since the page takes the added files from here at
    // construction.
    WriteFile(lists.own / "ops.dat", std::string(ops.begin(), ops.end()));
    doc.track.key_sound = "KEY1.WAV";
    doc.track.click_sound = "from-elsewhere.wav";

    SoundPageModel page(&doc, soundFolder, lists);
    std::vector<std::string> texts;
    for (const SoundItem& item : page.items())
        texts.push_back(item.text);
    // Mute is row 0, then come the sounds of the folder, then the added files by bare name.
    EXPECT_EQ(texts, (std::vector<std::string> { "Mute", "click1.wav", "key1.wav", "mine.wav" }));
    EXPECT_TRUE(page.items()[3].added);
    EXPECT_EQ(page.itemSelection(), 0) << "a sound the list does not hold shows Mute";
    // Play stays on offer although the list shows Mute, as the event still has a sound name.
    EXPECT_TRUE(page.canPlay());
    page.SelectEvent(EVENT_KEY);
    EXPECT_EQ(page.itemSelection(), 2) << "found ignoring case";
}

// A name is compared with the whole file name, ignoring case, and the path comes back as it is
// stored or spelled on disk.
TEST_F(SoundPage, NamesResolveToTheFileOfThatVeryName)
{
    // "a.wav" lies inside "/x/ba.wav": it must not resolve to that file.
    const std::vector<uint8_t> ops = WriteAddedSounds({ "/x/ba.wav", "/y/a.wav" });
    WriteFile(lists.own / "ops.dat", std::string(ops.begin(), ops.end()));
    SoundPageModel page(&doc, soundFolder, lists);
    EXPECT_EQ(page.ResolveSoundPath("a.wav"), fs::path("/y/a.wav"));
    EXPECT_EQ(page.ResolveSoundPath("ba.wav"), fs::path("/x/ba.wav"));
    EXPECT_EQ(page.ResolveSoundPath("A.WAV"), fs::path("/y/a.wav"));
    EXPECT_EQ(page.ResolveSoundPath("click1.wav"), soundFolder / "click1.wav");
    EXPECT_EQ(page.ResolveSoundPath("Click1.WAV"), soundFolder / "click1.wav");
    // A name found nowhere comes back unchanged, and so does an empty one.
    EXPECT_EQ(page.ResolveSoundPath("unknown.wav"), fs::path("unknown.wav"));
    EXPECT_EQ(page.ResolveSoundPath(""), fs::path(""));
}

TEST_F(SoundPage, OkCopiesTheChosenSoundsAndRebuildsTheClickSounds)
{
    // Has the name of a shipped sound but other content, so the check after Ok can tell whether
    // the copy overwrote it.
    WriteFile(projectFolder() / "key1.wav", "the project's own");
    const fs::path mine = dir / "elsewhere" / "mine.wav";
    WriteFile(mine, "my click");
    SoundPageModel page(&doc, soundFolder, lists);

    page.SelectEvent(EVENT_CLICK);
    // Browsing gives the file to the selected event and also adds it to the user's list, which
    // marks the lists as changed.
    page.Browse(mine);
    EXPECT_TRUE(page.listsChanged());
    page.SelectEvent(EVENT_DOUBLE_CLICK);
    // Row 1 is click1.wav and row 2 is key1.wav; the browsed file does not move them.
    page.ChooseItem(1);
    page.SelectEvent(EVENT_KEY);
    page.ChooseItem(2);
    EXPECT_TRUE(page.Ok());

    EXPECT_EQ(doc.track.click_sound, "mine.wav");
    EXPECT_EQ(doc.track.double_click_sound, "click1.wav");
    EXPECT_EQ(doc.track.key_sound, "key1.wav");
    EXPECT_EQ(ReadFile(projectFolder() / "mine.wav"), "my click");
    EXPECT_EQ(ReadFile(projectFolder() / "click1.wav"), "shipped click");
    EXPECT_EQ(ReadFile(projectFolder() / "key1.wav"), "the project's own") << "an existing file is kept";
    // One object per sample: mine.wav for the clicks at 100 and 500, click1.wav at 900 and
    // key1.wav at 1200.
    EXPECT_EQ(
        GeneratedFiles(), (std::vector<std::string> { "mine.wav", "mine.wav", "click1.wav", "key1.wav" }));
    // The added file is listed for later pages.
    SoundPageModel again(&doc, soundFolder, lists);
    EXPECT_EQ(again.addedFiles(), std::vector<std::string> { mine.string() });
}

TEST_F(SoundPage, AReplacedSoundGoesWithTheSaveOnlyWhenNothingNamesItAnyMore)
{
    WriteFile(projectFolder() / "old.wav", "old");
    WriteFile(projectFolder() / "shared.wav", "shared");
    doc.track.click_sound = "old.wav";
    doc.track.double_click_sound = "shared.wav";
    doc.track.key_sound = "shared.wav";
    // Creates the generated sounds for the old names first, so that Ok has objects to replace.
    doc.rebuild_click_sounds();

    SoundPageModel page(&doc, soundFolder, lists);
    page.SelectEvent(EVENT_CLICK);
    page.ChooseItem(0); // Mute
    page.SelectEvent(EVENT_KEY);
    page.ChooseItem(0);
    ASSERT_TRUE(page.Ok());
    EXPECT_EQ(doc.track.click_sound, "");
    // The muted clicks and key get no object; the double click at 900 is the one left.
    EXPECT_EQ(GeneratedFiles(), std::vector<std::string> { "shared.wav" });
    EXPECT_TRUE(fs::exists(projectFolder() / "old.wav")) << "nothing is deleted before the project is saved";

    // The save deletes old.wav, which no event names now. The key dropped shared.wav too, but
    // double_click_sound still holds it.
    ASSERT_TRUE(doc.save());
    EXPECT_FALSE(fs::exists(projectFolder() / "old.wav"));
    EXPECT_TRUE(fs::exists(projectFolder() / "shared.wav")) << "the double click still plays it";
}

TEST_F(SoundPage, SchemesAreSavedChosenAndDeleted)
{
    SoundPageModel page(&doc, soundFolder, lists);
    // The click event is selected when the page opens, so this gives it click1.wav.
    page.ChooseItem(1);
    EXPECT_TRUE(page.canSaveScheme("Clicky"));
    page.SaveScheme("Clicky");
    EXPECT_FALSE(page.canSaveScheme("Clicky"));
    // The offer compares names by exact case, while SaveScheme ignores case when it looks for an
    // existing one.
    EXPECT_TRUE(page.canSaveScheme("clicky")) << "Save is offered for another case";
    page.SaveScheme("clicky");
    ASSERT_EQ(page.schemes().size(), 1u) << "but adds nothing";
    EXPECT_EQ(page.schemes()[0], (SoundScheme { "click1.wav", "", "", "Clicky" }));

    page.SelectEvent(EVENT_CLICK);
    page.ChooseItem(0);
    page.ChooseScheme(0);
    EXPECT_EQ(page.sound(EVENT_CLICK), "click1.wav");
    EXPECT_EQ(page.itemSelection(), 0) << "the list keeps its selection until another event is chosen";

    // Deletes the scheme picked by ChooseScheme(0); with none left the selection is -1.
    page.DeleteScheme();
    EXPECT_TRUE(page.schemes().empty());
    EXPECT_EQ(page.schemeSelection(), -1);
    EXPECT_FALSE(page.canDeleteScheme());
    // Cancel writes the changed lists and leaves the project alone.
    page.Cancel();
    EXPECT_TRUE(fs::exists(lists.own / "ssc.dat"));
    // The names chosen above lived in the page, so the document still has its empty click sound.
    EXPECT_EQ(doc.track.click_sound, "");
}

TEST_F(SoundPage, BrowsingToANameTheListHoldsSelectsIt)
{
    SoundPageModel page(&doc, soundFolder, lists);
    // Matches click1.wav in row 1 without regard to case, so no row is added, yet the event takes
    // the spelling that was browsed to.
    page.Browse(dir / "other" / "CLICK1.wav");
    EXPECT_EQ(page.itemSelection(), 1);
    EXPECT_EQ(page.items().size(), 3u);
    EXPECT_FALSE(page.listsChanged());
    EXPECT_EQ(page.sound(EVENT_CLICK), "CLICK1.wav");
}

} // namespace
