// The custom image sets of the button wizard's custom page and the built-in
// button styles of its special page.
//
// cumbut.dat (in the data folder) lists the custom sets: a 32-bit count,
// then per set the archive strings of the Up, Down and Over file names (in
// that order). The names are plain file names in the "images" folder of the
// data folder, where adding a set copies its pictures.
//
// A built-in style n (0 to 29) is the pictures "button<n>_<k>.tga" (k 0 Up,
// 1 Over, 2 Down, 3 kept with them) of the program folder's "images"
// folder; it exists when its Up picture loads. GUI thread only.
#pragma once

#include "platform/file_result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kv {

class SButton;
class ShapList;

struct CustomFaceSet {
    std::string up, over, down;
    bool operator==(const CustomFaceSet&) const = default;
};

// The sets of a cumbut.dat file's bytes. Reading stops at damage, keeping
// the sets read before it; a set naming a file outside the images folder
// (a name with a folder part) is left out.
std::vector<CustomFaceSet> DecodeCustomFaceSets(std::span<const uint8_t> bytes);
std::vector<uint8_t> EncodeCustomFaceSets(const std::vector<CustomFaceSet>& sets);

// The file: a missing or unreadable one gives no sets; writing replaces it
// whole, atomically.
std::vector<CustomFaceSet> ReadCustomFaceSets(const std::filesystem::path& file);
FileResult WriteCustomFaceSets(const std::filesystem::path& file, const std::vector<CustomFaceSet>& sets);

// A new set from the paths of the three pictures (Up, Over, Down): each is
// copied into the images folder under its own name, or under the first free
// name "<stem>_<n><ext>" when a different file already has it (a file with
// the same bytes is used as it is). False, adding nothing, when a path is
// empty or a picture could not be copied.
bool AddCustomFaceSet(
    const std::array<std::string, 3>& paths, const std::filesystem::path& imagesFolder, CustomFaceSet& set);

// Points the button's Up, Over and Down faces at the set's pictures in the
// images folder, loaded into the container (face names are the full paths).
void ApplyCustomFaceSet(SButton& button, const CustomFaceSet& set, const std::filesystem::path& imagesFolder,
    ShapList& container);

inline constexpr int kButtonStyleCount = 30;

// The numbers of the styles whose Up picture loads, ascending.
std::vector<int> ExistingButtonStyles(const std::filesystem::path& imagesFolder);
// The style whose Up picture name the name is (exact comparison); -1 when none.
int StyleOfFaceName(const std::string& name);
// Gives the button the four pictures of the style: face name k the bare
// file name when its picture loads into the container (empty otherwise),
// face item k the container's item (null otherwise).
void ApplyButtonStyle(
    SButton& button, int style, const std::filesystem::path& imagesFolder, ShapList& container);

} // namespace kv
