#include "swf/video/hf_video.h"

#include "core/imaging/surface_ops.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"
#include "swf/swf_place_tags.h"
#include "swf/video/video_frame_tag.h"
#include "swf/video/video_stream_tag.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <span>
#include <system_error>
#include <thread>

namespace kv {

namespace {
// Masks that put a 24-bit pixel's bytes in the order blue, green, red.
constexpr uint32_t kRedMask = 0xFF0000, kGreenMask = 0xFF00, kBlueMask = 0xFF;
constexpr int kBytesPerPixel = 3;
// Threads compressing a frame's blocks at most, and the blocks each must have
// to share for one more thread to start.
constexpr unsigned kMaxWorkers = 8;
constexpr size_t kJobsPerWorker = 16;
}

HFVideo::HFVideo() = default;
HFVideo::~HFVideo() = default;

void HFVideo::Init(int width, int height, int blockWidth, int blockHeight)
{
    CheckScreenVideoGrid(width, height, blockWidth, blockHeight);
    SurfacePtr image = surface_alloc(width, height, 24, kRedMask, kGreenMask, kBlueMask);
    SurfacePtr previous = surface_alloc(width, height, 24, kRedMask, kGreenMask, kBlueMask);
    if (!image || !previous)
        throw SWFError("no memory for the screen video pictures");
    m_image = std::move(image);
    m_previous = std::move(previous);
    m_imageWidth = width;
    m_imageHeight = height;
    m_blockWidth = blockWidth;
    m_blockHeight = blockHeight;
    m_first = true;
    m_framesEncoded = 0;
    m_ratio = 0;
    m_lastKeyFrame = 0;
    m_ownedStream = std::make_unique<FDTVideoStream>(0, uint16_t(width), uint16_t(height));
    m_stream = m_ownedStream.get();
    defined = false;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
    m_workers.clear();
    for (unsigned t = 0; t < threads; ++t) {
        m_workers.push_back(std::make_unique<BlockWorker>());
        m_workers.back()->pixels.resize(size_t(blockWidth) * blockHeight * kBytesPerPixel);
    }
}

FDTVideoStream& HFVideo::Stream()
{
    if (!m_stream)
        throw SWFError("the screen video stream was not initialised");
    return *m_stream;
}

void HFVideo::DrawImage(const Surface& image, int x, int y)
{
    if (!m_image)
        throw SWFError("the screen video stream was not initialised");
    // Negative positions: surface_blit would move the image instead of
    // cutting it, so cut it here.
    const int sx = std::max(0, -x), sy = std::max(0, -y);
    surface_blit(*m_image, x + sx, y + sy, image, sx, sy, image.width() - sx, image.height() - sy);
    if (m_first)
        surface_blit(*m_previous, x + sx, y + sy, image, sx, sy, image.width() - sx, image.height() - sy);
}

void HFVideo::AddFrame(HFStageFrame& frame)
{
    Stream();
    if (m_framesEncoded >= kMaxFrames)
        throw SWFError("a screen video stream holds at most 65535 frames");
    EncodeFrame(frame, m_first);
    m_first = false;
    // The ratio names the video frame to show: the one just encoded. (One
    // more would show each frame a movie frame early and, on the last movie
    // frame, a frame that does not exist.)
    m_ratio = m_framesEncoded - 1;
    m_stream->SetFrameCount(uint16_t(m_framesEncoded));
    frame.AddTag(std::make_unique<FCTPlaceObject2>(
        false, true, false, true, depth, 0, std::nullopt, nullptr, uint16_t(m_ratio), std::nullopt, 0));
}

void HFVideo::EncodeFrame(HFStageFrame& stageFrame, bool key)
{
    const uint32_t number = m_framesEncoded;
    auto frame = std::make_unique<FDTVideoFrame>(
        m_stream->CharacterId(), uint16_t(number), m_blockWidth, m_blockHeight, m_imageWidth, m_imageHeight);
    if (number - m_lastKeyFrame > kKeyFrameSpacing)
        key = true;

    // Rows of blocks from the bottom of the picture, each from the left.
    // The jobs keep their buffers from frame to frame.
    const int columns = (m_imageWidth + m_blockWidth - 1) / m_blockWidth;
    const int rows = (m_imageHeight + m_blockHeight - 1) / m_blockHeight;
    m_jobs.resize(size_t(columns) * size_t(rows));
    size_t n = 0;
    for (int y0 = 0; y0 < m_imageHeight; y0 += m_blockHeight) {
        const int h = std::min(m_blockHeight, m_imageHeight - y0);
        const int top = m_imageHeight - y0 - h;
        for (int x = 0; x < m_imageWidth; x += m_blockWidth) {
            BlockJob& job = m_jobs[n++];
            job.rect = { x, top, std::min(m_blockWidth, m_imageWidth - x), h };
            job.changed = job.encoded = false;
        }
    }
    m_nextJob = 0;
    {
        // Workers beyond the first only pay off with blocks enough to share.
        const size_t helpers = std::min(m_workers.size() - 1, m_jobs.size() / kJobsPerWorker);
        std::vector<std::exception_ptr> failures(helpers + 1);
        {
            std::vector<std::jthread> pool;
            for (size_t t = 1; t <= helpers; ++t) {
                try {
                    pool.emplace_back([this, key, t, &failures] {
                        try {
                            RunBlockJobs(key, m_workers[t]->deflater, m_workers[t]->pixels);
                        } catch (...) {
                            failures[t] = std::current_exception();
                            m_nextJob = m_jobs.size(); // the others stop too
                        }
                    });
                } catch (const std::system_error&) {
                    break; // the threads already started share the work
                }
            }
            try {
                RunBlockJobs(key, m_workers[0]->deflater, m_workers[0]->pixels);
            } catch (...) {
                failures[0] = std::current_exception();
                m_nextJob = m_jobs.size();
            }
        }
        for (const std::exception_ptr& failure : failures)
            if (failure)
                std::rethrow_exception(failure);
    }

    bool allChanged = true;
    for (const BlockJob& job : m_jobs) {
        allChanged = allChanged && job.changed;
        frame->AddBlock(job.encoded ? std::span<const uint8_t>(job.compressed) : std::span<const uint8_t> {});
    }
    if (key || allChanged)
        frame->SetKeyFrame(true);
    stageFrame.AddTag(std::move(frame));
    // Only now that the frame is in: a block that could not be encoded
    // leaves the previous picture as the decoder has it.
    if (key || allChanged)
        m_lastKeyFrame = number;
    ++m_framesEncoded;
    for (const BlockJob& job : m_jobs)
        if (job.changed)
            CopyBlockToPrevious(job.rect.x, job.rect.y, job.rect.w, job.rect.h);
}

void HFVideo::RunBlockJobs(bool key, BlockDeflater& deflater, std::vector<uint8_t>& pixels)
{
    for (size_t i = m_nextJob++; i < m_jobs.size(); i = m_nextJob++) {
        BlockJob& job = m_jobs[i];
        const auto [x, y, w, h] = job.rect;
        job.changed = BlockChanged(x, y, w, h);
        if (!key && !job.changed)
            continue;
        // The block's bottom row comes first.
        const size_t offset = size_t(x) * kBytesPerPixel, length = size_t(w) * kBytesPerPixel;
        uint8_t* out = pixels.data();
        for (int j = y + h - 1; j >= y; --j, out += length)
            std::memcpy(out, m_image->row(j) + offset, length);
        const std::span<const uint8_t> packed
            = deflater.Compress({ pixels.data(), size_t(out - pixels.data()) });
        job.compressed.assign(packed.begin(), packed.end());
        job.encoded = true;
    }
}

bool HFVideo::BlockChanged(int x, int y, int w, int h) const
{
    const size_t offset = size_t(x) * kBytesPerPixel, length = size_t(w) * kBytesPerPixel;
    for (int j = y; j < y + h; ++j)
        if (std::memcmp(m_image->row(j) + offset, m_previous->row(j) + offset, length) != 0)
            return true;
    return false;
}

void HFVideo::CopyBlockToPrevious(int x, int y, int w, int h)
{
    const size_t offset = size_t(x) * kBytesPerPixel, length = size_t(w) * kBytesPerPixel;
    for (int j = y; j < y + h; ++j)
        std::memcpy(m_previous->row(j) + offset, m_image->row(j) + offset, length);
}

void HFVideo::AddToFrame(HFStageFrame& frame, HFStage& stage)
{
    FDTVideoStream& stream = GetStreamTag();
    stream.SetSize(uint16_t(m_imageWidth), uint16_t(m_imageHeight));
    characterId = stream.CharacterId();
    // The stream is defined once, whatever the defined flag says: the frames
    // already written refer to this one definition.
    if (m_ownedStream)
        frame.AddTag(std::move(m_ownedStream));
    defined = true;
    if (!defineOnly)
        Place(frame, stage);
}

FDTVideoStream& HFVideo::GetStreamTag()
{
    FDTVideoStream& stream = Stream();
    stream.SetFrameCount(uint16_t(m_framesEncoded));
    return stream;
}

} // namespace kv
