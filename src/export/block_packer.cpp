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

namespace kv {

namespace {

// The process's pauses; its lock also guards every packer's own pauses and
// cancel, so that one signal wakes whichever packer a change concerns.
struct Pauses {
    std::mutex lock;
    std::condition_variable changed;
    int held = 0;
    // Threads of destroyed packers not ended yet.
    int cancelledRunning = 0;
};

Pauses& pauses()
{
    // Lives to the process's end: a cancelled packer's thread may still
    // wait on it while the exit runs static destructors.
    static Pauses* const p = new Pauses;
    return *p;
}

} // namespace

struct BlockPacker::Work {
    Work(std::vector<std::vector<uint8_t>> b, int c, const ActPalette& p, std::filesystem::path folder)
        : blocks(std::move(b))
        , code(c)
        , palette(p)
        , cache(std::move(folder))
    {
    }
    void Run(bool idle);
    // False once cancelled; waits while paused.
    bool GoOn();
    void Count();

    const std::vector<std::vector<uint8_t>> blocks;
    const int code;
    const ActPalette palette;
    BlockCache cache;
    std::atomic<size_t> done = 0;
    // Guarded by the process's pause lock.
    int ownPauses = 0;
    bool cancelled = false;
    bool ended = false;
};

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
    : m_work(std::make_shared<Work>(std::move(blocks), code, palette, std::move(cacheFolder)))
{
    std::thread([work = m_work, idle] {
        work->Run(idle);
        {
            std::lock_guard hold(pauses().lock);
            work->ended = true;
            if (work->cancelled)
                --pauses().cancelledRunning;
        }
        pauses().changed.notify_all();
    }).detach();
}

BlockPacker::~BlockPacker()
{
    {
        std::lock_guard hold(pauses().lock);
        m_work->cancelled = true;
        if (!m_work->ended)
            ++pauses().cancelledRunning;
    }
    pauses().changed.notify_all();
}

bool BlockPacker::WaitForCancelled(std::chrono::milliseconds timeout)
{
    std::unique_lock hold(pauses().lock);
    return pauses().changed.wait_for(hold, timeout, [] { return pauses().cancelledRunning == 0; });
}

size_t BlockPacker::Done() const
{
    return m_work->done;
}

size_t BlockPacker::Total() const
{
    return m_work->blocks.size();
}

void BlockPacker::Pause()
{
    std::lock_guard hold(pauses().lock);
    ++m_work->ownPauses;
}

void BlockPacker::Resume()
{
    {
        std::lock_guard hold(pauses().lock);
        if (m_work->ownPauses > 0)
            --m_work->ownPauses;
    }
    pauses().changed.notify_all();
}

bool BlockPacker::WaitFinished(std::chrono::milliseconds timeout)
{
    std::unique_lock hold(pauses().lock);
    const Work& work = *m_work;
    return pauses().changed.wait_for(hold, timeout, [&work] { return work.done == work.blocks.size(); });
}

bool BlockPacker::Work::GoOn()
{
    std::unique_lock hold(pauses().lock);
    pauses().changed.wait(hold, [this] { return cancelled || (ownPauses == 0 && kv::pauses().held == 0); });
    return !cancelled;
}

void BlockPacker::Work::Count()
{
    {
        std::lock_guard hold(pauses().lock);
        ++done;
    }
    pauses().changed.notify_all();
}

void BlockPacker::Work::Run(bool idle)
{
    if (idle && !runThisThreadWhenIdle())
        msglog_add("block packer: the system keeps the thread at its normal priority\n");
    try {
        for (const std::vector<uint8_t>& block : blocks) {
            if (!GoOn())
                return;
            const BlockKey key = ExportBlockKey(block, code, palette);
            if (!cache.Find(key))
                if (std::optional<CachedBlock> form = ExportBlockForm(block, code, palette))
                    cache.Store(key, *form);
            Count();
        }
        cache.Trim();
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

std::unique_ptr<BlockPacker> PackAheadFor(
    const glimpser& project, const ExportOptions& options, const std::filesystem::path& cacheFolder)
{
    if (cacheFolder.empty() || ExportMakesScreenVideo(options, project))
        return nullptr;
    const int code = ExportQualityCode(options);
    std::vector<std::vector<uint8_t>> blocks = BlockPacker::BlocksToPack(project, code);
    if (blocks.empty())
        return nullptr;
    return std::make_unique<BlockPacker>(std::move(blocks), code, options.palette, cacheFolder);
}

} // namespace kv
