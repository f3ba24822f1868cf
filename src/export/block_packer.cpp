#include "export/block_packer.h"

#include "core/document/glimpser.h"
#include "core/imaging/color_reduce.h"
#include "core/util/msglog.h"
#include "export/export_images.h"
#include "export/export_job.h"
#include "platform/thread_priority.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string_view>
#include <unordered_set>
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

std::vector<std::vector<uint8_t>> BlockPacker::BlocksToPack(const glimpser& project, int code)
{
    // The copies of a block (a blinking caret, a menu opened again) are found
    // by their bytes, which the set only looks at.
    std::unordered_set<std::string_view> seen;
    std::vector<std::vector<uint8_t>> blocks;
    for (const auto& frame : project.frames)
        for (int b = 0; b < frame->count; ++b) {
            const std::vector<uint8_t>& data = frame->data[size_t(b)];
            if (frame->kinds[size_t(b)] != BLOCK_PACKED || record_is_export_ready(data, code))
                continue;
            if (seen.insert(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())).second)
                blocks.push_back(data);
        }
    return blocks;
}

BlockPacker::BlockPacker(std::vector<std::vector<uint8_t>> blocks, int code, const ActPalette& palette,
    std::filesystem::path cacheFolder, bool idle)
    : m_blocks(std::move(blocks))
    , m_code(code)
    , m_palette(palette)
    , m_cache(std::move(cacheFolder))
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
    return pauses().changed.wait_for(hold, timeout, [this] { return m_done == m_blocks.size(); });
}

bool BlockPacker::GoOn()
{
    std::unique_lock hold(pauses().lock);
    pauses().changed.wait(hold, [this] { return m_cancelled || (m_pauses == 0 && pauses().held == 0); });
    return !m_cancelled;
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
        for (const std::vector<uint8_t>& block : m_blocks) {
            if (!GoOn())
                return;
            const BlockKey key = ExportBlockKey(block, m_code, m_palette);
            if (!m_cache.Find(key)) {
                if (void (*step)() = blockStep)
                    step();
                if (std::optional<CachedBlock> form = ExportBlockForm(block, m_code, m_palette))
                    m_cache.Store(key, *form);
            }
            Count();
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
    std::vector<std::vector<uint8_t>> blocks = BlockPacker::BlocksToPack(project, target->code);
    if (blocks.empty())
        return nullptr;
    return std::make_unique<BlockPacker>(std::move(blocks), target->code, target->palette, cacheFolder);
}

} // namespace kv
