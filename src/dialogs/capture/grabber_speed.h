// The automatic grabber choice of the capture set-up: twenty grabs of the
// whole screen with the "DirectX" grabber, twenty with the "GDI" one, and the
// faster wins; a DirectX grab that took more than 15 % of the twenty warns
// of freezes. Runs the capture engine's steps on the calling thread while no
// recording runs; the interface does not respond meanwhile.
#pragma once

#include "capture/capture_engine.h"
#include "dialogs/capture/capture_choices.h"

#include <cstdint>
#include <optional>

namespace kv {

struct GrabberSpeeds {
    bool directOpened = false;
    uint32_t directTotal = 0; // ms for the twenty grabs
    uint32_t directLongest = 0; // ms of the slowest grab
    bool gdiOpened = false;
    uint32_t gdiTotal = 0;
};

struct GrabberChoice {
    GrabberButton button = kGrabberDirect;
    bool freezeWarning = false;
};

// GDI when DirectX does not open; DirectX when GDI does not; else the faster
// (a tie keeps DirectX). The freeze warning comes only after a DirectX run.
GrabberChoice ChooseGrabber(const GrabberSpeeds& speeds);

// Measures both grabbers with the engine made of `services` (its clock
// times the grabs).
GrabberSpeeds MeasureGrabbers(const CaptureServices& services);

// The whole test: measures and chooses. None when the test failed; the
// failure is logged, as the test shows no error of its own.
std::optional<GrabberChoice> TestGrabbers(const CaptureServices& services);

} // namespace kv
