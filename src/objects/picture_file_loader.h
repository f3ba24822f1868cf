// Loading picture files into picture items by their extension (compared
// without case). GIF files are read here into the item's animation; BMP files
// through the DIB reader; ".jpg", ".jpe", ".jpeg", ".png" and ".tga" through
// the image library's file loaders. GUI thread only.
#pragma once

#include "core/imaging/packed_image.h"

#include <filesystem>
#include <string_view>

namespace kv {

class SImageItem;

// Returns the picture as a packed image record, empty when it cannot.
using PictureFileLoader = PackedImage (*)(const std::filesystem::path& path);

// Registers or replaces the loader of an extension given with its dot, in
// small letters (".png").
void RegisterPictureFileLoader(std::string_view extension, PictureFileLoader loader);

// Fills the item from the file; false when the extension has no loader or the
// file cannot be read.
bool LoadPictureFile(const std::filesystem::path& path, SImageItem& item);

} // namespace kv
