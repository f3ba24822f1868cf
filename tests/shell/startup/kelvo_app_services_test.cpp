/*
 * Checks how message boxes and translations go through the program's services. The fixture sets a
 * box function that records the call and its thread and then answers. A call on the GUI thread
 * returns that answer; a call from a worker returns a default at once, and its box is shown when
 * the GUI thread next delivers events. Translations are looked up in a table shared by the whole
 * process.
 */
#include "shell/app/kelvo_app_services.h"
#include "shell/translation/translation_table.h"
#include "support/process_events.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QThread>

#include <fstream>
#include <future>
#include <thread>

namespace kv {
namespace {

struct ShownBox {
    std::string text;
    unsigned style;
    bool onGuiThread;
};

class KelvoAppServicesTest : public ::testing::Test {
protected:
    KelvoAppServicesTest()
    {
        kvtest::widgetTestApp();
        services.setMessageBox([this](const std::string& text, unsigned style, const std::string&) {
            shown.push_back({ text, style, QThread::currentThread() == qApp->thread() });
            // The box says IDYES where the default is IDNO, so the answer tells whether the box
            // was asked.
            return style == MB_YESNO ? int(IDYES) : int(IDOK);
        });
    }
    KelvoAppServices services;
    std::vector<ShownBox> shown;
};

TEST_F(KelvoAppServicesTest, OnTheGuiThreadTheBoxIsShownAndAnswers)
{
    EXPECT_EQ(services.ShowMainMessageBox("Overwrite?", MB_YESNO), IDYES);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Overwrite?");
    EXPECT_TRUE(shown[0].onGuiThread);
}

TEST_F(KelvoAppServicesTest, AWorkerNeverWaitsForTheGuiThread)
{
    // The GUI thread is busy waiting for the worker, as a teardown would be:
    // the worker gets the default answers at once, the boxes come later.
    std::future<std::pair<int, int>> answers = std::async(std::launch::async, [this] {
        return std::pair { services.ShowMainMessageBox("Save failed", MB_OK),
            services.ShowMainMessageBox("Overwrite?", MB_YESNO) };
    });
    // This waits without delivering events: a worker that needed the GUI thread would time out
    // here.
    ASSERT_EQ(answers.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(answers.get(), std::pair(int(IDOK), int(IDNO)));
    // No events have run yet, so both boxes must still be pending.
    EXPECT_TRUE(shown.empty());

    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown[0].text, "Save failed");
    EXPECT_EQ(shown[1].style, unsigned(MB_YESNO));
    EXPECT_TRUE(shown[0].onGuiThread && shown[1].onGuiThread);
}

TEST_F(KelvoAppServicesTest, WithoutABoxMessagesGetTheirDefaultAnswer)
{
    services.setMessageBox(nullptr);
    EXPECT_EQ(services.ShowMainMessageBox("Overwrite?", MB_YESNO), IDNO);
    EXPECT_EQ(services.ShowMainMessageBox("Done", MB_OK), IDOK);
}

TEST_F(KelvoAppServicesTest, TranslationsComeFromTheProgramsTable)
{
    kvtest::TempDir dir;
    {
        std::ofstream out(dir / "language.res", std::ios::binary);
        // 17 bytes: Preview and its zero take 8, Vorschau and its zero 9. The literal's own
        // closing zero stays out.
        out.write("Preview\0Vorschau\0", 17);
    }
    ASSERT_TRUE(translationTable().LoadTranslationFile(dir / "language.res"));
    AppServices* previous = setAppServices(&services);
    EXPECT_EQ(Translated("Preview"), "Vorschau");
    EXPECT_EQ(TranslatedQ("Preview"), QStringLiteral("Vorschau"));
    // Both the services and the table are global, so they are reset for the tests that follow.
    setAppServices(previous);
    translationTable().FreeTranslationTable();
}

} // namespace
} // namespace kv
