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
};

Pauses& pauses()
{
    static Pauses p;
    return p;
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
    , m_thread([this, idle] { Run(idle); })
{
}

BlockPacker::~BlockPacker()
{
    {
        std::lock_guard hold(pauses().lock);
        m_cancelled = true;
    }
    pauses().changed.notify_all();
    m_thread.join();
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
    if (idle && !runThisThreadWhenIdle())
        msglog_add("block packer: the system keeps the thread at its normal priority\n");
    try {
        for (const std::vector<uint8_t>& block : m_blocks) {
            if (!GoOn())
                return;
            const BlockKey key = ExportBlockKey(block, m_code, m_palette);
            if (!m_cache.Find(key))
                if (std::optional<CachedBlock> form = ExportBlockForm(block, m_code, m_palette))
                    m_cache.Store(key, *form);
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
