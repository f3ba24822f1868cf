// Stand-ins for the high-level objects and actions that other parts of the
// writer define, for checking the stage on its own.
#pragma once

#include "../swf_test_records.h"
#include "swf/hf/hf_action.h"
#include "swf/hf/hf_object.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_control_tags.h"

#include <memory>
#include <optional>

namespace kvtest {

using kv::FCTDoAction;
using kv::HFStage;
using kv::HFStageFrame;
using kv::SWFMatrix;

// Defines itself with one definition tag (code 6, body: its id).
class TestObject : public kv::HFObject {
public:
    void AddToFrame(HFStageFrame& frame, HFStage& stage) override
    {
        if (!defined) {
            auto tag = std::make_unique<FakeDefinition>(nullptr, 0);
            characterId = tag->CharacterId();
            frame.AddTag(std::move(tag));
            defined = true;
        }
        if (!defineOnly)
            Place(frame, stage);
    }
    bool HasMatrix() const override { return matrix.has_value(); }
    std::optional<SWFMatrix> GetMatrix() const override { return matrix; }

    std::optional<SWFMatrix> matrix;
};

// Appends an ActionStop (07).
class TestStopAction : public kv::HFAction {
public:
    void AddToList(kv::ButtonCondAction&) override { }
    void AddToDoAction(FCTDoAction& doAction) override
    {
        doAction.AddAction(std::make_unique<FakeAction>(std::vector<uint8_t> { 0x07 }));
    }
};

} // namespace kvtest
