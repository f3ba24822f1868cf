/*
 * Binds timeline command ids to calls on the strip or its model. The flag, action and label
 * commands find the strip through ActiveStrip each time they run or are queried, so no strip
 * pointer outlives a call and they do nothing while no document is active. The collapse and
 * object-tips commands bypass that check and also work without an active document.
 */
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/obj_view.h"
#include "views/widgets/timeline/time_line_view.h"

namespace kv {

namespace {

// The strip while a project is active; null otherwise.
CFrameTitleTip* ActiveStrip()
{
    CTimeLineView* host = TimelineHost();
    return host && host->strip()->ActiveDocument() ? host->strip() : nullptr;
}

// An empty `enabled` means that an active document is enough. Otherwise it is tested only after a
// strip was found, which is why it can take a reference.
void AddFlagCommand(CommandTable& table, int id, std::function<void(CFrameTitleTip&)> run,
    std::function<bool(const CFrameTitleTip&)> enabled = {})
{
    table.SetHandler(
        id,
        [run] {
            if (CFrameTitleTip* strip = ActiveStrip())
                run(*strip);
        },
        [enabled] {
            const CFrameTitleTip* strip = ActiveStrip();
            return CommandState { strip && (!enabled || enabled(*strip)), false };
        });
}

} // namespace

void InstallTimelineCommands(CMainFrame& frame)
{
    CommandTable& table = frame.commands();
    // Insertion uses the opposite test, so at one position either 32905 or 32908 is enabled, not
    // both.
    auto actionHere = [](const CFrameTitleTip& s) { return s.model().HasActionAtPosition(); };
    AddFlagCommand(table, 240, [](CFrameTitleTip& s) { s.model().InsertStopFlag(); });
    AddFlagCommand(
        table, 32905, [](CFrameTitleTip& s) { s.InsertAction(); },
        [](const CFrameTitleTip& s) { return !s.model().HasActionAtPosition(); });
    AddFlagCommand(
        table, 32908, [](CFrameTitleTip& s) { s.ModifyAction(); }, actionHere);
    AddFlagCommand(table, 32924, [](CFrameTitleTip& s) { s.InsertLabel(); });
    AddFlagCommand(
        table, 32925, [](CFrameTitleTip& s) { s.RenameLabel(); }, actionHere);
    AddFlagCommand(table, 241, [](CFrameTitleTip& s) { s.model().DeleteFlag(); });
    AddFlagCommand(table, 242, [](CFrameTitleTip& s) { s.model().RemoveAllFlags(); });
    // Tab: the full timeline or its narrow strip.
    table.SetHandler(32872, [] {
        if (CTimeLineView* host = TimelineHost())
            host->strip()->model().ToggleCollapsed();
    });
    table.SetHandler(
        32923, [] { SetObjectTipsOn(!IsObjectTipsOn()); },
        [] {
            return CommandState { true, IsObjectTipsOn() };
        });
}

} // namespace kv
