// HFStage: the movie under construction, as numbered frames that high-level
// objects, actions and tags are added to; and HFStageFrame, one frame's
// ordered tag list. WriteMovie turns the frames into an SWFMovie, one
// ShowFrame after each frame, and writes the file.
//
// Frame limit: GetFrame refuses frame numbers of kMaxFrameCount and above.
// That is the longest movie the clip split can represent (40 clips of at most
// 65535 frames, plus a partial clip of 39 frames): about 73 hours at 10
// frames per second. A frame number beyond it can only come from a wrong
// computation (for instance a time before the movie's start turned into a
// huge unsigned number) and must not make the stage allocate millions of
// frames. Frame objects are created only for frames that are asked for, so a
// long movie costs one pointer per frame plus the frames used.
//
// Movies of SWFMovie::kSplitFrameCount frames or more are written as clips
// (see SWFMovie::SplitIntoClips).
//
// One thread builds and writes a stage, and only one stage is built at a time
// (the character-id counter is process-wide). Destroying a stage ends its
// movie: the character ids start again at 1.
#pragma once

#include "platform/file_result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace kv {

class FObj;
class HFAction;
class HFObject;
class HFStage;

class HFStageFrame {
public:
    explicit HFStageFrame(HFStage& stage);
    HFStageFrame(const HFStageFrame&) = delete;
    HFStageFrame& operator=(const HFStageFrame&) = delete;
    ~HFStageFrame();

    // Lets the object append its definition and placement tags here.
    void AddObject(HFObject& object);
    // Lets the object append its removal here.
    void RemoveObject(HFObject& object);
    // Appends a tag; the frame owns it until the movie is written.
    void AddTag(std::unique_ptr<FObj> tag);
    // Appends a SetBackgroundColor for 0x00BBGGRR (red in the low byte; a
    // fourth byte is ignored).
    void SetBackgroundColor(uint32_t colour);
    // Appends a DoAction holding the action's records; the action stays with
    // the caller.
    void AddAction(HFAction& action);

    const std::vector<std::unique_ptr<FObj>>& Tags() const { return m_tags; }
    std::vector<std::unique_ptr<FObj>> TakeTags() { return std::move(m_tags); }
    HFStage& Stage() const { return m_stage; }

private:
    HFStage& m_stage;
    std::vector<std::unique_ptr<FObj>> m_tags;
};

class HFStage {
public:
    static constexpr uint32_t kMaxFrameCount = 40u * 65535u + 39u;

    HFStage();
    HFStage(const HFStage&) = delete;
    HFStage& operator=(const HFStage&) = delete;
    ~HFStage();

    // Frame n (from 0); the frame count becomes at least n + 1. Throws
    // SWFError when n is kMaxFrameCount or more.
    HFStageFrame& GetFrame(uint32_t n);
    // Stores the split mode (0 bitmap frames, 1 screen video) and the frame
    // offset of go-to-frame targets (4 with a play bar, else 0).
    void SetSplitOptions(uint8_t mode, uint32_t offset);

    // Moves every frame's tags into an SWFMovie and writes it to path (see
    // SWFMovie::WriteFile). Afterwards the stage holds no frames, whatever
    // the outcome. Fails (false, with the reason) when the file could not be
    // written; the target is then left as it was. Throws SWFError, leaving the stage
    // untouched, for a movie that cannot be written (too many frames, size or
    // rate out of range); a movie over 4 GiB throws after the frames went.
    FileResult WriteMovie(const std::filesystem::path& path);

    // Frames that will be written.
    uint32_t frameCount() const { return m_frameCount; }
    // Frame slots held (created eight at a time ahead of the last asked for).
    size_t frameSlotCount() const { return m_frames.size(); }

    uint32_t rate = 12; // whole frames per second
    int32_t width = 11000; // twips
    int32_t height = 8000; // twips
    uint8_t version = 6;
    uint8_t splitMode = 0;
    uint32_t splitFrameOffset = 0;

private:
    void ClearFrames();

    std::vector<std::unique_ptr<HFStageFrame>> m_frames; // null until asked for
    uint32_t m_frameCount = 0;
};

} // namespace kv
