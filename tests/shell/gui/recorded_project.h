// A second of a recorded in-memory screen whose every pixel differs from its
// neighbours, saved as a project (support/gui/screen_checks.h finds it on a
// screenshot).
#pragma once

#include "platform/geom.h"

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kvtest {

// The recorded area of the screen.
constexpr kv::Rect kRecordedArea { 100, 80, 420, 280 };

// The screen's pixel at (x, y), 0x00RRGGBB.
uint32_t ScreenPixel(int x, int y);

// The recorded area as a picture (RGB32).
QImage RecordedPicture();

// Records a second of the screen into folder/shown/shown.kvr and returns
// that path. Needs widgetTestApp() and installed app services.
std::filesystem::path RecordProject(const std::filesystem::path& folder);

} // namespace kvtest
