// The MP3 files that earlier exports made beside the project's sounds (see
// Mp3CachePath). They are made again at the next export; the export dialog
// deletes them when the sound quality changes, so that none made at the old
// quality stays behind.
#pragma once

namespace kv {

class glimpser;

// Deletes the MP3 cache of every sound object in the project's object list.
// Only a regular file inside the project folder is deleted, found through a
// sound file name without a folder part; never the sound file itself (a
// sound whose file is an MP3) nor any file an object of the project names.
// Failures are ignored. Returns the number of files deleted. GUI thread.
int DeleteCachedMp3Files(const glimpser& project);

} // namespace kv
