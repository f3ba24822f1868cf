/*
 * Collects tags in numbered frames and finally moves them, in frame order, into one SWFMovie that
 * is written to disk. Objects and actions append through HFStageFrame, so the order of calls on a
 * frame is the order of its tags. Writing uses the stage up: the tags change owner and the frame
 * list is emptied.
 */
#include "swf/hf/hf_stage.h"

#include "swf/hf/hf_action.h"
#include "swf/hf/hf_object.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_error.h"
#include "swf/swf_movie.h"

#include <algorithm>
#include <string>

namespace kv {

HFStageFrame::HFStageFrame(HFStage& stage)
    : m_stage(stage)
{
}

HFStageFrame::~HFStageFrame() = default;

void HFStageFrame::AddObject(HFObject& object)
{
    object.AddToFrame(*this, m_stage);
}

void HFStageFrame::RemoveObject(HFObject& object)
{
    object.RemoveFromFrame(*this, m_stage);
}

void HFStageFrame::AddTag(std::unique_ptr<FObj> tag)
{
    m_tags.push_back(std::move(tag));
}

void HFStageFrame::SetBackgroundColor(uint32_t colour)
{
    AddTag(std::make_unique<FCTSetBackgroundColor>(SWFColor(colour & 0xFFFFFF, false)));
}

void HFStageFrame::AddAction(HFAction& action)
{
    auto doAction = std::make_unique<FCTDoAction>();
    action.AddToDoAction(*doAction);
    AddTag(std::move(doAction));
}

HFStage::HFStage() = default;

HFStage::~HFStage()
{
    ClearFrames();
    // The next stage numbers its characters from 1 again, so ids from this movie must not be
    // carried over.
    ResetCharacterIds();
}

HFStageFrame& HFStage::GetFrame(uint32_t n)
{
    if (n >= kMaxFrameCount)
        throw SWFError("frame " + std::to_string(n) + " is beyond the longest movie that can be written ("
            + std::to_string(kMaxFrameCount) + " frames)");
    m_frameCount = std::max(m_frameCount, n + 1);
    // Asking for frame 20 makes 28 slots. Growing moves the pointers but not the frames, so
    // references returned earlier stay valid.
    if (n >= m_frames.size())
        m_frames.resize(size_t(n) + 8);
    if (!m_frames[n])
        m_frames[n] = std::make_unique<HFStageFrame>(*this);
    return *m_frames[n];
}

void HFStage::SetSplitOptions(uint8_t mode, uint32_t offset)
{
    splitMode = mode;
    splitFrameOffset = offset;
}

void HFStage::ClearFrames()
{
    m_frames.clear();
    m_frames.shrink_to_fit();
    m_frameCount = 0;
}

FileResult HFStage::WriteMovie(const std::filesystem::path& path)
{
    // Has to run before any tag is moved, so that a throw here leaves the stage as it was.
    SWFMovie::CheckWritable(m_frameCount, width, height, rate);

    SWFMovie movie;
    for (uint32_t i = 0; i < m_frameCount; ++i) {
        // A frame nobody asked for has a null slot and still gets its ShowFrame, which keeps later
        // frames at their numbers.
        if (m_frames[i]) {
            for (auto& tag : m_frames[i]->TakeTags())
                movie.AddTag(std::move(tag));
        }
        movie.AddTag(std::make_unique<FCTShowFrame>());
    }
    ClearFrames();
    movie.version = version;
    movie.SetSplit(splitMode, splitFrameOffset);
    return movie.WriteFile(path, width, height, rate);
}

} // namespace kv
