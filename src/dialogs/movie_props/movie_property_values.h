// The values of the movie's property dialogs, loaded from and stored into the
// project without widgets: background colour and play speed ("Properties"),
// author and description ("Document properties") and the loading screen.
#pragma once

#include "core/document/project_header.h"
#include "platform/geom.h"

#include <string>

namespace kv {

// Play speed: a factor from 0.5 to 2.0 in steps of 0.1, shown on a slider
// at ten times the factor.
inline constexpr int kPlaySpeedSliderMin = 5;
inline constexpr int kPlaySpeedSliderMax = 20;
// The slider position of a speed: clamped to 0.5 to 2.0, times ten, cut
// toward zero (1.23 gives 12).
int PlaySpeedToSlider(double speed);
double SliderToPlaySpeed(int position);
// "Play speed: %.1f" filled with the speed.
std::string PlaySpeedLabel(const std::string& format, double speed);

struct BackgroundValues {
    Colour background;
    int slider = 10;
};
BackgroundValues LoadBackgroundValues(const ProjectHeader& project);
void StoreBackgroundValues(const BackgroundValues& values, ProjectHeader& project);

// The author shown for a project: its own, else the last author confirmed in
// any project (profile `config`/`doc_autor`).
std::string DefaultAuthor(const ProjectHeader& project);
// Stores author and description; a non-empty author becomes the default of
// later projects.
void StoreDocumentValues(const std::string& author, const std::string& description, ProjectHeader& project);

struct LoadingScreenValues {
    int width = 1; // border width, 1 to 6
    Colour fill;
    Colour border;
    bool alpha = false;
    int percentage = 100; // 1 to 100
    bool operator==(const LoadingScreenValues&) const = default;
};
inline constexpr int kBorderWidthMax = 6;
// Width clamped to 1 to 6; colours from the upper three bytes.
LoadingScreenValues LoadLoadingScreenValues(const ProjectHeader& project);
// False, storing nothing, when the percentage lies outside 1 to 100.
// Colours are stored with 255 in their low byte.
bool StoreLoadingScreenValues(const LoadingScreenValues& values, ProjectHeader& project);

} // namespace kv
