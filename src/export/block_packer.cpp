#include "export/block_packer.h"

#include "core/document/glimpser.h"
#include "core/imaging/color_reduce.h"
#include "core/util/msglog.h"
#include "export/export_images.h"
#include "export/export_job.h"
#include "platform/thread_priority.h"

#include <condition_variable>
#include <exception>
#include <iterator>
#include <mutex>
#include <utility>

namespace kv {

namespace {

// The process's pauses; its lock also guards every packer's own pauses and
// cancel, so that one signal wakes whichever packer a change concerns.
struct Pauses {
    std::mutex lock;
    std::condition_variable changed;
    int held = 0;
};

Pauses& pauses()
{
    static Pauses p;
    return p;
}

std::atomic<void (*)()> blockStep = nullptr;

// The retired packers whose threads may still run.
struct Retired {
    Retired()
    {
        // What the threads use that static destructors tear down is set up
        // before this object, so that it goes after this object's destructor
        // has joined them: the pauses, and the hashing library (its teardown
        // is registered when it is first used).
        pauses();
        try {
            BlockCache::Hash(std::span<const uint8_t>());
        } catch (const std::exception&) {
            // No hashing: packers pack nothing.
        }
    }
    ~Retired() { JoinAll(); }
    void JoinAll()
    {
        std::vector<std::unique_ptr<BlockPacker>> all;
        {
            std::lock_guard hold(lock);
            all.swap(packers);
        }
        // Destroyed here, out of the lock: each waits for its thread.
    }
    std::mutex lock;
    std::vector<std::unique_ptr<BlockPacker>> packers;
};

Retired& retired()
{
    static Retired r;
    return r;
}

} // namespace

namespace {
// The longest the project's thread gathers at a time.
constexpr auto kGatherSlice = std::chrono::milliseconds(4);
// How long it leaves a packer that has enough waiting before it looks again.
constexpr auto kGatherBehind = std::chrono::milliseconds(50);
} // namespace

namespace {
size_t bytesOf(const std::deque<std::vector<uint8_t>>& blocks)
{
    size_t bytes = 0;
    for (const auto& block : blocks)
        bytes += block.size();
    return bytes;
}
} // namespace

std::vector<std::vector<uint8_t>> BlockPacker::BlocksToPack(const glimpser& project, int code)
{
    return BlockGatherer(code).Next(project, BlockGatherer::Clock::time_point::max(), SIZE_MAX);
}

BlockPacker::BlockPacker(std::vector<std::vector<uint8_t>> blocks, int code, const ActPalette& palette,
    std::filesystem::path cacheFolder, bool idle)
    : BlockPacker(std::move(blocks), nullptr, code, palette, std::move(cacheFolder), kAheadBytes, idle)
{
}

BlockPacker::BlockPacker(std::vector<std::vector<uint8_t>> first, std::unique_ptr<BlockGatherer> rest,
    int code, const ActPalette& palette, std::filesystem::path cacheFolder, size_t aheadBytes)
    : BlockPacker(std::move(first), std::move(rest), code, palette, std::move(cacheFolder), aheadBytes, true)
{
}

BlockPacker::BlockPacker(std::vector<std::vector<uint8_t>> blocks, std::unique_ptr<BlockGatherer> rest,
    int code, const ActPalette& palette, std::filesystem::path cacheFolder, size_t aheadBytes, bool idle)
    : m_gatherer(std::move(rest))
    , m_code(code)
    , m_palette(palette)
    , m_aheadBytes(aheadBytes)
    , m_cache(std::move(cacheFolder))
    , m_total(blocks.size())
    , m_waiting(std::make_move_iterator(blocks.begin()), std::make_move_iterator(blocks.end()))
    , m_waitingBytes(bytesOf(m_waiting))
    , m_gathering(m_gatherer != nullptr)
    , m_thread([this, idle] {
        Run(idle);
        {
            std::lock_guard hold(pauses().lock);
            m_ended = true;
            m_threadId = 0;
        }
        pauses().changed.notify_all();
    })
{
}

BlockPacker::~BlockPacker()
{
    Cancel();
    m_thread.join();
}

void BlockPacker::Cancel()
{
    {
        std::lock_guard hold(pauses().lock);
        m_cancelled = true;
        // Under the lock, the thread cannot end meanwhile and its id go to
        // another thread.
        if (m_threadId)
            runThreadNormally(m_threadId);
    }
    pauses().changed.notify_all();
}

bool BlockPacker::Ended() const
{
    std::lock_guard hold(pauses().lock);
    return m_ended;
}

void BlockPacker::SetBlockStepForTests(void (*step)())
{
    blockStep = step;
}

void BlockPacker::Pause()
{
    std::lock_guard hold(pauses().lock);
    ++m_pauses;
}

void BlockPacker::Resume()
{
    {
        std::lock_guard hold(pauses().lock);
        if (m_pauses > 0)
            --m_pauses;
    }
    pauses().changed.notify_all();
}

bool BlockPacker::WaitFinished(std::chrono::milliseconds timeout)
{
    std::unique_lock hold(pauses().lock);
    return pauses().changed.wait_for(hold, timeout, [this] { return !m_gathering && m_done == m_total; });
}

void BlockPacker::Feed(std::vector<std::vector<uint8_t>> blocks)
{
    {
        // Each block counts once it is in the queue, so that a queue short
        // of memory leaves the counts true.
        std::lock_guard hold(pauses().lock);
        for (auto& block : blocks) {
            const size_t size = block.size();
            m_waiting.push_back(std::move(block));
            m_waitingBytes += size;
            ++m_total;
        }
    }
    pauses().changed.notify_all();
}

std::optional<std::chrono::milliseconds> BlockPacker::Gather(const glimpser& project)
{
    if (!m_gatherer)
        return std::nullopt;
    size_t waiting = 0;
    {
        std::lock_guard hold(pauses().lock);
        waiting = m_waitingBytes;
    }
    if (waiting >= m_aheadBytes)
        return kGatherBehind;
    bool last = true;
    try {
        std::vector<std::vector<uint8_t>> blocks
            = m_gatherer->Next(project, BlockGatherer::Clock::now() + kGatherSlice, m_aheadBytes - waiting);
        last = m_gatherer->Finished();
        Feed(std::move(blocks));
    } catch (const std::exception& e) {
        // Short of memory, say: the export packs what is left.
        msglog_add("block packer: gathering stopped: %s\n", e.what());
        last = true;
    }
    if (!last)
        return std::chrono::milliseconds(0);
    m_gatherer.reset();
    {
        std::lock_guard hold(pauses().lock);
        m_gathering = false;
    }
    pauses().changed.notify_all();
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> BlockPacker::Take()
{
    std::unique_lock hold(pauses().lock);
    pauses().changed.wait(hold, [this] {
        return m_cancelled || (m_pauses == 0 && pauses().held == 0 && (!m_waiting.empty() || !m_gathering));
    });
    if (m_cancelled || m_waiting.empty())
        return std::nullopt;
    std::optional<std::vector<uint8_t>> block(std::move(m_waiting.front()));
    m_waiting.pop_front();
    m_waitingBytes -= block->size();
    return block;
}

void BlockPacker::Count()
{
    {
        std::lock_guard hold(pauses().lock);
        ++m_done;
    }
    pauses().changed.notify_all();
}

void BlockPacker::Run(bool idle)
{
    if (idle) {
        if (!runThisThreadWhenIdle())
            msglog_add("block packer: the system keeps the thread at its normal priority\n");
        // A cancel from now on puts the thread back; one before finds it
        // cancelled at its first block.
        std::lock_guard hold(pauses().lock);
        m_threadId = thisThreadId();
    }
    try {
        while (std::optional<std::vector<uint8_t>> block = Take()) {
            const BlockKey key = ExportBlockKey(*block, m_code, m_palette);
            // An entry that does not serve is packed again and replaced.
            if (!FindExportForm(m_cache, key, *block, m_code)) {
                if (void (*step)() = blockStep)
                    step();
                if (std::optional<CachedBlock> form = ExportBlockForm(*block, m_code, m_palette))
                    m_cache.Store(key, *form);
            }
            Count();
        }
        {
            std::lock_guard hold(pauses().lock);
            if (m_cancelled)
                return;
        }
        m_cache.Trim();
    } catch (const std::exception& e) {
        // Short of memory, say: the export packs what is left.
        msglog_add("block packer: stopped: %s\n", e.what());
    }
}

PackingPause::PackingPause()
{
    std::lock_guard hold(pauses().lock);
    ++pauses().held;
}

PackingPause::~PackingPause()
{
    {
        std::lock_guard hold(pauses().lock);
        --pauses().held;
    }
    pauses().changed.notify_all();
}

void RetirePacker(std::unique_ptr<BlockPacker> packer)
{
    if (!packer)
        return;
    packer->Cancel();
    Retired& r = retired();
    std::vector<std::unique_ptr<BlockPacker>> ended;
    {
        std::lock_guard hold(r.lock);
        // Those whose threads have ended go: joining them waits for nothing.
        for (auto& p : r.packers)
            if (p->Ended())
                ended.push_back(std::move(p));
        std::erase(r.packers, nullptr);
        r.packers.push_back(std::move(packer));
    }
}

void JoinRetiredPackers()
{
    retired().JoinAll();
}

std::optional<PackAheadTarget> PackAheadTargetFor(const glimpser& project, const ExportOptions& options)
{
    if (ExportMakesScreenVideo(options, project))
        return std::nullopt;
    return PackAheadTarget { ExportQualityCode(options), options.palette };
}

std::unique_ptr<BlockPacker> PackAheadFor(
    const glimpser& project, const ExportOptions& options, const std::filesystem::path& cacheFolder)
{
    const std::optional<PackAheadTarget> target = PackAheadTargetFor(project, options);
    if (cacheFolder.empty() || !target)
        return nullptr;
    auto gatherer = std::make_unique<BlockGatherer>(target->code);
    std::vector<std::vector<uint8_t>> first
        = gatherer->Next(project, BlockGatherer::Clock::time_point::max(), BlockPacker::kAheadBytes);
    if (gatherer->Finished()) {
        if (first.empty())
            return nullptr;
        gatherer.reset();
    }
    return std::make_unique<BlockPacker>(
        std::move(first), std::move(gatherer), target->code, target->palette, cacheFolder);
}

} // namespace kv
