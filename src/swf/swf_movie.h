// SWFMovie: one movie's flat tag list and its file writer. It writes the
// uncompressed form (signature "FWS"): header, every tag in list order, End.
//
// Sizes are twips; the rate is whole frames per second (1..255).
//
// Movies of kSplitFrameCount frames or more are split into clips when they
// are written (see SplitIntoClips and swf_movie_split.h); the longest movie
// the split can represent has kMaxFrameCount frames (40 clips of at most
// 65535 frames and a partial clip).
//
// Ownership: the movie owns every tag added to it. The tags own the memory of
// the external blocks the output stream refers to, so a movie is written
// before it is destroyed. One thread builds and writes a movie.
#pragma once

#include "platform/file_result.h"
#include "swf/swf_tag.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace kv {

class SWFStream;

class SWFMovie {
public:
    static constexpr uint32_t kSplitFrameCount = 16000;
    static constexpr uint32_t kMaxFrameCount = 40u * 65535u + 39u;

    SWFMovie();
    SWFMovie(const SWFMovie&) = delete;
    SWFMovie& operator=(const SWFMovie&) = delete;
    ~SWFMovie();

    // Appends the tag; a ShowFrame counts one more frame.
    void AddTag(std::unique_ptr<FObj> tag);
    // Split mode (0 bitmap frames, nonzero screen video) and the frame offset
    // the split uses when it rewrites go-to-frame targets.
    void SetSplit(uint8_t mode, uint32_t offset);

    uint32_t FrameCount() const { return m_frameCount; }
    const std::vector<FObj*>& Tags() const { return m_tags; }

    // Writes the movie to path through a temporary file that replaces the
    // target only when everything was written (see AtomicFile). Fails (false,
    // with the reason for the user) when the file could not be created,
    // written or closed; the target is then left as it was. Throws SWFError
    // as Write does, before touching the file system.
    FileResult WriteFile(const std::filesystem::path& path, int32_t width, int32_t height, uint32_t rate);

    // Splits a long movie (see SplitIntoClips), appends the whole file to out
    // (which should be empty and aligned), then resets the character-id
    // counter. Throws SWFError for a movie that cannot be written: too many
    // frames (see above; a video movie left unsplit must fit 65535), a file over 4 GiB, a
    // rate outside 1..255 or a negative size.
    void Write(SWFStream& out, int32_t width, int32_t height, uint32_t rate);
    void WriteTags(SWFStream& stream) const;
    static void WriteEnd(SWFStream& stream);
    // The header for the given file length, placed over the header-sized
    // zero bytes reserved at offset.
    void WriteHeader(SWFStream& out, size_t offset, uint64_t fileLength, int32_t width, int32_t height,
        uint32_t rate) const;
    // Bytes the header takes for this frame size: 8 + the RECT + 4.
    static size_t HeaderSize(int32_t width, int32_t height);

    // Moves the timeline tags of a movie of kSplitFrameCount frames or more
    // into 40 clips of FrameCount() / 40 frames (and a partial clip), with
    // one main-timeline frame per clip, and rewrites every go-to of the
    // movie's scripts. Definitions stay in the main timeline. Does nothing
    // to shorter movies. Write calls it.
    void SplitIntoClips();
    // The split of a movie with a screen-video stream: as SplitIntoClips
    // when the stream is placed, else the movie stays as it is.
    void SplitVideoIntoClips();
    // Tags that belong to a timeline (placements, scripts, sounds, labels,
    // frame ends), which the split moves into clips.
    static bool IsTimelineTag(uint16_t code);
    // The first PlaceObject2 of the stream of the last video frame met
    // before it, or null.
    FObj* FindVideoPlacement() const;

    // Throws SWFError when a movie of this many frames, this size and rate
    // cannot be written (see Write).
    static void CheckWritable(uint64_t frameCount, int32_t width, int32_t height, uint32_t rate);

    // The SWF version written into the header.
    uint8_t version = 5;

private:
    template <class T> T* Own(std::unique_ptr<T> tag);

    uint8_t m_splitMode = 0;
    uint32_t m_splitOffset = 0;
    uint32_t m_frameCount = 0;
    std::vector<FObj*> m_tags; // writing order; a tag may stand more than once
    std::vector<std::unique_ptr<FObj>> m_owned; // each tag once
};

} // namespace kv
