#include "export/playbar.h"

#include "core/document/glimpser.h"
#include "core/util/msglog.h"
#include "platform/app_services.h"
#include "swf/hf/hf_command.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_playbar_tags.h"

namespace kv {

bool AddPlaybar(HFStage& stage, const glimpser& project, const std::filesystem::path& folder)
{
    const int style = project.control_bar_style;
    if (style == 0)
        return false;
    if (GetPlaybarHeight(style) == 0) {
        msglog_add("AddPlaybar ERROR[1] no play bar of style %d", style);
        return false;
    }
    std::optional<std::vector<uint8_t>> body = LoadPlaybarBody(folder, style);
    if (!body) {
        msglog_add("AddPlaybar ERROR[2] %s is missing or not a play bar",
            (folder / GetPlaybarFileName(style)).string().c_str());
        return false;
    }
    const int width = project.canvas_rect.right - project.canvas_rect.left;
    const int height = project.canvas_rect.bottom - project.canvas_rect.top;
    stage.width = width * 20;
    stage.height = (GetPlaybarHeight(style) + height) * 20;
    HFCommand bar(style, width, height, std::move(*body));
    stage.GetFrame(0).AddObject(bar);
    return true;
}

bool AddPlaybar(HFStage& stage, const glimpser& project)
{
    return AddPlaybar(stage, project, appServices().GetProgramFolder());
}

} // namespace kv
