// A main frame with one recorded project open in a project window, for the
// tests of the commands that act on the active editing view and timeline.
#pragma once

#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/mdi_cam_child.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/view_test_recording.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/object_tree.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace kvtest {

// Answers the next modal dialog once it shows.
inline void WhenModal(std::function<void(QWidget*)> answer)
{
    // The caller sets this up before triggering the command, because a modal dialog blocks there
    // until it closes. The timer keeps firing inside the dialog's own event loop, and each tick
    // without a modal widget just waits for the next.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // The timer stops before the answer runs, since an answer that spins the event loop
            // would otherwise be called a second time. Deletion is deferred because this code
            // still runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start(10);
}

class ProjectFrameTest : public ::testing::Test {
protected:
    ProjectFrameTest()
        : m_services(m_programFolder.path())
        , m_installed(m_services)
    {
        widgetTestApp();
        // The call hands back the factory that was set before, and the destructor restores it so
        // that later tests do not inherit this one's.
        m_previousObjects = kv::setDocumentObjectsFactory({});
        kv::installProjectObjects();
    }
    ~ProjectFrameTest() override { kv::setDocumentObjectsFactory(m_previousObjects); }

    // Opens a recording of `frames` frames, 100 ms apart, in the frame.
    void Open(int frames = 50)
    {
        // The recording is saved to disk and opened by path, so the frame works on its own loaded
        // document and the local recording can go at the end of Open. Call this before using view,
        // document, strip or rows.
        SyntheticOptions options;
        options.frames = frames;
        std::unique_ptr<kv::glimpser> recording = syntheticRecording(options);
        recording->folder = (m_root.path() / "Shown").string();
        recording->name = "Shown";
        std::filesystem::create_directories(recording->folder);
        ASSERT_TRUE(recording->save());
        frame = std::make_unique<kv::CMainFrame>();
        frame->resize(1000, 800);
        frame->show();
        frame->OpenProjectByPath(recording->file_path().string());
        ASSERT_EQ(frame->projectWindows().size(), 1u);
        view = frame->activeView();
        ASSERT_TRUE(view && view->IsReady());
        document = view->GetDocument();
        ASSERT_TRUE(kv::TimelineHost());
        strip = kv::TimelineHost()->strip();
        rows = kv::TimelineHost()->rows();
        // The rows can take up the document later than the view does, so events are delivered
        // until both agree.
        ASSERT_TRUE(deliverEventsUntil([&] { return rows->model().document() == document; }));
    }

    QAction* action(int id) { return frame->commandUi().action(id); }
    bool enabled(int id)
    {
        // The state is refreshed first because isEnabled would otherwise report what held at the
        // last update.
        frame->commandUi().UpdateStates();
        return action(id)->isEnabled();
    }

    // The order of these members matters: the services are built from the folder's path and then
    // installed, and the frame, declared later, is destroyed before them.
    TempDir m_programFolder;
    TempDir m_root;
    FakeAppServices m_services;
    ScopedAppServices m_installed;
    ScopedProfile m_profile;
    kv::DocumentObjectsFactory m_previousObjects;
    std::unique_ptr<kv::CMainFrame> frame;
    // Borrowed pointers, null until Open has run; they are not to be used once the frame is reset.
    kv::CCamView* view = nullptr;
    kv::glimpser* document = nullptr;
    kv::CFrameTitleTip* strip = nullptr;
    kv::CObjectTree* rows = nullptr;
};

} // namespace kvtest
