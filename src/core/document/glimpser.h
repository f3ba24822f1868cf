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
#include "core/util/swf_callback.h"
#include "platform/dib.h"

#include <atomic>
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

    // Whole-movie editing. Split, merge, cut, resize and recompression either
    // complete or leave the document as it was; error (when given) receives
    // the reason of a failure a user should see. Times are ms on the recording
    // clock (p) or from start_time (from, to). Split, merge and cut run where
    // the document is used; resize, recompression and colour reduction may
    // run on a worker that alone touches the document and report through
    // progress (may be null). Once progress says it is cancelled, resize and
    // recompression stop and change nothing; colour reduction (of an export's
    // own copy) stops after the frame it is on. Resize and recompression use
    // every core for the work of single frames.

    // Splits at p: the new document gets the part before p (former) or from p
    // on, this one keeps the rest, and the side that starts at p starts with a
    // full picture of the movie at p (which takes the place of a frame
    // recorded at p itself). Null, changing nothing, when p is not
    // strictly inside the movie, the full picture cannot be made, or a sound
    // file of the folder cannot be split. The caller owns the result.
    std::unique_ptr<glimpser> split(uint32_t p, int former, std::string* error = nullptr);

    // Appends other's movie 200 ms after this one's end, placing the two
    // canvases by alignment (0 to 8: column alignment % 3, row alignment / 3;
    // 0 left or top, 1 centre, 2 right or bottom). Other's pictures, samples,
    // objects and stop flags are copied (not its markers); its cursor shapes
    // join this table while it has room, and their owned marks move here.
    // False, changing neither document, when memory runs out.
    bool merge(glimpser& other, int alignment, std::string* error = nullptr);

    // Scales the movie so that the capture rectangle becomes width × height:
    // frame blocks (smooth: area averaging, else nearest pixel), sample
    // positions and object points. False, changing nothing, for an empty
    // capture rectangle or size, a block that cannot be re-made, or cancel.
    bool resize(int width, int height, bool smooth, swf_callback* progress);

    // Removes the span start_time + from to start_time + to (both included):
    // its frames, samples, stop flags and markers; objects and sounds lose it;
    // later times move earlier by to - from. The first frame after the span
    // then changes the picture straight from the one before the span to the
    // one after it. before and after are the editing view's composition lists
    // at the span's first frame and at the first frame after it (null or empty
    // when it has none). They are accepted as the view has them, but the two
    // pictures are composed from the document's own frames: the list at the
    // span's first frame already holds that frame's change, which would then
    // be lost. False, changing nothing, for from >= to or a sound file that
    // cannot be cut.
    bool cut_time_span(uint32_t from, uint32_t to, const std::vector<const rect_item*>* before,
        const std::vector<const rect_item*>* after, std::string* error = nullptr);

    // Re-blocks every frame but the first against the picture before it into
    // at most 7 smaller blocks, packed with zlib at level 9; every composed
    // picture stays the same. False, changing nothing, when a frame has more
    // than 2 blocks, there is no frame, the first frame has no block, memory
    // runs out, or on cancel. A frame whose blocks do not decode is kept.
    bool recompress_frames(swf_callback* progress);

    // For an export copy: every packed block the SWF writer cannot take as it
    // stands is reduced and repacked (surface_reduce_colors, mode 1 with
    // alpha). True when at least one block changed.
    bool reduce_frame_colors(swf_callback* progress);

    // Deletes the sound files (".wav", any case) of folder that the project
    // does not need (DocumentObjects::filesInUse, and sound_file), but only
    // when folder is the project's own: its last name is the project's name
    // and it holds no project file (".kvr") but the project's, both compared
    // without case. Returns how many files were deleted.
    int remove_unused_sound_files();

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
    // the file cannot be opened (then nothing changes), is not a project
    // file, or holds a frame that cannot be held; loadFailure() then says
    // why, for the user (also when the read throws). A file
    // damaged from its frames on loads what came before the damage, shows
    // "There are some errors in the file. Part of the data might be lost."
    // with the file's path on the next line,
    // and gives true. Picture blocks that do not decode, or whose picture is
    // not of their rectangle's size, are left out (their place keeps the
    // picture before them), and the same message then says how many frames
    // lost one. A header that ends early throws ArchiveException.
    // Temporary files that killed saves left beside the file are removed.
    bool load(const std::filesystem::path& path);
    // Why the last load failed, translated; empty after one that succeeded.
    const std::string& loadFailure() const { return m_loadFailure; }

    // Tells the user, once while this document is open, that a recorded
    // picture block did not unpack when it was drawn (damage inside its
    // packed data, which opening the file does not unpack to find): the
    // damaged-file message with the file's path and a line saying that the
    // picture before it shows in its place. The box is posted
    // (PostMainMessageBox), so any thread may call this, also one that holds
    // a view's locks.
    void report_unreadable_block();

    // Reads or writes the whole file through the archive. Reading replaces
    // folder with the archive file's folder when one is set (see load).
    bool serialize(Archive& ar);

    // The header and the first frame of a file, for a thumbnail, without the
    // blocks load would leave out: null without frames, when the frame
    // cannot be read, or for a writing archive.
    std::unique_ptr<rect_item> read_first_frame(Archive& ar);

private:
    bool readFile(Archive& ar);
    bool writeFile(Archive& ar);
    void readHeader(Archive& ar);
    // Reads fields from the frames on; false for a frame that cannot be held.
    bool readBody(Archive& ar);

    // The folder of the file being read; empty when reading from memory.
    std::string m_readingFolder;
    // The file being loaded, for the damaged-file message; empty otherwise.
    std::string m_readingFile;
    std::string m_loadFailure;
    std::atomic<bool> m_unreadableBlockReported = false;
};

// The damaged-file message, translated: "There are some errors in the
// file. Part of the data might be lost.", then the file on a line of its own
// (none when empty), then how many frames show the picture before them in
// place of a damaged block (none when 0). Any thread.
std::string damaged_file_text(const std::string& file, int damagedFrames);

} // namespace kv
