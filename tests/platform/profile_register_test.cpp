/*
 * Checks the table of profile settings and the typed readers and writers that work from it. One
 * test walks the entries that SettingsRegister() gives; the others pass setting:: constants to
 * ReadSetting, ReadFileNameSetting and WriteSetting, which use the installed profile rather than
 * take one as an argument. Each of those tests therefore keeps a ScopedProfile alive while it
 * reads or writes. Where a test needs damaged or ill-typed values, it writes INI text straight
 * into that profile's file and then calls sync(), so that the values pass through the real parser.
 */
#include "platform/profile_register.h"
#include "support/scoped_profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <utility>

namespace kv {
namespace {

TEST(ProfileRegister, EveryValueIsRegisteredOnceWithOneTypeAndDefault)
{
    // The key is section and name together, so one name may stand in both sections, but not twice
    // in one.
    std::set<std::pair<std::string_view, std::string_view>> seen;
    for (const SettingEntry& e : SettingsRegister()) {
        SCOPED_TRACE(std::string(e.section) + "/" + std::string(e.name));
        EXPECT_TRUE(e.section == kProfileConfig || e.section == kProfileApplication);
        EXPECT_TRUE(seen.emplace(e.section, e.name).second) << "registered twice";
        // Binary values have no default; nothing else is absent.
        EXPECT_EQ(e.type == SettingType::Binary, e.kind == SettingDefault::Absent);
        // Only strings carry a text default; written-only values are integers.
        if (e.type != SettingType::String) {
            EXPECT_TRUE(e.textDefault.empty());
        }
        if (e.kind == SettingDefault::WrittenOnly) {
            EXPECT_EQ(e.type, SettingType::Int);
        }
        // A second default is a documented exception of a computed value.
        if (!e.otherDefault.empty()) {
            // The rule runs one way: a Computed entry may leave otherDefault empty.
            EXPECT_EQ(e.kind, SettingDefault::Computed);
        }
    }
    // The one value whose two readers differ.
    EXPECT_FALSE(setting::default_project_dir.otherDefault.empty());
    // The set counts distinct pairs, so a repeated entry does not raise the number. Adding or
    // dropping a setting means changing it.
    EXPECT_EQ(seen.size(), 74u); // every value of the sections the register covers
}

TEST(ProfileRegister, AnEmptyProfileReadsTheDocumentedDefaults)
{
    kvtest::ScopedProfile scoped;
    const std::pair<const IntSetting&, int> ints[] = {
        // Start/stop is Alt+S, pause/resume Alt+P, 5 frames per second.
        { setting::begin_ac, 2 },
        { setting::begin_key, 'S' },
        { setting::end_ac, 2 },
        { setting::end_key, 'P' },
        { setting::capture_rate, 5 },
        { setting::is_record_sound, 0 },
        { setting::recent_num, 0 },
        // 16-bit 22050 Hz microphone recording.
        { setting::ex_nbits, 16 },
        { setting::ex_nfrequency, 22050 },
        { setting::ex_wavesound, 1 },
        { setting::capture_type, 0 },
        { setting::offscreen_vmem, 1 },
        { setting::record_tips, 1 },
        { setting::menu_fade, 1 },
        { setting::gradient_bar, 0 },
        { setting::s_volume, 100 },
        { setting::s_khz, 22 },
        { setting::s_mixahead, 20 },
        { setting::swf_quality, 1 },
        { setting::swf_smooth, 1 },
        { setting::swf_top, 0 },
        { setting::swf2exe_fullscreen, 0 },
        { setting::swf2exe_100, 1 },
        { setting::avi_quality, 100 },
        { setting::avi_sel, 0 },
        { setting::gif_cursor, 1 },
        { setting::ppt_width, 640 },
        { setting::ppt_height, 480 },
        { setting::ppt_hidemouse, 1 },
        { setting::ppt_show_note, 1 },
        { setting::ppt_mode, 0 },
    };
    for (const auto& [s, expected] : ints)
        EXPECT_EQ(ReadSetting(s), expected) << s.name;
    EXPECT_EQ(ReadSetting(setting::vertion), "1.00");
    EXPECT_EQ(ReadSetting(setting::ddefilename), "");
    EXPECT_EQ(ReadSetting(setting::recent_file, 0), "");
    // Computed defaults come from the reader.
    EXPECT_EQ(ReadSetting(setting::acceleration_level, 3), 3);
    EXPECT_EQ(ReadSetting(setting::default_dir, "/opt/kelvo/data"), "/opt/kelvo/data");
    // The vector starts with one byte to show that a failed binary read leaves the caller's data
    // as it was.
    std::vector<uint8_t> data { 1 };
    EXPECT_FALSE(ReadSetting(setting::one, data));
    EXPECT_EQ(data, std::vector<uint8_t> { 1 });
}

TEST(ProfileRegister, ValuesOfTheWrongKindReadAsTheDefault)
{
    kvtest::ScopedProfile scoped;
    // The stream is a temporary: it closes at the end of the statement, so the text is in the file
    // before sync() reads it.
    std::ofstream(scoped.profile().fileName()) << "[application]\n"
                                                  "capture_rate=fast\n"
                                                  "one=not binary\n"
                                                  "begin_key=@ByteArray(AB)\n";
    scoped.profile().sync();
    EXPECT_EQ(ReadSetting(setting::capture_rate), 5);
    // A byte array is no integer, so its bytes are not used; 83 is the code of 'S', the default.
    EXPECT_EQ(ReadSetting(setting::begin_key), 83);
    std::vector<uint8_t> data;
    EXPECT_FALSE(ReadSetting(setting::one, data));
}

TEST(ProfileRegister, AFileNameWithAZeroByteIsDamagedAndReadsAsTheDefault)
{
    // Cut at the zero, the name would lead to another folder, which the
    // new-project wizard would then create.
    kvtest::ScopedProfile scoped;
    // The doubled backslash puts a backslash and a 0 into the file, which the INI parser turns
    // into one zero byte. recent_file_0 is left whole, to show that damage to one value does not
    // spoil its neighbours.
    std::ofstream(scoped.profile().fileName()) << "[application]\n"
                                                  "default_project_dir=/tmp/cut\\0/rest\n"
                                                  "ddefilename=@ByteArray(/tmp/cut\\0/rest.kvr)\n"
                                                  "recent_file_0=/tmp/whole.kvr\n"
                                                  "recent_file_1=@ByteArray(/tmp/b\\0.kvr)\n"
                                                  "[config]\n"
                                                  "ppt_dir=/tmp/cut\\0\n"
                                                  "default_dir=\\0\n";
    scoped.profile().sync();
    // The damaged values are there, each with its zero byte.
    EXPECT_NE(scoped.profile().GetProfileString(kProfileApplication, "default_project_dir", "").find('\0'),
        std::string::npos);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(scoped.profile().GetProfileBinary(kProfileApplication, "ddefilename", bytes));
    // The length is given since a string built from a plain char pointer would end at the zero: 8
    // characters before it, the zero itself and 9 after it make 18.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("/tmp/cut\0/rest.kvr", 18));

    // The caller's fallback comes back, not the part before the zero, /tmp/cut.
    EXPECT_EQ(ReadFileNameSetting(setting::default_project_dir, "/home/u/Documents"), "/home/u/Documents");
    EXPECT_EQ(ReadFileNameSetting(setting::ddefilename, ""), "");
    EXPECT_EQ(ReadFileNameSetting(setting::recent_file, 0), "/tmp/whole.kvr");
    EXPECT_EQ(ReadFileNameSetting(setting::recent_file, 1), "");
    EXPECT_EQ(ReadFileNameSetting(setting::ppt_dir, "/home/u/Documents"), "/home/u/Documents");
    EXPECT_EQ(ReadFileNameSetting(setting::default_dir, "/opt/kelvo"), "/opt/kelvo");
}

TEST(ProfileRegister, NumberedValuesAndWritesRoundTrip)
{
    kvtest::ScopedProfile scoped;
    EXPECT_EQ(SettingName(setting::recent_file, 12), "recent_file_12");
    EXPECT_TRUE(WriteSetting(setting::recent_file, 2, "/home/u/a b.kvr"));
    EXPECT_TRUE(WriteSetting(setting::capture_rate, 10));
    const uint8_t bytes[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    EXPECT_TRUE(WriteSetting(setting::one, bytes));
    // Read through the plain profile first, with the key spelled out: this shows that WriteSetting
    // stores under the name SettingName builds, which a write and a read by the same helpers could
    // not show.
    EXPECT_EQ(scoped.profile().GetProfileString(kProfileApplication, "recent_file_2", ""), "/home/u/a b.kvr");
    EXPECT_EQ(ReadSetting(setting::recent_file, 2), "/home/u/a b.kvr");
    EXPECT_EQ(ReadSetting(setting::capture_rate), 10);
    std::vector<uint8_t> data;
    EXPECT_TRUE(ReadSetting(setting::one, data));
    EXPECT_EQ(data.size(), 8u);
}

} // namespace
} // namespace kv
