// The flag action sheet as a user works it, and what its edits become: a stop
// flag and a Goto Frame action added through the strip and the sheet are
// saved with the project, read back, and exported as the movie's actions.
#include "dialogs/widgets/action_sheet/action_sheet.h"

#include "dialogs/widgets/action_sheet/button_page_event.h"
#include "export/export_job.h"
#include "export/export_test_project.h"
#include "objects/document_objects_impl.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/timeline/strip_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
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

void Type(CButtonPageEvent& page, const QString& text)
{
    auto* edit = page.findChild<QLineEdit*>(QStringLiteral("actionEdit"));
    edit->setText(text);
    emit edit->textEdited(text);
    emit edit->editingFinished();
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

} // namespace
} // namespace kv
