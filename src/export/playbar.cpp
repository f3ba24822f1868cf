/*
 * Loads the bar the project's style number selects and puts it on frame 0 of the stage, enlarging
 * the stage to hold it. "No bar" and "bar unusable" stay apart throughout: the first is success
 * with an empty body, the second a failure that AddPlaybar turns into SWFError. Loading comes
 * before the stage is touched, so a throw leaves its size and frames as they were.
 */
#include "export/playbar.h"

#include "core/document/glimpser.h"
#include "core/util/msglog.h"
#include "platform/app_services.h"
#include "platform/atomic_file.h"
#include "platform/shown_name.h"
#include "swf/hf/hf_command.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"
#include "swf/swf_playbar_tags.h"

namespace kv {

FileResult LoadProjectPlaybar(
    const glimpser& project, const std::filesystem::path& folder, std::vector<uint8_t>& body)
{
    body.clear();
    const int style = project.control_bar_style;
    if (style == 0)
        return FileResult::success();
    if (GetPlaybarHeight(style) == 0) {
        msglog_add("AddPlaybar ERROR[1] no play bar of style %d", style);
        return FileResult::success();
    }
    const std::filesystem::path file = folder / GetPlaybarFileName(style);
    std::vector<uint8_t> bytes;
    FileResult read = ReadWholeFile(file, bytes);
    std::optional<std::vector<uint8_t>> checked;
    if (read)
        checked = ReadPlaybarBody(bytes, style);
    // Reached both when the read failed and when the bytes were rejected, since checked stays
    // empty in either case; read tells which reason to give.
    if (!checked) {
        const std::string why = read
            ? ShownName(file.string()) + ": " + Translated("not a play bar file (damaged)")
            : read.error;
        msglog_add("AddPlaybar ERROR[2] %s", why.c_str());
        return FileResult::failure(Translated("The movie's play bar cannot be added.") + "\n" + why);
    }
    body = std::move(*checked);
    return FileResult::success();
}

bool AddPlaybar(HFStage& stage, const glimpser& project, const std::filesystem::path& folder)
{
    std::vector<uint8_t> body;
    if (FileResult r = LoadProjectPlaybar(project, folder, body); !r)
        throw SWFError(r.error);
    if (body.empty())
        return false;
    const int style = project.control_bar_style;
    const int width = project.canvas_rect.right - project.canvas_rect.left;
    const int height = project.canvas_rect.bottom - project.canvas_rect.top;
    // The canvas is in pixels and the stage in twips, 20 to a pixel: a canvas 640 wide gives
    // 12800.
    stage.width = width * 20;
    stage.height = (GetPlaybarHeight(style) + height) * 20;
    HFCommand bar(style, width, height, std::move(body));
    stage.GetFrame(0).AddObject(bar);
    return true;
}

bool AddPlaybar(HFStage& stage, const glimpser& project)
{
    return AddPlaybar(stage, project, appServices().GetProgramFolder());
}

} // namespace kv
