// glimpser: the project document. One recorded movie in memory with everything
// the user adds to it: the header (ProjectHeader), the recorded frames, the
// capture queue, the cursor track, the annotation objects and timeline
// actions (DocumentObjects, installed by the objects layer) and the stop
// flags. The document owns all of them.
//
// Threads: while a recording runs, the capture thread appends to `pending`
// and the compression thread moves frames from `pending` to `frames`; both go
// through the queue operations below, which take `lock`. Everything else runs
// on one thread at a time (the main thread, or the worker that owns a clone).
//
// The project file (save, load, serialize, read_first_frame) is in
// project_file.cpp.
#pragma once

#include "core/document/document_objects.h"
#include "core/document/mouse_track.h"
#include "core/document/project_header.h"
#include "core/document/rect_item.h"
#include "core/imaging/surface.h"
#include "platform/dib.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv {

class glimpser : public ProjectHeader {
public:
    // A document with the defaults: one arrow cursor, no frames, samples,
    // objects, actions or stop flags.
    glimpser();
    ~glimpser();
    glimpser(const glimpser&) = delete;
    glimpser& operator=(const glimpser&) = delete;

    // The frame count as last read or written; frame_count() is the live one.
    int32_t stored_frame_count = 0;
    // Recorded frames in increasing time order.
    std::vector<std::unique_ptr<rect_item>> frames;
    // Captured frames waiting for compression, oldest first.
    std::deque<std::unique_ptr<rect_item>> pending;
    // Guards frames and pending while a recording runs.
    mutable std::mutex lock;
    mouse_track track;
    std::unique_ptr<DocumentObjects> objects; // never null
    std::vector<uint32_t> stop_flags; // times of the stop flags, ms
    // When non-zero and the bar style is 1 to 3, the view sets aside the bar's height.
    int32_t control_bar_preview = 0;
    int32_t playbar_top = 0; // SWF export option "Playbar top"
    int32_t smooth_mouse_track = 1; // SWF export option "Smooth mouse track"
    // Set when the shell opens a project just recorded; cleared by a save.
    int32_t new_recording = 0;
    // The picture of cursor_style, or null.
    std::unique_ptr<Dib> cursor_style_bitmap;
    uint8_t sound_quality_low = 0; // SWF export sound: 0 high, 1 low quality

    // Part of construction: the defaults of the header fields and options.
    // Leaves alone the name, folder, extension, start and end times, the
    // loading-screen settings and every list.
    void reset();

    // Before a new recording: clears the track and frees every frame. A queue
    // that still holds frames is logged ("rect_list_remove_all ERROR[0]") and
    // emptied as well.
    void rect_list_remove_all();

    // A deep copy for a worker: header, options, frames, stop flags, track
    // (sharing its cursor pictures) and objects. record_flags, extension,
    // control_bar_preview, playbar_top, new_recording and the cursor-style
    // picture keep their defaults in the copy. Null when memory runs out.
    std::unique_ptr<glimpser> clone() const;

    // The pointer picture of cursor_style as a 32-bit surface in the byte
    // order alpha, red, green, blue (the form the SWF export places), or null
    // when the style is 0 or the picture cannot be reduced. A picture that
    // cannot be loaded sets cursor_style to 0.
    SurfacePtr load_cursor_style();

    // Replaces the generated sound objects by one per click, double-click and
    // key sample of the track that has a sound file set for its kind.
    void rebuild_click_sounds();

    // The recording document's name and folder, set before recording starts.
    void SetCaptureOutputPaths(const std::string& name, const std::string& folder);

    // The capture queue; each takes `lock`.
    // Appends a captured frame to pending; the document owns it from then on.
    void queue_push(std::unique_ptr<rect_item> frame);
    // Moves the oldest pending frame to the end of frames and returns it
    // (still owned by the document); null when the queue is empty.
    rect_item* queue_pop();
    int queue_pending() const;
    int frame_count() const;

    // end_time becomes the latest of start_time and every frame, sample,
    // stop-flag and object time, rounded down to a multiple of 100.
    bool update_duration();

    // A full picture of the capture rectangle as it stands at time t: the
    // blocks of every frame before t drawn in order over a black picture of the
    // first frame's first block's format, packed with LZO, as one block of a
    // copy of the first frame with time t. Null without frames or when the
    // picture cannot be made. The caller owns it.
    std::unique_ptr<rect_item> compose_key_frame(uint32_t t) const;

    // Frees the content: objects, actions, cursor-style picture, frames,
    // pending frames and stop flags.
    void release_recording();

    // The project file: folder / (name + extension, ".kvr" when empty).
    std::filesystem::path file_path() const;

    // Writes the project file in place of the old one, which stays untouched
    // until the new file is complete. A file that cannot be created or
    // written shows the file and the system's reason in the main message box; a frame that cannot
    // be written is logged; both give false. new_recording becomes 0 once the
    // file could be created. Only after a successful save are the files the
    // objects stopped using deleted.
    bool save();

    // Reads the project file at path and takes folder, name and extension
    // from path, whatever the read gives (also when it throws). False when
    // the file cannot be opened (the reason is shown; then nothing changes),
    // is not a project file, or holds a frame that cannot be held. A file
    // damaged from its frames on loads what came before the damage, shows
    // "There are some errors in the file. Part of the data might be lost."
    // and gives true. A header that ends early throws ArchiveException.
    // Temporary files that killed saves left beside the file are removed.
    bool load(const std::filesystem::path& path);

    // Reads or writes the whole file through the archive. Reading replaces
    // folder with the archive file's folder when one is set (see load).
    bool serialize(Archive& ar);

    // The header and the first frame of a file, for a thumbnail: null without
    // frames, when the frame cannot be read, or for a writing archive.
    std::unique_ptr<rect_item> read_first_frame(Archive& ar);

private:
    bool readFile(Archive& ar);
    bool writeFile(Archive& ar);
    void readHeader(Archive& ar);
    // Reads fields from the frames on; false for a frame that cannot be held.
    bool readBody(Archive& ar);

    // The folder of the file being read; empty when reading from memory.
    std::string m_readingFolder;
};

} // namespace kv
