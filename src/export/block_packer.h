// BlockPacker: a project's recorded blocks packed into the block cache ahead
// of its export, while the user edits. One thread at idle priority (it runs
// only on processor time no other thread of the system wants) works through
// the blocks, giving each the form and the key the export's image pass would
// give it (ExportBlockForm, ExportBlockKey), so that an export finds them in
// the cache and packs nothing: the movie is the same, byte for byte, whether
// its blocks were packed ahead, at the export or by an earlier export.
//
// The packer works on its own copies of the blocks, so the project may change
// meanwhile (a block made by an edit since is packed by the export). Those of
// a project window come a slice at a time (Gather, BlockGatherer), never far
// ahead of the packing, and each goes once it is packed. Pauses
// nest, the packer's own (Pause, Resume) and the process's (PackingPause:
// a recording runs, an editor plays or seeks): while any holds, every packer
// stops at its next block. Destroying a packer cancels it at its next block
// and waits for that one; a window that closes hands its packer to
// RetirePacker instead, which waits for nothing. The cache writes each entry
// whole or not at all, so a packer cancelled or killed at any point leaves
// no damaged entry.
#pragma once

#include "core/imaging/act_palette.h"
#include "export/block_cache.h"
#include "export/block_gatherer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace kv {

class glimpser;
struct ExportOptions;

class BlockPacker {
public:
    // The most bytes of gathered blocks that wait for a packer.
    static constexpr size_t kAheadBytes = size_t(64) << 20;

    // The recorded blocks of the project that the image pass of an export
    // at the code (see ExportQuality) would pack, each distinct one once.
    static std::vector<std::vector<uint8_t>> BlocksToPack(const glimpser& project, int code);

    // Starts packing the blocks into the cache in cacheFolder (see
    // BlockCache; its default limits) at idle priority, or at the caller's
    // when not `idle` (tests on a busy machine).
    BlockPacker(std::vector<std::vector<uint8_t>> blocks, int code, const ActPalette& palette,
        std::filesystem::path cacheFolder, bool idle = true);
    // The same with the first blocks, the rest to come from the gatherer
    // (see Gather) at the same code, at most aheadBytes of them waiting.
    BlockPacker(std::vector<std::vector<uint8_t>> first, std::unique_ptr<BlockGatherer> rest, int code,
        const ActPalette& palette, std::filesystem::path cacheFolder, size_t aheadBytes = kAheadBytes);
    // Cancels at the next block and waits for the thread.
    ~BlockPacker();
    BlockPacker(const BlockPacker&) = delete;
    BlockPacker& operator=(const BlockPacker&) = delete;

    void Pause();
    void Resume();
    // Stops the packer at its next block without waiting for it, and lets
    // its thread run at the normal priority (where the system allows), so
    // that it finishes the block in hand soon.
    void Cancel();
    // The thread has finished: every block dealt with, or cancelled.
    bool Ended() const;

    // On the thread that owns the project, while the packer gathers: hands
    // the packer the project's next blocks, for at most a few milliseconds
    // and while fewer than its ahead bytes of them wait. Gives when to call
    // again; none once every block has been handed over.
    std::optional<std::chrono::milliseconds> Gather(const glimpser& project);
    bool Gathering() const { return m_gatherer != nullptr; }

    // Called on a packer's thread in the middle of each block it packs (its
    // key known, its form not yet made); tests hold a packer there. None
    // when null, the default.
    static void SetBlockStepForTests(void (*step)());

    // Blocks dealt with so far (packed, found in the cache, repeated, or
    // not packable), and those handed to the packer so far.
    size_t Done() const { return m_done; }
    size_t Total() const { return m_total; }
    // Waits until every block is dealt with, gathering ended; false when the
    // time ran out.
    bool WaitFinished(std::chrono::milliseconds timeout);

private:
    BlockPacker(std::vector<std::vector<uint8_t>> blocks, std::unique_ptr<BlockGatherer> rest, int code,
        const ActPalette& palette, std::filesystem::path cacheFolder, size_t aheadBytes, bool idle);
    void Run(bool idle);
    // The next block to pack, waiting while paused or while the gathering
    // has none yet; none once cancelled or when no more will come.
    std::optional<std::vector<uint8_t>> Take();
    void Feed(std::vector<std::vector<uint8_t>> blocks);
    void Count();

    std::unique_ptr<BlockGatherer> m_gatherer; // the project's thread's alone
    const int m_code;
    const ActPalette m_palette;
    const size_t m_aheadBytes;
    BlockCache m_cache;
    std::atomic<size_t> m_done = 0;
    std::atomic<size_t> m_total = 0;
    // Guarded by the process's pause lock.
    std::deque<std::vector<uint8_t>> m_waiting; // handed over, not yet taken
    size_t m_waitingBytes = 0;
    bool m_gathering; // more blocks may come
    int m_pauses = 0;
    bool m_cancelled = false;
    bool m_ended = false;
    int m_threadId = 0; // while the thread runs
    std::thread m_thread; // last: starts once the rest is set up
};

// Holds every packer of the process still while it lives (and those started
// meanwhile); nests. Any thread.
class PackingPause {
public:
    PackingPause();
    ~PackingPause();
    PackingPause(const PackingPause&) = delete;
    PackingPause& operator=(const PackingPause&) = delete;
};

// Cancels the packer (see Cancel) and keeps it among the process's retired
// packers until its thread has ended: the caller, a closing window, does not
// wait for the block in hand. GUI thread or any other.
void RetirePacker(std::unique_ptr<BlockPacker> packer);
// Waits for the threads of every retired packer. The program's exit calls
// it before it frees anything a packer uses (the message log); it also runs
// as the process's static objects are destroyed, before the hashing
// library's teardown.
void JoinRetiredPackers();

// The forms an SWF export of the project with the options gives its blocks:
// its quality code and palette; none when the export makes a screen video
// of the recording instead.
struct PackAheadTarget {
    int code = 0;
    ActPalette palette {};
    bool operator==(const PackAheadTarget&) const = default;
};
std::optional<PackAheadTarget> PackAheadTargetFor(const glimpser& project, const ExportOptions& options);

// A packer for what an SWF export of the project with these options would
// pack (see PackAheadTargetFor), into the cache in cacheFolder; none when
// the export would make a screen video of the recording instead or nothing
// is left to pack. Its first kAheadBytes of blocks are gathered here, on the
// caller's time (a recording of less is handed over whole); while the packer
// is Gathering, the project's thread calls Gather as it says.
std::unique_ptr<BlockPacker> PackAheadFor(
    const glimpser& project, const ExportOptions& options, const std::filesystem::path& cacheFolder);

} // namespace kv
