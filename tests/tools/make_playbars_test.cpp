// The play bars that tools/make_playbars writes into the build's program
// folder, checked with the tests' SWF reader and with swf-parser: the layout
// an export relies on when it pastes a bar's bytes into a movie.
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "swf/swf_playbar_frames.h"
#include "swf/swf_playbar_tags.h"

#include "platform/atomic_file.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

std::filesystem::path BarPath(int style)
{
    return std::filesystem::path(KV_BINARY_DIR) / "bin" / "data" / kv::GetPlaybarFileName(style);
}

// The strings the scripts push (names of variables and members).
std::set<std::string> PushedStrings(const std::vector<kvtest::SwfAction>& actions)
{
    // Walks the values packed into each push action (code 0x96): a type byte, then data whose
    // length depends on the type. From 00 61 00 07 01 00 00 00 00 62 00 it takes the string "a",
    // steps over a four-byte integer and takes "b". Indexes into a constant pool (types 8 and 9)
    // are stepped over, not looked up.
    std::set<std::string> out;
    for (const kvtest::SwfAction& a : actions) {
        if (a.code != 0x96)
            continue;
        for (size_t i = 0; i < a.data.size();) {
            const uint8_t type = a.data[i++];
            if (type == 0) {
                std::string s;
                // Stops at the closing zero, or at the end of the data if there is none; the
                // increment after the loop passes the zero.
                while (i < a.data.size() && a.data[i])
                    s += char(a.data[i++]);
                ++i;
                out.insert(s);
            } else {
                // A wrong length here would make the rest of a value be read as type bytes. Types
                // without data, such as null (2) and undefined (3), add 0.
                i += type == 7                              ? 4
                    : type == 6                             ? 8
                    : type == 1                             ? 4
                    : (type == 4 || type == 5 || type == 8) ? 1
                    : type == 9                             ? 2
                                                            : 0;
            }
        }
    }
    return out;
}

// Takes each bar apart into a prefix, a body and four closing bytes, then checks that the ids,
// depths and names it uses fit the movie it is pasted into.
TEST(MakePlaybars, EachBarHasTheLayoutThatIsPasted)
{
    for (int style = 1; style <= 3; ++style) {
        SCOPED_TRACE("style " + std::to_string(style));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(kv::ReadWholeFile(BarPath(style), bytes)) << BarPath(style);
        const kvtest::SwfFile file = kvtest::readSwf(bytes);
        ASSERT_TRUE(file.ok()) << file.problems.front();
        EXPECT_EQ(std::string(file.header.signature), "FWS");
        EXPECT_EQ(file.header.fileLength, bytes.size());
        EXPECT_EQ(file.header.frameCount, kv::kPlaybarOwnFrames + 1);
        // Frame sizes are in twips, 20 to a pixel.
        EXPECT_EQ(file.header.frameSize.yMax - file.header.frameSize.yMin, kv::GetPlaybarHeight(style) * 20);

        // Bytes 0..25: the header and exactly one tag; the last 4: ShowFrame, End.
        ASSERT_GE(file.tags.size(), 3u);
        // The two bytes of a short record header and the tag's body end at 26, where the part to
        // paste begins.
        EXPECT_EQ(file.tags[0].offset + 2 + file.tags[0].body.size(), 26u);
        EXPECT_EQ(file.tags[1].offset, 26u);
        EXPECT_EQ(
            std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t> { 0x40, 0, 0, 0 }));

        // Three ShowFrames inside the body.
        size_t bodyFrames = 0;
        // The upper bound leaves out the file's last ShowFrame, which starts exactly four bytes
        // before the end.
        for (const kvtest::SwfTag& tag : file.tags)
            if (tag.code == kvtest::swfcode::ShowFrame && tag.offset >= 26 && tag.offset < bytes.size() - 4)
                ++bodyFrames;
        EXPECT_EQ(bodyFrames, kv::kPlaybarOwnFrames);

        // Ids within the reserved 256, depths below the movie's first.
        std::set<uint16_t> defined;
        // A std::function, because the lambda calls itself for the tags inside a sprite and an
        // auto variable cannot be used in its own initializer.
        std::function<void(const std::vector<kvtest::SwfTag>&)> walk = [&](const auto& tags) {
            for (const kvtest::SwfTag& tag : tags) {
                if (auto id = kvtest::definedCharacterId(tag)) {
                    EXPECT_GE(*id, 1);
                    EXPECT_LE(*id, kv::kPlaybarReservedIds);
                    defined.insert(*id);
                }
                if (const auto* sprite = tag.as<kvtest::SwfSprite>())
                    walk(sprite->tags);
            }
        };
        // Has to run before the checks below, which look ids up in the filled set.
        walk(file.tags);
        for (const kvtest::SwfPlace* place : file.all<kvtest::SwfPlace>()) {
            EXPECT_LT(place->depth, kv::kPlaybarFirstFreeDepth);
            // A place tag without an id changes what already stands at its depth, so there is
            // nothing to look up.
            if (place->characterId) {
                EXPECT_TRUE(defined.count(*place->characterId)) << "undefined id " << *place->characterId;
            }
        }
        for (const kvtest::SwfButton* button : file.all<kvtest::SwfButton>())
            for (const kvtest::SwfButtonRecord& r : button->records)
                EXPECT_TRUE(defined.count(r.characterId)) << "undefined id " << r.characterId;
        // The bar itself stands on the root, named for its scripts.
        const auto roots = file.tagsWithCode(kvtest::swfcode::PlaceObject2);
        // Stops unless there is exactly one, as the next check indexes the list.
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(roots[0]->as<kvtest::SwfPlace>()->name, "kvbar");

        // Its scripts read the root's variables that the stage script sets.
        std::set<std::string> names;
        for (const kvtest::SwfDoAction* script : file.all<kvtest::SwfDoAction>())
            names.merge(PushedStrings(script->actions));
        // Button scripts sit in the button's own conditions, not in DoAction tags, so they are
        // gathered separately.
        for (const kvtest::SwfButton* button : file.all<kvtest::SwfButton>())
            for (const auto& condition : button->actions)
                names.merge(PushedStrings(condition.actions));
        // Each name has to turn up in at least one script; which one does not matter.
        for (const char* variable :
            { "_root", "width", "height", "loaded", "islarg", "play", "stop", "gotoAndStop" })
            EXPECT_TRUE(names.count(variable)) << variable;

        // The export accepts it.
        EXPECT_TRUE(kv::LoadPlaybarBody(BarPath(style).parent_path(), style));
    }
}

TEST(MakePlaybars, SwfParserReadsEachBar)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    for (int style = 1; style <= 3; ++style) {
        const kvtest::SwfParserResult parsed = kvtest::runSwfParser(BarPath(style));
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.frameCount, int(kv::kPlaybarOwnFrames + 1)) << style;
        // at() throws for a tag kind that has no entry, and that fails the test too.
        EXPECT_EQ(parsed.tagCounts.at("ShowFrame"), int(kv::kPlaybarOwnFrames + 1)) << style;
        EXPECT_EQ(parsed.tagCounts.at("DefineSprite"), 4) << style;
        EXPECT_EQ(parsed.tagCounts.at("DefineButton"), 3) << style;
    }
}

} // namespace
