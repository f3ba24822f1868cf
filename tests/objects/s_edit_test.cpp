// Text fields: the record, the dialog, renaming the variable in the actions
// that use it, and the DefineEditText of the movie.
#include "objects/s_edit.h"

#include "core/document/glimpser.h"
#include "fake_editing_view.h"
#include "objects/document_objects_impl.h"
#include "objects/object_dialogs.h"
#include "objects/project_objects.h"
#include "objects/s_button.h"
#include "objects/s_group.h"
#include "record_bytes.h"
#include "support/scoped_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kv {
namespace {

using kvtest::Bytes;

// Checks text fields from their stored record through naming and the dialog to the text field tag
// in the written movie. The fixture takes the shared document factory away, installs the project's
// objects so that documents made in the tests have shapes and markers, and gives the earlier
// factory back at the end. The profile must be there for every field, since constructors read
// their defaults from it and confirmed dialogs write to it.
class TextFields : public ::testing::Test {
protected:
    TextFields()
        : m_previous(setDocumentObjectsFactory({}))
    {
        // Runs after the member initialiser has saved the earlier factory, so installing this one
        // cannot lose it.
        installProjectObjects();
    }
    // The factory is shared by the whole program; without this, later tests would go on with the
    // one installed here.
    ~TextFields() override { setDocumentObjectsFactory(m_previous); }

    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;

private:
    DocumentObjectsFactory m_previous;
};

TEST_F(TextFields, RecordRoundTripsByteForByte)
{
    SEdit field(500, 2500);
    field.x1 = 5, field.y1 = 6, field.x2 = 205, field.y2 = 36;
    field.text = "Name\r\nhere \xC3\xA9";
    field.font = LogFont::pointFont(90, "DejaVu Serif");
    field.align = 2;
    field.password = 1, field.border = 0, field.wordWrap = 1, field.multiline = 1, field.readOnly = 1;
    field.variableName = "answer";
    const Bytes bytes = kvtest::storeRecord(field);
    // Starts at a value other than 0, so that the check below only passes if loadRecord has
    // written the count of unread bytes.
    uint64_t left = 99;
    const auto read = kvtest::loadRecord<SEdit>(bytes, 20, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(read->variableName, "answer");
    EXPECT_EQ(read->font, field.font);
    EXPECT_EQ(kvtest::storeRecord(*read), bytes);
    EXPECT_EQ(kvtest::storeRecord(*field.Clone()), bytes);

    // A version-7 record has no alignment byte: the field stays left-aligned.
    const Bytes old(bytes.begin(), bytes.end() - 1);
    // The version number alone tells the reader to expect no alignment byte. The stored alignment
    // was 2, so the 0 read here is the default and not a leftover.
    const auto seven = kvtest::loadRecord<SEdit>(old, 7, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(seven->align, 0);
    EXPECT_EQ(seven->variableName, "answer");
}

TEST_F(TextFields, DefaultNamesCountFieldsAndGroups)
{
    const SEdit first(0, 0);
    // The counter runs on through the whole program, so the test reads the number behind "edit"
    // instead of expecting a fixed one. The group takes the next number, which is why the second
    // field has n + 2.
    const int n = std::stoi(first.variableName.substr(4));
    EXPECT_EQ(first.variableName.rfind("edit", 0), 0u);
    const SGroup group(0, 0);
    const SEdit second(0, 0);
    EXPECT_EQ(second.variableName, "edit" + std::to_string(n + 2));
}

// Lets each test supply the user's part as a function. The function must be set before Edit is
// called, because calling an empty std::function throws.
class ScriptedDialogs : public ObjectDialogs {
public:
    std::function<bool(TextFieldDialogValues&)> run;
    bool RunTextFieldDialog(TextFieldDialogValues& v) override { return run(v); }
};

// Builds a button with one event for each pair, in the order given. The name goes into text2, the
// place where renaming looks for it, and text1 is only filler.
std::unique_ptr<SButton> ButtonWith(std::initializer_list<std::pair<uint8_t, const char*>> events)
{
    auto button = std::make_unique<SButton>(0, 1000);
    for (auto [kind, variable] : events) {
        auto e = std::make_unique<SEvent>();
        e->kind = kind;
        e->text1 = "x";
        e->text2 = variable;
        button->actions.events.push_back(std::move(e));
    }
    return button;
}

TEST_F(TextFields, RenamingCarriesTheNameIntoTheActionsThatUseIt)
{
    glimpser doc;
    ShapList& shapes = projectObjectsOf(doc)->Shapes();
    auto field = std::make_unique<SEdit>(0, 1000);
    field->variableName = "name";
    // Stays valid after the move below: the list takes over ownership of the object, but the
    // object keeps its address.
    SEdit& edit = *field;
    shapes.AddFirst(std::move(field));
    // Covers both kinds that are renamed, and an If on another variable that must be left alone.
    shapes.AddLast(ButtonWith({ { EVENT_IF, "name" }, { EVENT_SET, "name" }, { EVENT_IF, "other" } }));
    auto group = std::make_unique<SGroup>(0, 1000);
    group->AddChild(ButtonWith({ { EVENT_SET, "name" }, { EVENT_PLAY, "name" } }));
    shapes.AddLast(std::move(group));
    // Markers are kept outside the list of shapes, so the renaming has to go through them
    // separately.
    auto marker = std::make_unique<SAction>();
    marker->events = std::move(ButtonWith({ { EVENT_IF, "name" } })->actions.events);
    projectObjectsOf(doc)->Markers().push_back(std::move(marker));

    ScriptedDialogs dialogs;
    dialogs.run = [](TextFieldDialogValues& v) {
        EXPECT_EQ(v.variableName, "name");
        v.variableName = "fullName";
        return true;
    };
    {
        // Without a project nothing but the field changes.
        EXPECT_TRUE(edit.Edit(dialogs));
        EXPECT_EQ(edit.variableName, "fullName");
        // Puts the old name back, since the scripted dialog expects to be offered "name" a second
        // time.
        edit.variableName = "name";
    }
    {
        // While this view exists, Edit can reach the document and rename in its actions. The same
        // call above, without a view, touched the field alone.
        kvtest::FakeEditingView view(&doc);
        EXPECT_TRUE(edit.Edit(dialogs));
    }
    EXPECT_EQ(edit.variableName, "fullName");
    // The field was added first, so one step leads to the button and the next to the group.
    auto it = shapes.objects.begin();
    const auto& top = static_cast<SButton&>(**++it).actions.events;
    EXPECT_EQ(top[0]->text2, "fullName");
    EXPECT_EQ(top[1]->text2, "fullName");
    EXPECT_EQ(top[2]->text2, "other");
    const auto& grouped
        = static_cast<SButton&>(*static_cast<SGroup&>(**++it).children.front()).actions.events;
    EXPECT_EQ(grouped[0]->text2, "fullName");
    EXPECT_EQ(grouped[1]->text2, "name"); // a Play names no variable
    EXPECT_EQ(projectObjectsOf(doc)->Markers()[0]->events[0]->text2, "fullName");
}

TEST_F(TextFields, DialogRoundTrip)
{
    SEdit field(0, 1000);
    field.font = LogFont::pointFont(100, "DejaVu Sans");
    // The alpha of 0x40 does not count as transparency for the dialog, which is offered 0 and the
    // colour without its low byte.
    field.fillColor = 0xFFFFFF40;
    const LogFont before = *field.font;
    ScriptedDialogs dialogs;
    dialogs.run = [](TextFieldDialogValues& v) {
        EXPECT_EQ(v.transparency, 0);
        EXPECT_EQ(v.backgroundColour, 0xFFFFFFu);
        v.font = LogFont::pointFont(300, "DejaVu Serif");
        v.text = "changed";
        // The script changes the values and then cancels, so the checks below show that Edit works
        // on a copy until it is confirmed.
        return false;
    };
    EXPECT_FALSE(field.Edit(dialogs));
    EXPECT_EQ(field.font, before); // a font picked and cancelled changes nothing
    EXPECT_EQ(field.text, "Text field");

    dialogs.run = [](TextFieldDialogValues& v) {
        v.text = "typed";
        v.textColour = 0x0000FF;
        v.transparency = 1;
        v.align = 1;
        v.password = 1;
        return true;
    };
    EXPECT_TRUE(field.Edit(dialogs));
    EXPECT_EQ(field.text, "typed");
    EXPECT_EQ(field.textColor, 0x0000FFFFu);
    // Transparency is not kept in the fill, whose alpha becomes 0xFF. The flag of 1 is stored as
    // border 0, as the next check shows.
    EXPECT_EQ(field.fillColor, 0xFFFFFFFFu);
    EXPECT_EQ(field.border, 0);
    EXPECT_EQ(field.align, 1);
    // A new field takes over the confirmed settings as its defaults, the missing border included.
    const SEdit next(0, 0);
    EXPECT_EQ(next.border, 0);
    EXPECT_EQ(next.password, 1);
}

TEST_F(TextFields, EditTextInTheMovie)
{
    // The movie numbers its alignments differently: the field's 1, centred, becomes 2, and its 2,
    // right, becomes 1. Of the weights, 700 gives a bold font, while 600 and 400 do not.
    struct Case {
        uint8_t align;
        int32_t weight;
        int32_t border, password, readOnly, multiline;
        uint8_t swfAlign;
        bool bold;
    };
    for (const Case c : { Case { 0, 700, 1, 0, 0, 0, 0, true }, Case { 1, 600, 0, 1, 1, 1, 2, false },
             Case { 2, 400, 1, 0, 0, 1, 1, false } }) {
        SCOPED_TRACE(int(c.align));
        SEdit field(0, 1000);
        // The left and right edges are swapped on purpose; the exported bounds must still come out
        // in order.
        field.x1 = 110, field.y1 = 20, field.x2 = 10, field.y2 = 60;
        field.text = "one\r\ntwo";
        field.variableName = "answer";
        field.font = LogFont::pointFont(120, "DejaVu Sans");
        field.font->lfWeight = c.weight;
        field.textColor = 0x0000FF80; // red
        field.align = c.align;
        field.border = c.border, field.password = c.password, field.readOnly = c.readOnly;
        field.multiline = c.multiline;
        HFStage stage;
        // A bordered field's box is a shape of its own behind the field.
        EXPECT_EQ(field.AddToMovie(10, 10, stage, nullptr, 3, 0), c.border ? 2 : 1);
        const kvtest::SwfFile file = kvtest::writtenStage(stage, dir);
        ASSERT_TRUE(file.ok());
        const auto fields = file.all<kvtest::SwfEditText>();
        ASSERT_EQ(fields.size(), 1u);
        const kvtest::SwfEditText& e = *fields[0];
        // The CR LF of the field is written to the movie as a single line feed.
        EXPECT_EQ(e.initialText, "one\ntwo");
        EXPECT_EQ(e.variableName, "answer");
        EXPECT_EQ(e.align, c.swfAlign);
        // The player's 2-pixel gutter lies outside the box, and the text
        // is raised 2 pixels to the editor's line.
        EXPECT_EQ(e.bounds, (kvtest::SwfRect { -40, 2040, 120, 1000 }));
        // The 120 tenths of a point are 12 points, or 16 pixels at 96 dots per inch, written in
        // twips. The bounds are in twips too: left is (10 - 10 - 2) * 20 = -40, and top is (20 -
        // 10 - 2 - 2) * 20 = 120.
        EXPECT_EQ(e.fontHeight, 16 * 20);
        ASSERT_TRUE(e.color);
        EXPECT_EQ(*e.color, (kvtest::SwfRgba { 255, 0, 0, 0x80 }));
        EXPECT_EQ(e.flags & 0x0008, 0); // no Border of the player's
        // Only shapes with a line style count as boxes, so a bordered field has one and a
        // borderless field none.
        const auto shapes = file.all<kvtest::SwfShape>();
        const auto boxes = std::count_if(
            shapes.begin(), shapes.end(), [](const auto* shape) { return !shape->lineStyles.empty(); });
        EXPECT_EQ(boxes, c.border);
        EXPECT_EQ((e.flags & 0x0800) != 0, c.readOnly != 0); // ReadOnly
        EXPECT_EQ((e.flags & 0x1000) != 0, c.password != 0); // Password
        EXPECT_EQ((e.flags & 0x2000) != 0, c.multiline != 0); // Multiline
        EXPECT_NE(e.flags & 0x4000, 0); // WordWrap, always
        const auto fonts = file.all<kvtest::SwfFont>();
        ASSERT_EQ(fonts.size(), 1u);
        // The field refers to its font by id, so the one font in the file must carry that id.
        EXPECT_EQ(fonts[0]->id, e.fontId);
        EXPECT_EQ((fonts[0]->flags & 0x01) != 0, c.bold); // Bold
    }
}

} // namespace
} // namespace kv
