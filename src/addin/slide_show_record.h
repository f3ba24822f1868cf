// What the add-in's buttons and the end of a slide show do with Kelvo: start
// it with its slide-show switches, run the show in the window size chosen in
// Kelvo's options and tell Kelvo through the profile values where that window
// lies. Everything runs on the presentation program's user-interface thread,
// which the record click blocks while it waits for Kelvo (up to about 100 s)
// and the configuration click keeps in its own message loop until Kelvo's
// options close.
#pragma once

#include "addin_connect.h"

// The main program beside the library: "Kelvo.exe", else "Dorvik.exe". FALSE
// when neither exists or the library's name cannot be read.
BOOL FindMainProgram(wchar_t* out, DWORD size);

// Starts program with its path quoted and one switch ("-ppBeginRecord"
// etc.), also quoted. On success info holds the process and thread handles,
// which the caller closes.
BOOL StartMainProgram(const wchar_t* program, const wchar_t* option, PROCESS_INFORMATION* info);

// The show window's rectangle for Kelvo's chosen size (pixels) on a screen
// (pixels): the size limited to the screen and to at least 10 x 10, centred,
// in points (pixels x 0.75).
typedef struct ShowWindowPoints {
    float left, top, width, height;
} ShowWindowPoints;
ShowWindowPoints ShowWindowFor(LONG width, LONG height, LONG screenWidth, LONG screenHeight);
// Points back to pixels, truncated toward zero.
LONG PointsToPixels(double points);

void OnRecordClick(AddinConnect* addin);
void OnConfigClick(AddinConnect* addin);
// The application's "slide show ended" event.
void OnSlideShowEnd(AppEventSink* sink);
