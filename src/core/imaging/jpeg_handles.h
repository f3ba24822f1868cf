// Owners of libjpeg's compressor and decompressor with an error manager that
// turns the codec's fatal errors into a failed call instead of ending the
// process.
//
// libjpeg reports a fatal error by calling error_exit, which must not return;
// ours jumps back to the setjmp of the call that is running. Every function
// that calls setjmp on JpegErrorManager::jump keeps only plain values in its
// own frame, so the jump skips no destructor: buffers and results belong to
// the caller's frame and are released there. Warnings are not printed; a
// stream cut short is noted (dataRanOut).
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

namespace kv {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool dataRanOut = false; // the data ended before the picture did
};

// Installs the error manager into a codec struct that is about to be created.
void jpeg_install_error_manager(jpeg_common_struct& codec, JpegErrorManager& manager);

// Runs body (which calls libjpeg) and returns true, or false when libjpeg
// reported a fatal error. body must hold only plain values in its own frame.
template <class Body> bool jpeg_guarded(JpegErrorManager& errors, Body&& body)
{
    if (setjmp(errors.jump))
        return false;
    body();
    return true;
}

struct JpegDecompressor {
    JpegDecompressor();
    ~JpegDecompressor();
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;

    jpeg_decompress_struct info {};
    JpegErrorManager errors {};
    jpeg_progress_mgr progress {};
};

// Bounds what decoding one picture may take: libjpeg's working memory
// (kMaxJpegMemory) and the number of scans (kMaxJpegScans); beyond either,
// libjpeg reports a fatal error. Call right after jpeg_create_decompress.
void jpeg_limit_decompressor(JpegDecompressor& decompressor);

struct JpegCompressor {
    JpegCompressor();
    ~JpegCompressor();
    JpegCompressor(const JpegCompressor&) = delete;
    JpegCompressor& operator=(const JpegCompressor&) = delete;

    jpeg_compress_struct info {};
    JpegErrorManager errors {};
    // The memory destination's block (malloc'ed by libjpeg) and its length.
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
};

} // namespace kv
