// HFVideo: a Screen Video stream (codec 3) built frame by frame from
// full-size pictures. The caller paints each frame's changes with DrawImage
// and calls AddFrame once per movie frame; AddFrame appends a VideoFrame tag
// holding, zlib-compressed, only the blocks that differ from the previous
// frame (key frames hold every block) and a placement that moves the video
// character to that frame. The stream's definition is added to a frame once
// with AddToFrame, usually before the first AddFrame; the frame count it
// carries is kept up to date as frames are encoded.
//
// Pixels: the object keeps two 24-bit pictures whose bytes are blue, green,
// red, the order Screen Video stores. DrawImage converts whatever it is
// given (8-bit with palette, 16-, 24- or 32-bit) into that order.
//
// Key frames: the first frame, any frame in which every block changed, and
// a frame more than 600 frames after the last key frame.
//
// Ownership: the tags belong to the stage frames they were added to.
// After AddToFrame the object keeps a pointer to its stream tag, so AddFrame
// and GetStreamTag may be called only while the stage still holds its frames
// (before it writes the movie). One thread uses an object at a time; AddFrame
// spreads the compression of a frame's blocks over the machine's cores and
// returns when all are done.
#pragma once

#include "core/imaging/surface.h"
#include "swf/hf/hf_object.h"
#include "swf/video/block_deflater.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class FDTVideoFrame;
class FDTVideoStream;

class HFVideo : public HFObject {
public:
    // Frames a stream can hold: frame numbers and the placements' ratios are
    // 16-bit.
    static constexpr uint32_t kMaxFrames = 0xFFFF;
    // Frames after a key frame beyond which the next frame is a key frame.
    static constexpr uint32_t kKeyFrameSpacing = 600;

    HFVideo();
    ~HFVideo() override;

    // Sets the picture and block sizes in pixels, creates the stream tag
    // (next character id, frame count 0) and clears both pictures to black.
    // Throws SWFError for sizes Screen Video cannot hold (see
    // CheckScreenVideoGrid) or when memory is short.
    void Init(int width, int height, int blockWidth, int blockHeight);

    // Copies the whole image into the current picture with its top left
    // corner at (x, y), clipped to the picture. Before the first frame the
    // previous picture gets it too.
    void DrawImage(const Surface& image, int x, int y);

    // Encodes the current picture as the next video frame into frame, then
    // appends a PlaceObject2 that moves the object's depth to that video
    // frame (ratio = its number, from 0). Throws SWFError before Init or
    // after kMaxFrames frames.
    void AddFrame(HFStageFrame& frame);

    // Appends the stream tag unless it was added before (it is defined once,
    // even when the defined flag was cleared since), then, unless
    // defineOnly, places the stream at the object's depth.
    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;

    // The stream tag with its frame count set to the frames encoded so far.
    // Throws SWFError before Init.
    FDTVideoStream& GetStreamTag();

    uint32_t FramesEncoded() const { return m_framesEncoded; }
    uint32_t LastKeyFrame() const { return m_lastKeyFrame; }

private:
    struct BlockRect {
        int x, y, w, h;
    };
    // One block of the frame being encoded: where it lies, whether it
    // differs from the previous picture, and its compressed pixels when it
    // is written.
    struct BlockJob {
        BlockRect rect;
        bool changed = false;
        bool encoded = false;
        std::vector<uint8_t> compressed;
    };

    void EncodeFrame(HFStageFrame& frame, bool key);
    bool BlockChanged(int x, int y, int w, int h) const;
    // Compares and compresses the jobs from next on (shared by the workers)
    // with deflater and pixels as its own.
    void RunBlockJobs(bool key, BlockDeflater& deflater, std::vector<uint8_t>& pixels);
    void CopyBlockToPrevious(int x, int y, int w, int h);
    FDTVideoStream& Stream();

    bool m_first = true;
    int m_imageWidth = 0, m_imageHeight = 0;
    int m_blockWidth = 0, m_blockHeight = 0;
    uint32_t m_framesEncoded = 0;
    uint32_t m_ratio = 0;
    uint32_t m_lastKeyFrame = 0;

    std::unique_ptr<FDTVideoStream> m_ownedStream; // until added to a frame
    FDTVideoStream* m_stream = nullptr;
    SurfacePtr m_image; // the picture DrawImage paints
    SurfacePtr m_previous; // the picture of the last frame encoded
    // The blocks of a frame are compressed on several threads, each with
    // its own compressor and block buffer (one block, bottom row first);
    // the frame is put together in block order afterwards, so the bytes do
    // not depend on the number of threads.
    struct BlockWorker {
        BlockDeflater deflater;
        std::vector<uint8_t> pixels;
    };
    std::vector<std::unique_ptr<BlockWorker>> m_workers;
    std::vector<BlockJob> m_jobs; // of the frame being encoded
    std::atomic<size_t> m_nextJob { 0 };
};

} // namespace kv
