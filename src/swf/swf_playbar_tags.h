// The play bars an exported movie can carry, and the pseudo tags that paste
// one into a movie.
//
// A bar is a small uncompressed movie of the program folder ("playbar1.swf"
// to "playbar3.swf"). Its bytes 26 up to 4 before the end (everything after
// the header and one 5-byte tag, before its last ShowFrame and End) go into
// the movie's first frame verbatim: definitions with ids 1 to 256, placements
// at depths below 64, scripts and three ShowFrames. See swf_playbar_frames.h
// for the frame numbering that results.
//
// FCommand holds the body it pastes; ReadPlaybarBody checks a bar file
// before it is used, so a movie is never written with the bar's frames
// counted but its bytes missing.
#pragma once

#include "swf/swf_tag.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv {

// Table of the bar styles 1 to 3 (0 means no bar; out of range gives 0 or
// the empty name).
int GetPlaybarCount();
int GetPlaybarHeight(int style); // pixels: 32, 32, 30
std::string GetPlaybarFileName(int style);
int GetPlaybarBodyStart(int style); // 26
int GetPlaybarBodyEnd(int style); // -1: the file's length less 4
// The first depth the movie's own objects may use with that bar (64), 0
// without one.
int GetPlaybarFirstFreeId(int style);

// The body of a bar file's bytes: bytes [start, length - 4). Empty when the
// file is not an uncompressed SWF ("FWS"), the range is empty or past the
// end, the body's tag records run past it, or it does not hold exactly the
// bar's three ShowFrames (and no End) before a final ShowFrame and End.
std::optional<std::vector<uint8_t>> ReadPlaybarBody(std::span<const uint8_t> file, int style);

// Reads the style's bar file from folder (the program folder) and checks it
// as ReadPlaybarBody does; empty when the file cannot be read or is not a bar.
std::optional<std::vector<uint8_t>> LoadPlaybarBody(const std::filesystem::path& folder, int style);

// Pastes a bar's body into the movie. Making one reserves the next 256
// character ids for the bar's own definitions, so it must be made before any
// definition of the movie (the bar then owns ids 1 to 256).
class FCommand : public FDT {
public:
    FCommand(int width, int height, int style, std::vector<uint8_t> body);
    void Write(SWFStream& stream) const override;
    uint16_t CharacterId() const override { return 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Style() const { return m_style; }

private:
    int m_width;
    int m_height;
    int m_style;
    std::vector<uint8_t> m_body;
};

// Counts one frame of a pasted bar without writing anything.
class FNull3ShowFrame : public FDT {
public:
    void Write(SWFStream& stream) const override;
    bool IsShowFrame() const override { return true; }
    uint16_t CharacterId() const override { return 0; }
};

// Raw bytes that go to the file as they are; the block stays the caller's
// and must outlive the write.
class FFragment : public FObj {
public:
    FFragment(const uint8_t* data, uint32_t length);
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return kPseudoTagCode; }

private:
    const uint8_t* m_data;
    uint32_t m_length;
};

} // namespace kv
