/*
 * Checks the status bar's three jobs: placing a tab strip by the bar's width, passing tab calls on
 * to it, and showing translated pane text. A fake strip records what reaches it.
 */
#include "shell/widgets/my_status_bar.h"

#include "shell/widgets/mdi_tab_wnd.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

namespace kv {

namespace {

// Keeps the last tab passed to each call. Tabs are held by unique_ptr, so a returned pointer stays
// valid when the vector grows.
class FakeStrip : public MdiTabStrip {
public:
    MdiTab* AddTab(const QString& title, std::function<void()>) override
    {
        tabs.push_back(std::make_unique<MdiTab>(MdiTab { title, {} }));
        return tabs.back().get();
    }
    void RemoveTab(MdiTab* tab) override { removed = tab; }
    void SetActiveTab(MdiTab* tab) override { active = tab; }
    void RenameTab(MdiTab* tab, const QString& title) override { tab->title = title; }

    std::vector<std::unique_ptr<MdiTab>> tabs;
    MdiTab* removed = nullptr;
    MdiTab* active = nullptr;
};

TEST(CMyStatusBar, PlacesTheTabStripByTheBarsWidth)
{
    kvtest::widgetTestApp();
    CMyStatusBar bar;
    auto* strip = new FakeStrip;
    bar.SetTabStrip(strip);
    bar.show();
    // Up to 240 the pane takes the whole bar, then stays at 240 until the bar is wider than 560,
    // and from there is the width less 320: 561 gives 241, 1000 gives 680.
    const struct {
        int width;
        int tab;
    } cases[] = { { 200, 200 }, { 240, 240 }, { 241, 240 }, { 560, 240 }, { 561, 241 }, { 1000, 680 } };
    for (const auto& c : cases) {
        bar.resize(c.width, 30);
        EXPECT_EQ(bar.TabPaneWidth(), c.tab) << c.width;
        EXPECT_EQ(strip->geometry(), QRect(c.width - c.tab, 2, c.tab - 26, 28)) << c.width;
    }
    // The bar becomes the strip's parent and so deletes it; the test must not.
    EXPECT_EQ(strip->parentWidget(), &bar);
}

TEST(CMyStatusBar, TabOperationsReachTheStripWhenThereIsOne)
{
    kvtest::widgetTestApp();
    CMyStatusBar bar;
    // Without a strip there is nobody to make a tab, so the caller gets null.
    EXPECT_EQ(bar.AddTab("lost", {}), nullptr);
    bar.RemoveTab(nullptr); // nothing to forward to
    bar.SetActiveTab(nullptr);

    auto* strip = new FakeStrip;
    bar.SetTabStrip(strip);
    MdiTab* tab = bar.AddTab("demo", {});
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->title, "demo");
    bar.SetActiveTab(tab);
    bar.RemoveTab(tab);
    EXPECT_EQ(strip->active, tab);
    EXPECT_EQ(strip->removed, tab);
}

TEST(CMyStatusBar, PaneTextIsTranslatedAndNullLeavesItAlone)
{
    kvtest::widgetTestApp();
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed(services);
    services.setTranslation("Ready", "Bereit");
    CMyStatusBar bar;
    bar.SetPaneText("Ready");
    EXPECT_EQ(bar.messageText(), "Bereit");
    bar.SetPaneText(nullptr);
    EXPECT_EQ(bar.messageText(), "Bereit");
}

} // namespace
} // namespace kv
