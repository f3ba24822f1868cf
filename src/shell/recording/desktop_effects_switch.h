// DesktopEffectsSwitch: switches the desktop's effects off for a recording
// and puts back exactly what it changed. What is switched off comes from
// the profile (a value of exactly 1 switches its effect off; the cursor
// shadow always goes), and the display's acceleration level is set to the
// configured one when that differs. Restore puts back the very settings
// that were changed at the start, whatever the profile says by then, and
// runs once; the destructor restores too, so an ended, failed or abandoned
// recording leaves the desktop as it found it. Only effects that were on are
// switched and put back: on a desktop whose one switch governs several
// effects, the first of them carries the switch's real setting.
//
// The desktop keeps these settings beyond the program's life, so a marker
// file lists what is off while a recording runs: written before a change,
// removed once everything is back. Each line names the desktop that was
// switched (a "Desktop <name>" line heads its settings), and only that
// desktop puts it back. A start after a crash or a kill during a recording
// puts back what a marker lists (RestoreLeftOver); what the desktop refuses,
// after a recording or at a start, stays listed, also through later
// recordings, for the start after; the user is told of a refusal once. A
// marker is changed only under a lock and merged, never overwritten, so
// that a start's restore on a worker thread and a recording on the GUI
// thread keep each other's lines. GUI-free; a switch is used by one thread.
#pragma once

#include "platform/desktop_effects.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kv {

// The profile's wishes: 1 switches an effect off, anything else leaves it;
// accelerationLevel is the level to record with (0 to 5; any other value
// leaves the level alone).
struct EffectsWanted {
    int allEffects = 0;
    int menuFade = 1;
    int menuShadow = 1;
    int tooltipAnimation = 1;
    int menuAnimation = 1;
    int listBoxSmoothScrolling = 1;
    int gradientCaptions = 0;
    int comboBoxAnimation = 1;
    int accelerationLevel = -1;
};

// The program's marker: "desktop_effects_off" in the data folder.
std::filesystem::path DesktopEffectsMarker();

// What the user is told when the desktop refused to put its effects back.
std::string RefusedRestoreMessage(const std::string& desktop);

// Reads the wishes from the profile; the acceleration level defaults to
// currentLevel.
EffectsWanted EffectsWantedFromProfile(int currentLevel);

class DesktopEffectsSwitch {
public:
    explicit DesktopEffectsSwitch(DesktopEffects& effects)
        : m_effects(&effects)
    {
    }
    ~DesktopEffectsSwitch() { Restore(); }
    DesktopEffectsSwitch(const DesktopEffectsSwitch&) = delete;
    DesktopEffectsSwitch& operator=(const DesktopEffectsSwitch&) = delete;

    // Tests put in a desktop of their own; only between recordings.
    void setEffects(DesktopEffects& effects) { m_effects = &effects; }
    DesktopEffects& effects() const { return *m_effects; }

    // The marker file; empty (the default) keeps none. An effect whose
    // marker cannot be written is left on.
    void setMarker(std::filesystem::path marker) { m_marker = std::move(marker); }

    // Switches off what is wanted; true when the cursor shadow was on.
    bool SwitchOff(const EffectsWanted& wanted);
    // Puts back what was switched off. What the desktop refuses stays in
    // the marker for the next start; the message for the user, when they
    // are to be told (once a marker), else empty.
    std::string Restore();

    struct LeftOver {
        size_t putBack = 0;
        size_t refused = 0; // still listed, for the next start
        bool markerGone = false; // nothing is listed any more (or nothing was)
        bool tell = false; // the user is to be told (RefusedRestoreMessage), once a marker
    };
    // Puts back what the marker lists for this desktop; a setting the
    // desktop refuses stays listed for the next start, as do the lines of
    // another desktop and those not tried before the deadline. Lines of
    // effects this desktop has no switch for are dropped.
    static LeftOver RestoreLeftOver(DesktopEffects& effects, const std::filesystem::path& marker,
        std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

private:
    bool WriteMarker();

    DesktopEffects* m_effects;
    std::filesystem::path m_marker;
    std::vector<std::pair<DesktopEffect, bool>> m_changed; // with the value before
    std::vector<std::pair<DesktopEffect, bool>> m_listed; // this switch's lines in the marker now
    int m_levelBefore = -1; // -1: the level was not changed
};

} // namespace kv
