// IFlashPlayer: the SWF player control as the preview, the play-bar dialog
// and the projector use it. Frames are counted from 0.
//
// Implementations may be asynchronous (the web player answers a moment
// later): the getters return the state last seen, which the implementation
// refreshes on its own several times a second, and the commands take effect
// shortly after they return. GUI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kv {

class IFlashPlayer {
public:
    virtual ~IFlashPlayer() = default;

    // Loads a movie and starts playing it when `play`. The bytes are the
    // movie's file as it stands; the player adds what it needs to its own copy.
    virtual void LoadMovie(std::vector<uint8_t> swf, bool play = true) = 0;
    // Loads the movie file; false (nothing loaded) when it cannot be read.
    virtual bool LoadMoviePath(const std::filesystem::path& path, bool play = true) = 0;

    virtual void Play() = 0;
    // Holds the movie at its current frame.
    virtual void Stop() = 0;
    // Goes back to the first frame and holds it there.
    virtual void Rewind() = 0;

    virtual int TotalFrames() const = 0;
    virtual int CurrentFrame() const = 0;
    virtual bool IsPlaying() const = 0;
    // True once the loaded movie is playable and the getters report it.
    virtual bool IsReady() const = 0;
};

} // namespace kv
