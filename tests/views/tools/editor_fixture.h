// A recorded project with objects, a view core at 500 ms and an object editor
// over them, with a host that counts what the editor asked of the window.
#pragma once

#include "../view_test_recording.h"
#include "objects/document_objects_impl.h"
#include "objects/object_dialogs.h"
#include "objects/project_objects.h"
#include "objects/shap.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "views/tools/object_editor.h"
#include "views/view_core.h"

#include "support/widget_test_app.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <optional>

namespace kvtest {

struct RecordingHost : kv::EditHost {
    void InvalidateRect(const kv::Rect&) override { ++repaints; }
    void InvalidateAll() override { ++repaints; }
    void SetModified(bool m) override { modified = m; }
    void ShowAlignBar(bool show) override { alignBar = show; }
    void PlacementChanged() override { ++placementChanges; }
    int repaints = 0;
    int placementChanges = 0;
    bool modified = false;
    bool alignBar = false;
};

// The rectangle dialog answers with another fill (green, or red for a green
// one: the dialog may leave its choice as the next rectangle's); the picture
// dialog keeps what it was given.
struct RecolouringDialogs : kv::ObjectDialogs {
    bool RunRectDialog(kv::RectDialogValues& v) override
    {
        v.fillColour = v.fillColour == 0x00FF00 ? 0x0000FF : 0x00FF00;
        return true;
    }
    bool RunImageDialog(kv::ImageDialogValues&) override { return true; }
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto previous = kv::setDocumentObjectsFactory({});
        kv::installProjectObjects();
        SyntheticOptions o;
        o.frames = 30;
        doc = syntheticRecording(o);
        kv::setDocumentObjectsFactory(previous);
        ASSERT_TRUE(core.Attach(doc.get()));
        core.Seek(500);
        editor.SetOrigin(core.transform({}).Origin()); // (16, 16): object (0, 0)
        // The rectangle tool draws plain objects of the rectangle's kind.
        if (const kv::ShapKindHooks* hooks = kv::FindShapKind(kv::SHAP_RECT))
            savedRectKind = *hooks;
        kv::ShapKindHooks plain;
        plain.create = [] { return std::make_unique<kv::Shap>(0, 0); };
        kv::RegisterShapKind(kv::SHAP_RECT, plain);
    }

    void TearDown() override
    {
        if (savedRectKind)
            kv::RegisterShapKind(kv::SHAP_RECT, *savedRectKind);
    }

    kv::ShapList& shapes() { return kv::projectObjectsOf(*doc)->Shapes(); }

    // Real objects of every kind from here on (the rectangle's own kind
    // again), drawn as the program draws them; and a 30 × 20 picture file of
    // one colour for them to show.
    void useRealKinds()
    {
        if (savedRectKind)
            kv::RegisterShapKind(kv::SHAP_RECT, *savedRectKind);
        kvtest::widgetTestApp();
    }
    static void savePicture(const std::filesystem::path& path, Qt::GlobalColor colour)
    {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
    }

    // An object from object (x1, y1) to (x2, y2), shown from 0 to 3 s, added
    // below the ones before.
    kv::Shap* add(int x1, int y1, int x2, int y2, int32_t from = 0, int32_t to = 3000, int scene = 0)
    {
        auto s = std::make_unique<kv::Shap>(int32_t(doc->start_time) + from, int32_t(doc->start_time) + to);
        s->type = kv::SHAP_RECT;
        s->x1 = x1, s->y1 = y1, s->x2 = x2, s->y2 = y2;
        s->scene = scene;
        kv::Shap* raw = s.get();
        shapes().AddLast(std::move(s));
        return raw;
    }

    // The client point of an object point at the current zoom.
    kv::Point client(int x, int y) const
    {
        const kv::Point o = editor.origin();
        return { kv::Shap::ToView(o.x, x, core.zoom()), kv::Shap::ToView(o.y, y, core.zoom()) };
    }

    void drag(kv::Point from, std::initializer_list<kv::Point> through, kv::Point to, bool ctrl = false)
    {
        editor.Press(from, ctrl);
        for (kv::Point p : through)
            editor.Drag(p);
        editor.Drag(to);
        editor.Release(to, ctrl);
    }

    std::vector<kv::Shap*> order()
    {
        std::vector<kv::Shap*> list;
        for (const auto& s : shapes().objects)
            list.push_back(s.get());
        return list;
    }

    std::unique_ptr<kv::glimpser> doc;
    kv::ViewCore core;
    RecordingHost host;
    kv::ObjectEditor editor { core, host };
    std::optional<kv::ShapKindHooks> savedRectKind;
};

} // namespace kvtest
