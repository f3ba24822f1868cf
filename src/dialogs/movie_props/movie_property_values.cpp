/*
 * Converts between the project header's fields and the plain values the dialogs edit, in load and
 * store pairs. Ranges are enforced on the way: speed and border width are clamped, while a
 * percentage out of range makes the store refuse. The author is also kept in the profile, which
 * DefaultAuthor falls back on.
 */
#include "dialogs/movie_props/movie_property_values.h"

#include "platform/profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv {

int PlaySpeedToSlider(double speed)
{
    // NaN would pass through clamp unchanged, and converting it to int is undefined. Infinities
    // also become 1.0 here instead of a limit.
    if (!std::isfinite(speed))
        speed = 1.0;
    speed = std::clamp(speed, kPlaySpeedSliderMin / 10.0, kPlaySpeedSliderMax / 10.0);
    return int(speed * 10);
}

double SliderToPlaySpeed(int position)
{
    return std::clamp(position, kPlaySpeedSliderMin, kPlaySpeedSliderMax) / 10.0;
}

std::string PlaySpeedLabel(const std::string& format, double speed)
{
    // The format comes from a translation: only one number conversion is let
    // through to the formatter.
    const size_t at = format.find("%.1f");
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", speed);
    if (at == std::string::npos)
        return format + " " + number;
    // Skips the four characters of "%.1f": "Play speed: %.1f" with 1.5 gives "Play speed: 1.5".
    // Any other percent sign stays as plain text.
    return format.substr(0, at) + number + format.substr(at + 4);
}

BackgroundValues LoadBackgroundValues(const ProjectHeader& project)
{
    return { project.background_colour, PlaySpeedToSlider(project.play_speed) };
}

void StoreBackgroundValues(const BackgroundValues& values, ProjectHeader& project)
{
    project.background_colour = values.background;
    // The speed takes the slider's precision even if the slider was not moved: 1.23 loads as 12
    // and is stored as 1.2.
    project.play_speed = SliderToPlaySpeed(values.slider);
}

std::string DefaultAuthor(const ProjectHeader& project)
{
    if (!project.author.empty())
        return project.author;
    return profile().GetProfileString("config", "doc_autor", "");
}

void StoreDocumentValues(const std::string& author, const std::string& description, ProjectHeader& project)
{
    project.author = author;
    project.description = description;
    // An empty author leaves the remembered one in place, so clearing the field in one project
    // does not clear the default.
    if (!author.empty())
        profile().WriteProfileString("config", "doc_autor", author);
}

LoadingScreenValues LoadLoadingScreenValues(const ProjectHeader& project)
{
    const layout_block& l = project.loading_screen;
    LoadingScreenValues v;
    // The style field holds the border width here; a stored 0 loads as 1 and a 9 as 6.
    v.width = std::clamp(l.style, 1, kBorderWidthMax);
    v.fill = Colour::fromPopupValue(l.fill_colour);
    v.border = Colour::fromPopupValue(l.border_colour);
    v.alpha = l.alpha != 0;
    // Taken as stored, without clamping; the range is checked when storing.
    v.percentage = l.percentage;
    return v;
}

bool StoreLoadingScreenValues(const LoadingScreenValues& values, ProjectHeader& project)
{
    if (values.percentage < 1 || values.percentage > 100)
        return false;
    layout_block& l = project.loading_screen;
    l.style = std::clamp(values.width, 1, kBorderWidthMax);
    l.fill_colour = values.fill.toPopupValue(0xFF);
    l.border_colour = values.border.toPopupValue(0xFF);
    l.alpha = values.alpha ? 1 : 0;
    l.percentage = values.percentage;
    return true;
}

} // namespace kv
