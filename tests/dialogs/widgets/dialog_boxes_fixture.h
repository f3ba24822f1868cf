// A fixture for dialogs on the offscreen platform: fake services, a profile
// of the test's own, and every message box a dialog shows answered by the
// fake services, which keep its text.
#pragma once

#include "dialogs/widgets/message_box.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

namespace kvtest {

class DialogBoxesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        widgetTestApp();
        m_previousBox = kv::SetMessageBoxFunction([this](QWidget*, const std::string& text, unsigned style) {
            return services.ShowMainMessageBox(text, style);
        });
    }
    void TearDown() override { kv::SetMessageBoxFunction(m_previousBox); }

    FakeAppServices services;
    ScopedAppServices scoped { services };
    ScopedProfile profile;

private:
    kv::MessageBoxFunction m_previousBox;
};

} // namespace kvtest
