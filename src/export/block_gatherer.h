// BlockGatherer: the recorded blocks of a project that the image pass of an
// export at a quality code (see ExportQuality) would pack, each distinct one
// once, copied out a slice at a time on the thread that owns the project, so
// that a long recording neither holds that thread nor is copied whole at
// once.
//
// The project may change between slices. The gatherer goes on from the frame
// and block where it stopped, by their numbers: after an edit it may miss a
// block or copy one twice, which costs the export or the packer a little
// time and changes no movie. Copies are told apart by their bytes' hash and
// size; a distinct block that matched an earlier one's would be packed by
// the export instead.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace kv {

class glimpser;

class BlockGatherer {
public:
    using Clock = std::chrono::steady_clock;

    explicit BlockGatherer(int code);

    // Copies of the next distinct blocks, from where the last call stopped,
    // until `until` or until they hold `room` bytes; at least one block is
    // looked at.
    std::vector<std::vector<uint8_t>> Next(const glimpser& project, Clock::time_point until, size_t room);
    // Every frame has been looked at.
    bool Finished() const { return m_finished; }

private:
    struct Seen {
        size_t hash;
        size_t size;
        bool operator==(const Seen&) const = default;
    };
    struct SeenHash {
        size_t operator()(const Seen& s) const { return s.hash ^ (s.size * 0x9e3779b97f4a7c15ull); }
    };

    const int m_code;
    size_t m_frame = 0;
    int m_block = 0;
    bool m_finished = false;
    std::unordered_set<Seen, SeenHash> m_seen;
};

} // namespace kv
