// Pictures of the frame's toolbars, menus, tray and splash window, read from
// the program folder through the image library.
#pragma once

#include <QImage>

#include <filesystem>

namespace kv {

// The picture in the file, by the loader its name selects (PictureFormatOf):
// 24-bit pictures opaque, 32-bit ones with their alpha. A null image when the
// ending selects no loader or the file is missing or unreadable. Any thread.
QImage LoadFramePicture(const std::filesystem::path& path);

} // namespace kv
