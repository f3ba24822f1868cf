/*
 * Translates the events of a timeline action flag into one DoAction tag, and tests whether an
 * output file can be created by making a scratch file in its folder. AddTimelineActions walks the
 * event list by index and MakeAction builds the action for each position. The index is passed
 * instead of the event because IF and ELSE have to measure the block that follows them in the same
 * list.
 */
#include "export/timeline_actions.h"

#include "objects/s_action.h"
#include "platform/atomic_file.h"
#include "platform/shown_name.h"
#include "swf/hf/hf_actions.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_playbar_frames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace kv {

// The sum is made in 64 bits, so a value near the top of int32_t does not overflow when the bar's
// frames are added. A negative value becomes 0 first: -5 reaches the same frame as 0.
uint32_t TimelineGotoTarget(int32_t value, bool playbar)
{
    // The bar's frames come first (swf_playbar_frames.h). Targets past 16
    // bits are kept whole here: the large-movie split rewrites them.
    return uint32_t(std::max<int64_t>(value, 0) + (playbar ? kPlaybarFramesBefore : 0));
}

namespace {

// True when the IF at position has an ELSE of its own (its block ends there).
bool HasElse(const std::vector<std::unique_ptr<SEvent>>& events, size_t position)
{
    // Counts the IFs opened after position and not yet closed. In IF, IF, ELSE, ENDIF, ENDIF,
    // asked for the first IF, the ELSE comes at depth 1 and is passed over, and the last ENDIF at
    // depth 0 answers false.
    int depth = 0;
    for (size_t i = position + 1; i < events.size(); ++i) {
        const uint8_t kind = events[i]->kind;
        if (depth == 0 && kind == EVENT_ELSE)
            return true;
        if (depth == 0 && kind == EVENT_ENDIF)
            return false;
        if (kind == EVENT_IF)
            ++depth;
        else if (kind == EVENT_ENDIF)
            --depth;
    }
    return false;
}

std::unique_ptr<HFAction> MakeAction(const SAction& flag, size_t i, bool playbar)
{
    const SEvent& e = *flag.events[i];
    switch (e.kind) {
    case EVENT_PLAY:
        return std::make_unique<HFActionPlay>();
    case EVENT_STOP:
        return std::make_unique<HFActionStop>();
    case EVENT_GETURL:
        return std::make_unique<HFActionGetURL>(e.text1, e.text3);
    case EVENT_GOTOFRAME:
        return std::make_unique<HFActionGoToFrame>(TimelineGotoTarget(e.value, playbar));
    case EVENT_IF: {
        // A failed comparison skips the IF's block and, when it has one, the
        // jump of its ELSE (5 bytes), landing on the ELSE branch.
        const int32_t skip = MeasureActionBlock(flag.events, i) + (HasElse(flag.events, i) ? 5 : 0);
        return std::make_unique<HFActionIF>(e.text2, e.text1, skip);
    }
    // Running reaches this jump only after the IF's own block has played; a failed comparison
    // lands just behind it.
    case EVENT_ELSE:
        return std::make_unique<HFActionJump>(MeasureActionBlock(flag.events, i));
    case EVENT_SET:
        return std::make_unique<HFActionSet>(e.text2, e.text1);
    default:
        return nullptr;
    }
}

} // namespace

void AddTimelineActions(const SAction& flag, HFStageFrame& frame, bool playbar)
{
    auto doAction = std::make_unique<FCTDoAction>();
    for (size_t i = 0; i < flag.events.size(); ++i) {
        if (auto action = MakeAction(flag, i, playbar))
            action->AddToDoAction(*doAction);
    }
    frame.AddTag(std::move(doAction));
}

FileResult CreateScratchFileBeside(const std::filesystem::path& target, std::filesystem::path& scratch)
{
    const int fd = CreateTemporaryBeside(target, scratch);
    if (fd < 0)
        return FileResult::failure(ShownName(target.string()) + ": " + std::strerror(errno));
    ::close(fd);
    return FileResult::success();
}

FileResult CanCreateFile(const std::filesystem::path& path)
{
    if (path.empty() || !path.has_filename())
        return FileResult::failure("No file name was given for the movie.");
    std::error_code ec;
    // A scratch file can be made beside a folder too, so the test below would not notice that path
    // itself is one.
    if (std::filesystem::is_directory(path, ec))
        return FileResult::failure(ShownName(path.string()) + ": is a folder");
    std::filesystem::path scratch;
    if (FileResult r = CreateScratchFileBeside(path, scratch); !r)
        return r;
    std::filesystem::remove(scratch, ec);
    return FileResult::success();
}

} // namespace kv
