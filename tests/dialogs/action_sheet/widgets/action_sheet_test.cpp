// The flag action sheet and the button's event page as a user works them,
// and what their edits become: a stop flag and a Goto Frame action added
// through the strip and the sheet are saved with the project, read back, and
// exported as the movie's actions; IF and Set actions name the project's
// text fields and work in the exported movie.
#include "dialogs/widgets/action_sheet/action_sheet.h"

#include "dialogs/widgets/action_sheet/button_page_event.h"
#include "export/export_job.h"
#include "export/export_test_project.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/s_button.h"
#include "objects/s_edit.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/timeline/strip_model.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace kv {
namespace {

struct DocumentHost : StripHost {
    glimpser* ActiveDocument() const override { return document; }
    void SeekView(uint32_t) override { }
    void SetViewModified() override { modified = true; }
    void StripChanged() override { }
    glimpser* document = nullptr;
    bool modified = false;
};

// Adds an action of the Add Event menu's entry at index (Play, Stop, Goto
// url, Goto frame, If else, Set variable).
void AddFromMenu(CButtonPageEvent& page, int index)
{
    page.addMenu()->actions().at(index)->trigger();
}

// Types into the action's edit, then leaves it.
void Type(CButtonPageEvent& page, const QString& text)
{
    auto* edit = page.findChild<QPlainTextEdit*>(QStringLiteral("actionEdit"));
    edit->setPlainText(text);
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(edit, &leave);
}

QStringList ListTexts(CButtonPageEvent& page)
{
    QStringList texts;
    auto* list = page.findChild<QListWidget*>(QStringLiteral("actionList"));
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

TEST(ActionSheet, EditsShowInTheListAndOnlyFinishKeepsThem)
{
    kvtest::widgetTestApp();
    SAction action;
    {
        CActionSheet sheet(action, nullptr);
        CButtonPageEvent& page = *sheet.page();
        AddFromMenu(page, 2); // Get URL: the default address, "_self"
        ASSERT_EQ(action.events.size(), 1u);
        EXPECT_EQ(action.events[0]->text3, "_self");
        page.findChild<QRadioButton*>(QStringLiteral("target1"))->click(); // a new window, at once
        EXPECT_EQ(action.events[0]->text3, "_blank");
        AddFromMenu(page, 3);
        Type(page, QStringLiteral("99999")); // beyond the last frame: kept as it was
        EXPECT_EQ(action.events[1]->value, 0);
        Type(page, QStringLiteral("50"));
        EXPECT_EQ(action.events[1]->value, 50);
        auto* prompt = page.findChild<QLabel*>(QStringLiteral("prompt"));
        EXPECT_EQ(prompt->text(), QStringLiteral("Goto Frame \"50\""));
        page.findChild<QListWidget*>(QStringLiteral("actionList"))->setCurrentRow(0);
        AddFromMenu(page, 4); // IF after the first entry
        EXPECT_EQ(ListTexts(page),
            (QStringList {
                "Get URL \"http://www.example.com\"", "IF  = \"\"", "ELSE", "END IF", "Goto Frame \"50\"" }));
        sheet.findChild<QPushButton*>(QStringLiteral("finish"))->click();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    EXPECT_EQ(action.events.size(), 5u);
}

TEST(ActionSheet, AStopFlagAndAGotoAddedThroughTheSheetAreSavedAndExported)
{
    kvtest::widgetTestApp();
    installProjectObjects();
    act_palette_select("windows");
    kvtest::TempDir dir;
    kvtest::SyntheticProject p(64, 48, kvtest::paletteColours());
    p.addRandomFrames(30, 7);
    p.doc->folder = dir.path().string();
    p.doc->name = "flags";
    p.doc->control_bar_style = 0;

    DocumentHost host;
    host.document = p.doc.get();
    StripModel strip(host);
    strip.SetClientSize(800, 24);
    strip.SetPosition(1500, false);
    strip.InsertStopFlag();
    strip.SetPosition(300, false);
    strip.InsertAction([](SAction& action) {
        CActionSheet sheet(action, nullptr);
        AddFromMenu(*sheet.page(), 3);
        Type(*sheet.page(), QStringLiteral("25"));
        sheet.findChild<QPushButton*>(QStringLiteral("finish"))->click();
        return sheet.result() == QDialog::Accepted;
    });
    ASSERT_TRUE(host.modified);
    ASSERT_TRUE(p.doc->save());

    glimpser loaded;
    ASSERT_TRUE(loaded.load(p.doc->file_path()));
    EXPECT_EQ(loaded.stop_flags, std::vector<uint32_t> { 1500 });
    const auto& markers = projectObjectsOf(loaded)->Markers();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->time, 300);
    ASSERT_EQ(markers[0]->events.size(), 1u);
    EXPECT_EQ(markers[0]->events[0]->kind, EVENT_GOTOFRAME);
    EXPECT_EQ(markers[0]->events[0]->value, 25);

    WorkerJob job;
    job.project = &loaded;
    job.options.outputPath = dir / "flags.swf";
    job.options.palette = builtin_palette_windows();
    const ExportResult r = ExportSwf(job);
    ASSERT_TRUE(r.ok()) << r.error;
    const kvtest::SwfFile swf = kvtest::readSwfFile((dir / "flags.swf").string());
    ASSERT_TRUE(swf.ok());
    // The movie stops in the frame of the flag and jumps from the frame of
    // the action to frame 25.
    bool stops = false, jumps = false;
    const auto frames = swf.frames();
    for (size_t f = 0; f < frames.size(); ++f) {
        for (const kvtest::SwfTag* tag : frames[f]) {
            const auto* doAction = tag->as<kvtest::SwfDoAction>();
            if (!doAction)
                continue;
            for (const kvtest::SwfAction& a : doAction->actions) {
                if (a.code == 0x07 && f == 15)
                    stops = true;
                if (a.code == 0x81 && f == 3 && a.data.size() == 2 && (a.data[0] | a.data[1] << 8) == 25)
                    jumps = true;
            }
        }
    }
    EXPECT_TRUE(stops);
    EXPECT_TRUE(jumps);
}

void SelectRow(CButtonPageEvent& page, int row)
{
    page.findChild<QListWidget*>(QStringLiteral("actionList"))->setCurrentRow(row);
}

void PickVariable(CButtonPageEvent& page, const QString& name)
{
    auto* list = page.findChild<QComboBox*>(QStringLiteral("variableList"));
    const int index = list->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// A button whose IF and Set actions are made in the event page: the page
// offers the project's text fields, and the exported movie runs the actions
// on what the viewer typed.
TEST(ActionSheet, IfAndSetMadeInThePagePlayInTheExportedMovie)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::widgetTestApp();
    installProjectObjects();
    act_palette_select("windows");
    kvtest::TempDir dir;
    kvtest::SyntheticProject p(320, 240, kvtest::paletteColours());
    p.addRandomFrames(10, 7);
    p.doc->folder = dir.path().string();
    p.doc->name = "variables";
    p.doc->control_bar_style = 0;
    p.doc->stop_flags = { p.doc->start_time };
    ShapList& shapes = projectObjectsOf(*p.doc)->Shapes();
    const int32_t start = int32_t(p.doc->start_time), end = int32_t(p.doc->end_time);
    // Objects lie in screen pixels; the movie shows the canvas from its corner.
    const int ox = p.doc->canvas_rect.left, oy = p.doc->canvas_rect.top;
    for (const char* name : { "other", "answer" }) {
        auto field = std::make_unique<SEdit>(start, end);
        const int y = name[0] == 'a' ? 60 : 100;
        field->x1 = ox + 10, field->y1 = oy + y, field->x2 = ox + 150, field->y2 = oy + y + 25;
        field->text = "";
        field->variableName = name;
        field->font = LogFont::pointFont(100, "DejaVu Sans");
        shapes.AddFirst(std::move(field));
    }
    auto button = std::make_unique<SButton>(start, end);
    button->x1 = ox + 170, button->y1 = oy + 60, button->x2 = ox + 240, button->y2 = oy + 90;
    button->caption = "Check";
    button->font = LogFont::pointFont(90, "DejaVu Sans");
    {
        CButtonPageEvent page(button->actions, p.doc.get(), true);
        auto* variables = page.findChild<QComboBox*>(QStringLiteral("variableList"));
        ASSERT_EQ(variables->count(), 2);
        EXPECT_EQ(variables->itemText(0), QStringLiteral("answer"));
        EXPECT_EQ(variables->itemText(1), QStringLiteral("other"));
        auto* newWindow = page.findChild<QRadioButton*>(QStringLiteral("target1"));

        AddFromMenu(page, 4); // IF answer = "yes"
        Type(page, QStringLiteral("yes"));
        AddFromMenu(page, 2); // then open yes.html
        Type(page, QStringLiteral("yes.html"));
        newWindow->click();
        SelectRow(page, 2); // ELSE: Set other = "no"
        AddFromMenu(page, 5);
        PickVariable(page, QStringLiteral("other"));
        Type(page, QStringLiteral("no"));
        SelectRow(page, 4); // after END IF: IF other = "no", then open no.html
        AddFromMenu(page, 4);
        Type(page, QStringLiteral("no"));
        AddFromMenu(page, 2);
        Type(page, QStringLiteral("no.html"));
        newWindow->click();
        page.OnWizardFinish();
        EXPECT_EQ(ListTexts(page),
            (QStringList { "IF answer = \"yes\"", "  Get URL \"yes.html\"", "ELSE", "  Set other = \"no\"",
                "END IF", "IF other = \"no\"", "  Get URL \"no.html\"", "ELSE", "END IF" }));
    }
    shapes.AddFirst(std::move(button));

    WorkerJob job;
    job.project = p.doc.get();
    job.options.outputPath = dir / "variables.swf";
    job.options.palette = builtin_palette_windows();
    const ExportResult r = ExportSwf(job);
    ASSERT_TRUE(r.ok()) << r.error;

    // Check with the field empty: Set other = "no" runs, so no.html opens.
    // Then "yes" typed into the answer field: yes.html, and other is still "no".
    using C = kvtest::SwfClick;
    const kvtest::SwfPlayResult run = kvtest::playSwfTyping(job.options.outputPath, { 320, 240 }, { 3000 },
        { { 300, 205, 75, C::Click }, { 900, 80, 72, C::Click }, { 1900, 205, 75, C::Click } },
        { { 1200, "yes" } });
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_EQ(run.requests, (std::vector<std::string> { "/no.html", "/yes.html", "/no.html" }));
}

} // namespace
} // namespace kv
