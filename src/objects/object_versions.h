// The project-file versions at which fields of the object records appear.
// Records take the version of the file being read as an argument; writing
// always writes every field. The version numbers themselves (and the current
// version, 20) are the project file's.
#pragma once

#include <cstdint>

namespace kv {

inline constexpr int32_t kOldColourLayoutV = 1; // colours: 0x00BBGGRR plus transparency in the top byte
inline constexpr int32_t kObjectSceneFromV = 5; // the common record ends with the scene
inline constexpr int32_t kMarkerLabelAfterV = 8; // markers carry a label
inline constexpr int32_t kItemGifAfterV = 16; // picture items carry a GIF file
inline constexpr int32_t kEventText3AfterV = 19; // events carry a third text

} // namespace kv
