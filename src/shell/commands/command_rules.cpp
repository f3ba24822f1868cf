/*
 * Decides from a command number and a state snapshot whether a command is enabled and checked, and
 * which words Undo and Redo add to their menu text. CommandRule first asks ZoomPresetPercent
 * whether the number is a zoom preset, then looks up other numbers in one switch. The functions
 * keep no state of their own, so an answer is only as fresh as the snapshot passed in.
 */
#include "shell/commands/command_rules.h"

namespace kv {

namespace {

CommandState On(bool enabled, bool checked = false)
{
    return { enabled, checked };
}

} // namespace

// Goes from the command number to its percentage: 189 gives 25. A number that is no preset gives
// 0, which CommandRule relies on to go on to its switch.
int ZoomPresetPercent(int id)
{
    switch (id) {
    case 189:
        return 25;
    case 360:
        return 50;
    case 190:
        return 75;
    case 361:
        return 100;
    case 362:
        return 200;
    case 188:
        return 400;
    default:
        return 0;
    }
}

bool IsPlayCommand(int id)
{
    switch (id) {
    case 32776:
    case 32777:
    case 32779:
    case 32780:
    case 32781:
    case 32782:
        return true;
    default:
        return false;
    }
}

std::optional<CommandState> CommandRule(int id, const FrameState& s)
{
    const bool P = s.project, V = s.view, D = s.viewDocument, R = s.ready;
    const bool S0 = s.scene == 0, F = s.focus, M = s.multiSelection, T = s.strip;
    const bool opened = s.recordState == 104;

    // The check does not ask for a project in the frame: at zoom 100 command 361 is checked in any
    // active view, but enabled only when there is a project too.
    if (const int percent = ZoomPresetPercent(id))
        return On(P && V, V && s.zoom == percent);

    switch (id) {
    // File
    case 337:
        return On(V && opened && P && S0);
    case 57602:
        return On(s.projectOrPreviewActive);
    case 287:
        return On(V && P);
    case 32772:
    case 32942:
        return On(V && opened && P);
    case 116:
        return On(opened && P);
    case 32913:
        return On(true);
    // Edit and layers
    case 57643:
        return On(P && V && s.canUndo);
    case 57644:
        return On(P && V && s.canRedo);
    case 57635:
    case 292:
        return On(P && V && (F || M));
    case 57634:
        return On(P && V);
    case 57637:
        return On(P && V && s.pasteAvailable);
    case 206:
        return On(P && V && T && (F || M || s.timeRange));
    case 32976:
        return On(V && D && s.selectedSounds >= 2);
    case 195:
    case 196:
    case 197:
    case 198:
        return On(P && V && F);
    case 32919:
        return On(P && V && M);
    case 32920:
        return On(P && V && s.focusIsGroup && !M);
    case 32914:
    case 32955:
        return On(P);
    case 207:
        return On(P && V && s.tree);
    // View
    case 32973:
        return On(true, s.mainToolbarShown);
    case 251:
        return On(true, s.editToolbarShown);
    case 347:
        return On(true, s.timelineShown);
    case 268:
        // The check repeats the view test, so a flag left set in the snapshot shows no check mark
        // when the view holds no project.
        return On(V && D, V && D && s.trackShown);
    case 298:
        return On(V && D, V && D && s.viewRectShown);
    case 32923:
        return On(true, s.objectTips);
    // Insert and tools: nothing without a view holding a project.
    case 32795:
        // Every tool number below 10 checks this one command; tool 10 checks the next.
        return On(V && D, V && D && s.tool < 10);
    case 32798:
        return On(V && D, V && D && s.tool == 10);
    case 32801:
        return On(V && D, V && D && s.tool == 17);
    case 32800:
        return On(V && D, V && D && s.tool == 11);
    case 32803:
        return On(V && D, V && D && s.tool == 12);
    case 32796:
    case 32981:
        // From here to the Playback group the tools are enabled only in scene 0, but the check
        // leaves the scene out: in scene 1 with tool 13 this command is disabled and still
        // checked.
        return On(V && D && S0, V && D && s.tool == 13);
    case 32797:
        return On(V && D && S0, V && D && s.tool == 15);
    case 32804:
        return On(V && D && S0, V && D && s.tool == 16);
    case 32806:
        return On(V && D && S0, V && D && s.tool == 14);
    case 32900:
        return On(V && D && S0, V && D && s.tool == 20);
    case 32807:
        return On(V && D && S0, V && D && s.tool == 18);
    // Playback
    case 32776:
        // Does not ask whether playback runs, so it stays enabled while playing, unlike 32779 and
        // 32780.
        return On(V && !s.dubbing && R && S0);
    case 32777:
        return On(V && !s.dubbing && s.playing && R);
    case 32779:
    case 32780:
        return On(V && !s.dubbing && !s.playing && R && S0);
    case 32781:
        return On(V && !s.dubbing && !s.playing && R && !s.atEnd && S0);
    case 32782:
        return On(V && !s.dubbing && !s.playing && R && !s.atStart);
    case 32935:
    case 32936:
        return On(V && !s.playing && R && S0);
    case 800:
        // While dubbing, the command stays enabled and checked even if playback runs; otherwise
        // playback disables it.
        return On(V && D && (s.dubbing || !s.playing), s.dubbing);
    // Zoom steps
    case 160:
        // 400 and 25 are the largest and smallest presets in ZoomPresetPercent; a preset beyond
        // them needs these two limits changed as well.
        return On(P && V && s.zoom != 400);
    case 161:
        return On(P && V && s.zoom != 25);
    // Colours and line width of the focused object
    case 32818:
    case 32819:
    case 32820:
    case 32821:
        return On(P && V && F);
    // Flags and labels
    case 240:
    case 241:
    case 242:
        return On(P);
    case 32905:
        // The opposite of 32908: with a project and the strip, exactly one of the two is enabled.
        return On(P && T && !s.actionAtPosition);
    case 32908:
        return On(P && T && s.actionAtPosition);
    case 32924:
    case 32925:
        return On(P && T);
    case 282:
    case 283:
        return On(V && P && T && D && s.stopFlags > 0);
    // Alignment, spacing and sizes
    case 32826:
    case 32827:
    case 32828:
    case 32829:
    case 32830:
    case 32831:
    case 32832:
    case 32833:
    case 32834:
    case 32835:
    case 32836:
        return On(V && P && M);
    // Crop and loading screen
    case 300:
        return On(V && D && !s.playing && S0);
    case 324:
    case 330:
    case 294:
        return On(P && V && S0);
    case 327:
        return On(P && V && s.loadingScreen && S0);
    case 331:
        // A play bar is removed whether or not a loading screen exists.
        return On(P && V && S0 && s.playBarStyle != 0);
    // Tools
    case 304:
    case 32894:
    case 311:
    case 312:
    case 289:
    case 236:
        return On(P && V && S0);
    // Windows
    case 343:
    case 344:
    case 345:
    case 346:
        return On(s.windows);
    // Recording
    case 154:
        // States 101 to 103 each enable their own commands here; in 100 and 104 all four are
        // disabled.
        return On(s.recordState == 101);
    case 32790:
    case 155:
        return On(s.recordState == 102);
    case 156:
        return On(s.recordState == 103);
    case 32791:
        return On(!s.mainWindowVisible);
    // Group library and frame changes
    case 32938:
        return On(P && V && T && (M || s.focusIsGroup));
    case 32939:
        return On(P && V && T);
    case 296:
    case 297:
        return On(s.tree);
    default:
        // No state, rather than a disabled one, tells the caller that these rules do not decide.
        return std::nullopt;
    }
}

std::string CommandDetail(int id, const FrameState& s)
{
    // The flag guards the name, so one left in the snapshot is not shown when there is nothing to
    // undo. Project and view are not asked here.
    if (id == 57643 && s.canUndo)
        return s.undoName;
    if (id == 57644 && s.canRedo)
        return s.redoName;
    return {};
}

} // namespace kv
