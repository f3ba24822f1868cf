/*
 * Exercises ShapList, the container that owns timeline objects together with the picture items
 * they point to. Record tests write a list to an archive, sometimes alter the bytes, and read them
 * back through the same Serialize call. Timeline tests run CutTimeRange, SplitAt and
 * MergeStreamingSounds on lists of known spans and compare what remains. Where sounds are
 * involved, real WAV files are made in a temporary folder and the edited samples are compared with
 * what sox trims from the same source. Those edits note replaced and created files in
 * obsoleteFiles and newFiles, and SaveSucceeded or DeleteNewFiles settles them afterwards.
 */
#include "objects/shap_list.h"

#include "core/imaging/bmp_file.h"
#include "core/imaging/packed_dib.h"
#include "objects/picture_file_loader.h"
#include "objects/s_group.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_sound_a.h"
#include "objects/shap_kind_registry.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "support/file_size_limit.h"
#include "support/run_process.h"
#include "support/sound_checks.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const fs::path kGif = fs::path(KV_TEST_DATA_DIR) / "objects" / "anim3.gif";

// A kind registered by a later library (under a code no built-in kind uses):
// a rectangle-like object whose record is the common record alone.
constexpr uint8_t kPlainKind = 201;

class PlainKind : public Shap {
public:
    // The constructor stamps the kind code, so objects made by the registry's create hook and by
    // Clone carry it without further steps.
    PlainKind()
        : Shap(0, 0)
    {
        type = kPlainKind;
    }
    // CopyBaseTo is enough because the class adds no fields; one added later would have to be
    // copied here as well.
    std::unique_ptr<Shap> Clone() const override
    {
        auto copy = std::make_unique<PlainKind>();
        CopyBaseTo(*copy);
        return copy;
    }
};

void registerPlainKind()
{
    // Setting the create hook is all this kind needs, since it has nothing to read or write beyond
    // the common record.
    ShapKindHooks hooks;
    hooks.create = [] { return std::unique_ptr<Shap>(new PlainKind); };
    FindShapKind(kPlainKind); // the built-in kinds first, so that none replaces it
    RegisterShapKind(kPlainKind, hooks);
}

// The reference is taken before the pointer moves into the list and stays valid as long as the
// object lives. Tests that look at it after an edit therefore rely on the edit changing the object
// in place; where an edit may drop the object, they compare spans instead.
template <typename T> T& add(ShapList& list, std::unique_ptr<T> object, int32_t start, int32_t end)
{
    T& ref = *object;
    ref.startTime = start;
    ref.endTime = end;
    list.AddLast(std::move(object));
    return ref;
}

// The name is stored exactly as given and no file is touched, so a caller can pass a bare name, a
// path leading out of the folder or a name with no file behind it.
SSoundA& addSound(ShapList& list, const std::string& name, int32_t start, int32_t end)
{
    auto& sound = add(list, std::make_unique<SSoundA>(0, 0), start, end);
    sound.fileName = name;
    return sound;
}

// The list is not const because writing changes it: Serialize purges picture items that no object
// uses. The 20 is the record version, and readers must pass the same one.
Bytes save(ShapList& list)
{
    Archive ar = Archive::forWriting();
    list.Serialize(ar, 20);
    return ar.takeBytes();
}

// Spans come out in list order, so comparing them checks the order of the objects as well as their
// times.
std::vector<std::pair<int32_t, int32_t>> spans(const ShapList& list)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& o : list.objects)
        out.emplace_back(o->startTime, o->endTime);
    return out;
}

// Writes a mixed list, reads it into a second list and writes that again. Equal bytes show that
// nothing the record holds is lost or altered on the way, while the single checks in between cover
// what the bytes cannot show, such as which list owns the picture item.
TEST(ShapListRecord, EveryKindRoundTripsByteIdentical)
{
    // This has to come before the reading: an entry whose kind has no reader makes no object, and
    // back would then lack its first one.
    registerPlainKind();
    ShapList list;
    auto& plain = add(list, std::make_unique<PlainKind>(), 100, 900);
    plain.x2 = 40;
    auto& picture = add(list, std::make_unique<SImage>(0, 0), 200, 700);
    picture.fileName = kGif.string();
    // The picture holds a plain pointer; the item itself belongs to list.images, so the list has
    // to outlive any use of it.
    picture.item = list.GetImageItem(kGif.string(), true);
    ASSERT_NE(picture.item, nullptr);
    addSound(list, "take1.wav", 0, 5000).streaming = 1;
    // Generated sounds are left out of the record, which is why five objects are added here and
    // four are read back.
    addSound(list, "click.wav", 300, 400).generated = 1;
    addSound(list, "key.wav", 600, 700).role = SOUND_ROLE_KEY;
    // An item that no picture uses any more.
    auto unused = std::make_unique<SImageItem>();
    unused->name = "gone.bmp";
    unused->packedImage = { 1, 2, 3 };
    list.images.push_back(std::move(unused));

    const Bytes bytes = save(list);
    // The record opens with a 32-bit object count, low byte first, so the first byte is the whole
    // count for small lists: the plain object, the picture, take1.wav and key.wav.
    EXPECT_EQ(bytes[0], 4) << "generated sounds are not counted";
    ASSERT_EQ(list.images.size(), 1u) << "the unused item is purged";
    EXPECT_EQ(picture.item->useCount, 1);

    ShapList back;
    Archive ar = Archive::forReading(bytes);
    back.Serialize(ar, 20);
    EXPECT_EQ(ar.remaining(), 0u);
    ASSERT_EQ(back.objects.size(), 4u);
    std::vector<int> kinds;
    for (const auto& o : back.objects)
        kinds.push_back(o->type);
    EXPECT_EQ(kinds, (std::vector<int> { kPlainKind, SHAP_IMAGE, SHAP_SOUND, SHAP_SOUND }));
    auto* readPicture = static_cast<SImage*>(std::next(back.objects.begin())->get());
    ASSERT_EQ(back.images.size(), 1u);
    // The reader has to tie the picture to the item owned by the list being read; a pointer to
    // anything else would not survive on its own.
    EXPECT_EQ(readPicture->item, back.images[0].get());
    EXPECT_EQ(static_cast<SSoundA&>(*back.objects.back()).fileName, "key.wav");
    EXPECT_EQ(save(back), bytes);
}

TEST(ShapListRecord, GifBytesInTheSavedFileAreTheGifFile)
{
    if (!kvtest::onPath("gifsicle"))
        GTEST_SKIP() << "gifsicle is not installed";
    ShapList list;
    auto& picture = add(list, std::make_unique<SImage>(0, 0), 0, 1000);
    picture.fileName = kGif.string();
    picture.item = list.GetImageItem(kGif.string(), true);
    const Bytes bytes = save(list);

    // The view is built with an explicit length because the record contains zero bytes, at which a
    // C string would end.
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t at = all.find("GIF89a");
    ASSERT_NE(at, std::string_view::npos);
    // The length is read from the four bytes ahead of the signature, so they must exist before the
    // indexing below.
    ASSERT_GE(at, 4u);
    // Puts the little-endian length together. The top byte is widened to uint32_t first, because a
    // byte promotes to int and a shift by 24 could reach its sign bit.
    const uint32_t m
        = bytes[at - 4] | bytes[at - 3] << 8 | bytes[at - 2] << 16 | uint32_t(bytes[at - 1]) << 24;
    ASSERT_EQ(at + m, bytes.size()) << "the GIF is the last field";
    kvtest::TempDir dir;
    const fs::path extracted = dir / "extracted.gif";
    ASSERT_TRUE(WriteFileAtomically(extracted, { std::span(bytes).subspan(at, m) }));
    const auto theirs = kvtest::runProcess({ "gifsicle", "--info", extracted.string() });
    const auto original = kvtest::runProcess({ "gifsicle", "--info", kGif.string() });
    ASSERT_TRUE(theirs.ok()) << theirs.err;
    // The first line names the file and differs between the two runs. If the output had no line
    // break, find would give npos and substr would throw.
    auto body = [](const std::string& info) { return info.substr(info.find('\n')); }; // past the file name
    EXPECT_EQ(body(theirs.out), body(original.out));
    // Looks for a real frame delay, so that two outputs that are equal but say nothing about
    // frames do not pass.
    EXPECT_NE(theirs.out.find("delay 0.20s"), std::string::npos);
}

// An entry of a kind nobody reads is its kind byte alone: it makes nothing,
// and the entries and items after it still read.
TEST(ShapListRecord, UnknownKindsMakeNothingAndTheReadingGoesOn)
{
    ShapList list;
    auto& picture = add(list, std::make_unique<SImage>(0, 0), 0, 1000);
    picture.fileName = "p.bmp";
    // The item is filled in by hand with three arbitrary bytes, so no picture file is needed; the
    // record carries packed bytes without decoding them here.
    auto item = std::make_unique<SImageItem>();
    item->name = "p.bmp";
    item->packedImage = { 1, 2, 3 };
    picture.item = item.get();
    list.images.push_back(std::move(item));
    addSound(list, "a.wav", 0, 100);
    Bytes bytes = save(list);
    ASSERT_EQ(bytes[0], 2);
    bytes[0] = 5; // three more entries, each a kind byte alone
    // The new bytes go in right behind the four-byte count, ahead of the two real entries. Those
    // are found only if an unknown kind takes up exactly one byte, 0 and 255 included.
    bytes.insert(bytes.begin() + 4, { 99, 0, 255 });
    ShapList back;
    Archive ar = Archive::forReading(bytes);
    back.Serialize(ar, 20);
    EXPECT_EQ(ar.remaining(), 0u);
    ASSERT_EQ(back.objects.size(), 2u);
    ASSERT_EQ(back.images.size(), 1u);
    EXPECT_EQ(static_cast<SImage&>(*back.objects.front()).item, back.images[0].get());
    EXPECT_EQ(static_cast<SSoundA&>(*back.objects.back()).fileName, "a.wav");

    // Three damaged records: a count of 0x7FFFFFFF with no entries behind it, no objects but an
    // item count with all bits set, and two bytes where the count needs four. They must end in an
    // exception rather than a huge allocation or a half-read list that passes for a good one.
    for (const Bytes& bad :
        { Bytes { 0xFF, 0xFF, 0xFF, 0x7F }, Bytes { 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF }, Bytes { 1, 0 } }) {
        ShapList damaged;
        Archive in = Archive::forReading(bad);
        EXPECT_THROW(damaged.Serialize(in, 20), ArchiveException);
    }
}

// Ignores the path and returns one recognisable byte, so a packedImage of { 42 } proves that the
// registered loader was called.
PackedImage fakeJpeg(const fs::path&)
{
    return { 42 };
}

TEST(ShapList, GetImageItemFindsByNameWithoutCaseAndLoadsByExtension)
{
    kvtest::TempDir dir;
    const fs::path bmp = dir / "Pic.BMP";
    auto bitmap = Dib::create(3, 2, 24);
    bitmap->setPixel(0, 0, 0x123456);
    ASSERT_TRUE(dib_save_file(bmp, *dib_from_bitmap(*bitmap, 0, 24)));
    fs::copy_file(kGif, dir / "a.gif");
    // Both files are empty. The .jpeg one still yields an item because the loader is chosen by
    // extension and this one does not look at the contents; the .tif one, for which the test
    // registers no loader, yields null.
    ASSERT_TRUE(WriteFileAtomically(dir / "b.jpeg", { std::span<const uint8_t>() }));
    ASSERT_TRUE(WriteFileAtomically(dir / "c.tif", { std::span<const uint8_t>() }));
    RegisterPictureFileLoader(".jpeg", fakeJpeg);

    ShapList list;
    SImageItem* item = list.GetImageItem(bmp.string(), true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, bmp.string());
    EXPECT_EQ(item->GetSize(), (Size { 3, 2 }));
    item->CreateBitmap();
    // The mask drops the top byte, leaving the 24 colour bits that were set above.
    EXPECT_EQ(item->bitmap->pixel(0, 0) & 0xFFFFFF, 0x123456u);
    std::string upper = bmp.string();
    for (char& c : upper)
        c = char(std::toupper(c));
    // Getting the same pointer back shows that the lookup in the list comes first and ignores
    // case. On a case-sensitive file system the upper-case path names no file, so loading it again
    // could not succeed.
    EXPECT_EQ(list.GetImageItem(upper, true), item);
    EXPECT_NE(list.GetImageItem((dir / "a.gif").string(), true)->gif, nullptr);
    EXPECT_EQ(list.GetImageItem((dir / "b.jpeg").string(), true)->packedImage, PackedImage { 42 });
    EXPECT_EQ(list.GetImageItem((dir / "c.tif").string(), true), nullptr);
    EXPECT_EQ(list.GetImageItem((dir / "missing.png").string(), true), nullptr);
    // The bitmap, the GIF and the fake JPEG make three. Neither the repeated lookup nor the two
    // failed ones may add an item.
    EXPECT_EQ(list.images.size(), 3u);
}

TEST(ShapList, AddRemoveAndCopy)
{
    ShapList list;
    list.AddFirst(std::make_unique<SSoundA>(0, 100));
    auto picture = std::make_unique<SImage>(0, 100);
    SImage* raw = picture.get();
    raw->fileName = kGif.string();
    raw->item = list.GetImageItem(kGif.string(), true);
    list.AddFirst(std::move(picture));
    // A null object is ignored: the picture is still at the front and the copy below finds two
    // objects.
    list.AddFirst(nullptr);
    EXPECT_EQ(list.objects.front().get(), raw);

    ShapList copy;
    copy.CopyFrom(list);
    ASSERT_EQ(copy.objects.size(), 2u);
    auto* copied = static_cast<SImage*>(copy.objects.front().get());
    // The copied picture must point into the copy's own images. If it still pointed into the
    // source list, it would dangle once that list was gone.
    EXPECT_TRUE(copy.FindImageItem(copied->item));
    EXPECT_FALSE(list.FindImageItem(copied->item));

    // Removal hands ownership to the caller. Asking again for the same address gives null, and
    // comparing it is harmless here because taken keeps the object alive.
    std::unique_ptr<Shap> taken = list.RemoveObject(raw);
    EXPECT_EQ(taken.get(), raw);
    EXPECT_EQ(list.RemoveObject(raw), nullptr);
    taken->ReleaseResources();
}

// A file the project uses under a new name, for sounds in groups too (as
// saving under a new name needs where the new folder holds another file of
// the old name).
TEST(ShapList, RenameNamedFileReachesEverySoundThatUsesTheFile)
{
    ShapList list;
    auto sound = [](const std::string& name) {
        auto s = std::make_unique<SSoundA>(0, 100);
        s->fileName = name;
        return s;
    };
    list.AddLast(sound("voice.wav"));
    // Two levels of groups, so that the renaming has to go down recursively and not just into the
    // direct children of a top-level group.
    auto inner = std::make_unique<SGroup>(0, 100);
    inner->AddChild(sound("voice.wav"));
    auto outer = std::make_unique<SGroup>(0, 100);
    outer->AddChild(sound("music.wav"));
    outer->AddChild(std::move(inner));
    list.AddLast(std::move(outer));

    list.RenameNamedFile("voice.wav", "voice_1.wav");
    // Names come in list order with groups walked in place, and a file used twice is listed twice:
    // the top-level sound, then music.wav from the outer group, then the sound in the inner one.
    EXPECT_EQ(list.NamedFiles(), (std::vector<std::string> { "voice_1.wav", "music.wav", "voice_1.wav" }));
}

// An object inside the cut disappears, one that overlaps it loses the overlap, and one behind it
// moves forward by the cut's length. For example 1500-2500 loses its first 500 ms and then closes
// up to 1000-1500. Merely touching an edge is no overlap: 500-2000 ends at 1000, while 2000-3000
// keeps its full length and becomes 1000-2000.
TEST(ShapList, CutTimeRangeTable)
{
    struct Case {
        int32_t start, end;
        bool kept;
        int32_t wantStart, wantEnd;
    };
    // Cutting 1000-2000 of a movie starting at 0.
    const Case cases[] = {
        { 1200, 1800, false, 0, 0 },
        { 500, 1500, true, 500, 1000 },
        { 1500, 2500, true, 1000, 1500 },
        { 2500, 3000, true, 1500, 2000 },
        { 2000, 3000, true, 1000, 2000 },
        { 500, 2000, true, 500, 1000 },
        { 100, 900, true, 100, 900 },
        { 1000, 2000, false, 0, 0 },
    };
    // The cut range is relative to the document start, while object times are absolute. With a
    // start of 40000, the object at 41500-42500 must end up at 41000-41500.
    for (const uint32_t docStart : { 0u, 40000u }) {
        ShapList list;
        std::vector<std::pair<int32_t, int32_t>> want;
        for (const Case& c : cases) {
            // All rows go into one list, so removing one object must not disturb the handling of
            // those after it. The casts are needed because adding the unsigned docStart makes the
            // sum unsigned.
            add(list, std::make_unique<SImage>(0, 0), int32_t(c.start + docStart), int32_t(c.end + docStart));
            if (c.kept)
                want.emplace_back(c.wantStart + docStart, c.wantEnd + docStart);
        }
        // Pictures have no sound file to rewrite, so a folder that does not exist must do no harm.
        list.CutTimeRange("/nonexistent", 1000, 2000, docStart);
        EXPECT_EQ(spans(list), want) << "document start " << docStart;
    }
}

// An object that crosses the split point is divided; one that only touches it stays whole and goes
// to the side it lies on. With side 0 the receiving list gets the later part, with side 1 the
// earlier one. So 2000-5000 split at 3000 leaves 2000-3000 in the source for side 0, but 3000-5000
// for side 1.
TEST(ShapList, SplitAtTable)
{
    struct Case {
        int32_t start, end;
        // Spans left in the source and moved to the new container.
        std::vector<std::pair<int32_t, int32_t>> source, moved;
    };
    using V = std::vector<std::pair<int32_t, int32_t>>;
    const Case late[] = {
        // side 0: the new container takes the part from 3000 on.
        { 1000, 3000, V { { 1000, 3000 } }, V {} },
        { 3000, 4000, V {}, V { { 3000, 4000 } } },
        { 1000, 2000, V { { 1000, 2000 } }, V {} },
        { 2000, 5000, V { { 2000, 3000 } }, V { { 3000, 5000 } } },
    };
    const Case early[] = {
        { 1000, 3000, V { { 1000, 3000 } }, V {} },
        { 3000, 4000, V { { 3000, 4000 } }, V {} },
        { 1000, 2000, V {}, V { { 1000, 2000 } } },
        { 2000, 5000, V { { 3000, 5000 } }, V { { 2000, 3000 } } },
    };
    for (const auto& [side, table] :
        { std::pair { 0, std::span<const Case>(late) }, std::pair { 1, std::span<const Case>(early) } }) {
        for (const Case& c : table) {
            ShapList source, target;
            add(source, std::make_unique<PlainKind>(), c.start, c.end);
            // SplitAt is called on the list that receives; the source is passed in and changed
            // too.
            target.SplitAt("/nonexistent", source, 3000, side);
            EXPECT_EQ(spans(source), c.source) << "side " << side << " " << c.start << "-" << c.end;
            EXPECT_EQ(spans(target), c.moved) << "side " << side << " " << c.start << "-" << c.end;
        }
    }
}

TEST(ShapList, SplitClonesTheItemsAndRelinks)
{
    ShapList source, target;
    auto& picture = add(source, std::make_unique<SImage>(0, 0), 1000, 5000);
    picture.fileName = kGif.string();
    picture.item = source.GetImageItem(kGif.string(), true);
    target.SplitAt("/nonexistent", source, 3000, 0);
    ASSERT_EQ(target.objects.size(), 1u);
    auto& clone = static_cast<SImage&>(*target.objects.front());
    ASSERT_EQ(target.images.size(), 1u);
    // The two halves must not share an item, since each list owns its own images and may be
    // destroyed before the other.
    EXPECT_EQ(clone.item, target.images[0].get());
    EXPECT_EQ(picture.item, source.images[0].get());
}

// Sound files made by sox in a project folder.
class ShapListSounds : public testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so the tests below need no check of
    // their own.
    void SetUp() override
    {
        if (!kvtest::onPath("sox"))
            GTEST_SKIP() << "sox is not installed";
    }
    fs::path folder() { return m_dir.path(); }
    fs::path tone(const std::string& name, int rate, int channels, double seconds)
    {
        kvtest::makeToneWav(folder() / name, rate, channels, 16, seconds);
        return folder() / name;
    }
    // The samples of `sox in trim args…`.
    Bytes soxTrim(const fs::path& in, std::vector<std::string> args)
    {
        // The counter gives successive calls different output names, and the prefix keeps them
        // apart from the sounds under test. The file is removed again once its samples are read.
        const fs::path out = folder() / ("sox_" + std::to_string(m_count++) + ".wav");
        std::vector<std::string> argv = { "sox", in.string(), out.string(), "trim" };
        argv.insert(argv.end(), args.begin(), args.end());
        const auto result = kvtest::runProcess(argv);
        // A fatal assertion cannot be used in a function that returns a value, so a failed sox run
        // is reported and the test goes on.
        EXPECT_TRUE(result.ok()) << result.err;
        Bytes samples = kvtest::soxRawSamples(out);
        fs::remove(out);
        return samples;
    }
    // The first argument is taken by value so that it can be extended without changing the
    // caller's samples.
    static Bytes concat(Bytes a, const Bytes& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    kvtest::TempDir m_dir;
    int m_count = 0;
};

TEST_F(ShapListSounds, CutRewritesTheSoundWithoutTheRange)
{
    const fs::path original = tone("voice.wav", 22050, 1, 3.0);
    // The sound starts at 1000, so cutting 1500-2000 removes 0.5 s to 1.0 s of the file. What is
    // left is the first half second followed by everything from 1.0 s on.
    const Bytes want = concat(soxTrim(original, { "0", "0.5" }), soxTrim(original, { "1.0" }));
    ShapList list;
    // The stated end, 1100, lies before the cut begins. The cut reaches this sound only because
    // its real length, 3000 ms, is taken from the file.
    SSoundA& sound = addSound(list, "voice.wav", 1000, 1100);
    SSoundA& copy = addSound(list, "voice.wav", 6000, 7000); // a pasted copy of the same file
    list.CutTimeRange(folder(), 1500, 2000, 0);
    EXPECT_EQ(sound.fileName, "voicev.wav");
    EXPECT_EQ(sound.startTime, 1000);
    EXPECT_EQ(sound.endTime, 4000) << "the end comes from the file's length before the cut";
    EXPECT_EQ(kvtest::soxRawSamples(folder() / "voicev.wav"), want);
    EXPECT_EQ(kvtest::soxiValue("-r", folder() / "voicev.wav"), 22050);
    // The copy lies wholly behind the cut, so it keeps its file and only moves 500 ms forward. Its
    // end, too, is worked out from the file's length and not from the stored 7000.
    EXPECT_EQ(copy.fileName, "voice.wav");
    EXPECT_EQ(copy.startTime, 5500);
    EXPECT_EQ(copy.endTime, 5500 + 3000);
    // The original is listed as obsolete although the copy still names it; whether it may go is
    // decided later, at the save.
    EXPECT_EQ(list.obsoleteFiles, std::vector<fs::path> { original });
    EXPECT_EQ(list.newFiles, std::vector<fs::path> { folder() / "voicev.wav" });

    // Saving must not delete a file that another object still names.
    list.SaveSucceeded(folder());
    EXPECT_TRUE(fs::exists(original));
    EXPECT_TRUE(list.obsoleteFiles.empty());
    EXPECT_TRUE(list.newFiles.empty());
}

// Every form of fixed-size sample frames the timeline shows is cut as it
// stands; a form coded in blocks is left whole rather than cut apart.
TEST_F(ShapListSounds, CutTakesEveryFormOfFramesAndLeavesBlockCodedSoundsWhole)
{
    struct Case {
        const char* what;
        std::vector<std::string> form; // sox's output options
        bool cut;
    };
    const Case cases[] = {
        { "24-bit, extensible", { "-c", "1", "-b", "24", "-e", "signed-integer" }, true },
        { "32-bit float", { "-c", "2", "-b", "32", "-e", "floating-point" }, true },
        { "mu-law", { "-c", "1", "-b", "8", "-e", "mu-law" }, true },
        { "6 channels", { "-c", "6", "-b", "16", "-e", "signed-integer" }, true },
        { "IMA-ADPCM", { "-c", "1", "-b", "4", "-e", "ima-adpcm" }, false },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stem = "form" + std::to_string(n++);
        const fs::path original = folder() / (stem + ".wav");
        std::vector<std::string> argv = { "sox", "-n", "-r", "22050" };
        // sox takes format options before the output name and effects after it, so the order of
        // these two insertions matters.
        argv.insert(argv.end(), c.form.begin(), c.form.end());
        argv.insert(argv.end(), { original.string(), "synth", "3", "sine", "440", "vol", "0.5" });
        ASSERT_TRUE(kvtest::runProcess(argv).ok());
        const Bytes before = kvtest::soxRawSamples(original);
        ShapList list;
        SSoundA& sound = addSound(list, stem + ".wav", 1000, 1100);
        list.CutTimeRange(folder(), 1500, 2000, 0);
        // A sound that cannot be cut must keep both its name and its samples; a new name with old
        // contents would be just as wrong.
        if (!c.cut) {
            EXPECT_EQ(sound.fileName, stem + ".wav");
            EXPECT_EQ(kvtest::soxRawSamples(original), before);
            continue;
        }
        ASSERT_EQ(sound.fileName, stem + "v.wav");
        EXPECT_EQ(kvtest::soxRawSamples(folder() / sound.fileName),
            concat(soxTrim(original, { "0", "0.5" }), soxTrim(original, { "1.0" })));
    }

    // Float and integer samples of the same size never run into each other.
    const fs::path a = folder() / "int.wav", b = folder() / "float.wav";
    // Both files have the same rate, channel count and sample size, so the encoding is the one
    // thing that can keep them from being joined.
    for (const auto& [path, encoding] :
        { std::pair { a, "signed-integer" }, std::pair { b, "floating-point" } })
        ASSERT_TRUE(kvtest::runProcess({ "sox", "-n", "-r", "22050", "-c", "1", "-b", "32", "-e", encoding,
                                           path.string(), "synth", "1", "sine", "440" })
                        .ok());
    ShapList list;
    SSoundA& first = addSound(list, "int.wav", 0, 1000);
    SSoundA& second = addSound(list, "float.wav", 2000, 3000);
    first.streaming = second.streaming = 1;
    list.MergeStreamingSounds(folder(), 1000);
    EXPECT_EQ(list.objects.size(), 2u);
    EXPECT_EQ(first.fileName, "int.wav");
}

TEST_F(ShapListSounds, CutPicksAFreeNameAndObsoleteFilesGoOnlyAfterTheSave)
{
    tone("voice.wav", 22050, 1, 2.0);
    tone("voicev.wav", 8000, 1, 0.5); // some other sound already has the usual name
    ShapList list;
    SSoundA& sound = addSound(list, "voice.wav", 0, 100);
    addSound(list, "voicev.wav", 9000, 9100);
    list.CutTimeRange(folder(), 500, 700, 0);
    // The usual name is the stem with a v added. As voicev.wav is taken, a number follows, and the
    // existing file keeps its contents.
    EXPECT_EQ(sound.fileName, "voicev2.wav");
    EXPECT_EQ(kvtest::soxiValue("-r", folder() / "voicev.wav"), 8000)
        << "the other sound's file is untouched";

    list.DeleteNewFiles(); // nothing goes that an object still names
    EXPECT_TRUE(fs::exists(folder() / "voicev2.wav"));
    EXPECT_TRUE(fs::exists(folder() / "voice.wav"));
    // A save into another folder leaves this folder's files alone.
    list.SaveSucceeded(folder() / "elsewhere");
    EXPECT_TRUE(fs::exists(folder() / "voice.wav"));

    // After the cut no object names voice.wav, so once it is listed and the save goes to its own
    // folder, it is deleted.
    list.obsoleteFiles.push_back(folder() / "voice.wav");
    list.SaveSucceeded(folder());
    EXPECT_FALSE(fs::exists(folder() / "voice.wav"));
}

TEST_F(ShapListSounds, NamesOutsideTheFolderAreNeverWritten)
{
    const fs::path project = folder() / "project";
    fs::create_directory(project);
    const fs::path outside = tone("outside.wav", 22050, 1, 2.0);
    const Bytes before = kvtest::soxRawSamples(outside);
    // Two ways out of the project folder: a relative name that climbs with .. and an absolute
    // path. Cut, split, save and clean-up must all leave such a file alone.
    for (const std::string& name : { std::string("../outside.wav"), outside.string() }) {
        ShapList list;
        SSoundA& sound = addSound(list, name, 0, 100);
        // The range lies inside the two-second sound, so a name within the project would have led
        // to a rewritten file here.
        list.CutTimeRange(project, 500, 700, 0);
        EXPECT_EQ(sound.fileName, name);
        ShapList target;
        target.SplitAt(project, list, 1000, 0);
        list.SaveSucceeded(project);
        list.DeleteNewFiles();
        EXPECT_TRUE(list.obsoleteFiles.empty());
    }
    EXPECT_EQ(kvtest::soxRawSamples(outside), before);
    // The iterator counts top-level entries: the project directory and outside.wav.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 2)
        << "nothing new beside it";
}

TEST_F(ShapListSounds, SplitCutsTheFileInTwo)
{
    struct Case {
        int side;
        int rate, channels;
        std::string splitAt; // sox's position of the split point
    };
    // T - start = 1000 ms: 11025 samples, raised to the even 11026; 44100 for stereo.
    const Case cases[] = { { 0, 11025, 1, "11026s" }, { 1, 22050, 2, "22050s" } };
    // sox counts positions per channel, so the 44100 stereo samples of one second are written as
    // 22050s. The odd 11025 shows that the split point is rounded up to an even sample.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const std::string name = "rec" + std::to_string(c.side) + ".wav";
        const fs::path original = tone(name, c.rate, c.channels, 2.5);
        const Bytes head = soxTrim(original, { "0", c.splitAt }), tail = soxTrim(original, { c.splitAt });
        ShapList source, target;
        SSoundA& sound = addSound(source, name, 2000, 4500);
        target.SplitAt(folder(), source, 3000, c.side);
        ASSERT_EQ(target.objects.size(), 1u);
        auto& clone = static_cast<SSoundA&>(*target.objects.front());
        const std::string stem = "rec" + std::to_string(c.side);
        const fs::path o = folder() / (stem + "o.wav"), v = folder() / (stem + "v.wav");
        // The o file holds the head and the v file the tail, whichever side is moved; side merely
        // decides which object is given which file.
        EXPECT_EQ(kvtest::soxRawSamples(o), head);
        EXPECT_EQ(kvtest::soxRawSamples(v), tail);
        if (c.side) {
            EXPECT_EQ(clone.fileName, stem + "o.wav");
            EXPECT_EQ(clone.startTime, 2000);
            EXPECT_EQ(sound.startTime, 3000);
            EXPECT_EQ(sound.fileName, stem + "v.wav");
        } else {
            EXPECT_EQ(clone.fileName, stem + "v.wav");
            EXPECT_EQ(clone.startTime, 3000);
            EXPECT_EQ(sound.startTime, 2000);
            EXPECT_EQ(sound.fileName, stem + "o.wav");
        }
        // Besides the original, the half that went to the target is obsolete for the source: v for
        // side 0, o for side 1.
        EXPECT_EQ(source.obsoleteFiles, (std::vector<fs::path> { original, c.side ? o : v }));
        EXPECT_EQ(source.newFiles, (std::vector<fs::path> { o, v }));
    }
}

TEST_F(ShapListSounds, SplitOfASoundShorterThanTheSplitPointLeavesIt)
{
    tone("short.wav", 22050, 1, 1.5);
    ShapList source, target;
    SSoundA& sound = addSound(source, "short.wav", 1000, 2500);
    // The file does reach past 1200 ms, but its 1.5 s count as one whole second in this
    // comparison, so the sound is not split and stays with the source.
    target.SplitAt(folder(), source, 2200, 0); // 1200 ms > 1 whole second
    EXPECT_TRUE(target.objects.empty());
    EXPECT_EQ(sound.fileName, "short.wav");
    EXPECT_TRUE(source.obsoleteFiles.empty());
}

TEST_F(ShapListSounds, MergeJoinsTheStreamingSounds)
{
    const fs::path a = tone("first.wav", 22050, 1, 1.5), b = tone("second.wav", 22050, 1, 1.0);
    // The first sound lasts 1.5 s, but just the 1000 ms passed to the merge go in front of the
    // second one.
    const Bytes want = concat(soxTrim(a, { "0", "1.0" }), kvtest::soxRawSamples(b));
    ShapList list;
    // The sounds are joined by start time and not by list order. The earlier object survives with
    // a new file whose name has an m added, and the later one leaves the list.
    addSound(list, "second.wav", 4000, 5000).streaming = 1; // nearer the front, but later
    SSoundA& first = addSound(list, "first.wav", 0, 1500);
    first.streaming = 1;
    list.MergeStreamingSounds(folder(), 1000);
    ASSERT_EQ(list.objects.size(), 1u);
    EXPECT_EQ(first.fileName, "firstm.wav");
    EXPECT_EQ(kvtest::soxRawSamples(folder() / "firstm.wav"), want);
}

TEST_F(ShapListSounds, MergeKeepsBothWhenItCannotJoin)
{
    tone("first.wav", 22050, 1, 1.0);
    // Different sample rates cannot share one file. Both objects then stay, and the later one
    // loses its streaming flag.
    tone("second.wav", 11025, 1, 1.0);
    ShapList list;
    SSoundA& first = addSound(list, "first.wav", 0, 1000);
    SSoundA& second = addSound(list, "second.wav", 0, 1000); // a tie: the one nearer the back is later
    first.streaming = second.streaming = 1;
    list.MergeStreamingSounds(folder(), 1000);
    ASSERT_EQ(list.objects.size(), 2u);
    EXPECT_EQ(first.streaming, 1);
    EXPECT_EQ(second.streaming, 0);
    EXPECT_EQ(first.fileName, "first.wav");
}

using kvtest::FileSizeLimit;

TEST_F(ShapListSounds, MergeThatCannotWriteKeepsBothSounds)
{
    tone("first.wav", 22050, 1, 1.0);
    tone("second.wav", 22050, 1, 1.0);
    ShapList list;
    SSoundA& first = addSound(list, "first.wav", 0, 1000);
    SSoundA& second = addSound(list, "second.wav", 1000, 2000);
    first.streaming = second.streaming = 1;
    {
        // One second of 16-bit mono at 22050 Hz is 44100 bytes, so the joined file cannot fit in
        // 4096. The block ends the limit before the checks run.
        FileSizeLimit limit(4096);
        list.MergeStreamingSounds(folder(), 1000);
    }
    ASSERT_EQ(list.objects.size(), 2u);
    EXPECT_EQ(first.fileName, "first.wav");
    EXPECT_EQ(second.fileName, "second.wav");
    // The second sound's file may go only after a successful join, and a failed one must leave no
    // partial firstm.wav behind.
    EXPECT_TRUE(fs::exists(folder() / "second.wav"));
    EXPECT_FALSE(fs::exists(folder() / "firstm.wav"));
}

TEST(WaveFileDurationMs, UnreadableFilesCountAsOneSecond)
{
    kvtest::TempDir dir;
    EXPECT_EQ(WaveFileDurationMs(dir / "missing.wav"), 1000);
    // Sixty-four zero bytes carry no RIFF header, so the file exists but cannot be parsed; it gets
    // the same fallback as a missing one.
    ASSERT_TRUE(WriteFileAtomically(dir / "junk.wav", { std::span<const uint8_t>(Bytes(64, 0)) }));
    EXPECT_EQ(WaveFileDurationMs(dir / "junk.wav"), 1000);
}

} // namespace
} // namespace kv
