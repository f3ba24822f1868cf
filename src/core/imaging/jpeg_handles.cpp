#include "core/imaging/jpeg_handles.h"

#include "core/imaging/picture_limits.h"

#include <cstdlib>

#include <jerror.h>

namespace kv {

namespace {

[[noreturn]] void jumpBack(j_common_ptr codec)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(codec->err)->jump, 1);
}

void ignoreMessage(j_common_ptr) { }

void noteMessage(j_common_ptr codec, int level)
{
    if (level >= 0)
        return; // a trace message
    ++codec->err->num_warnings;
    // The scan's data ended where bits were still needed: at the end of the
    // file, or at a marker that is no restart marker (after which no more of
    // the scan is read).
    const int code = codec->err->msg_code;
    bool ended = code == JWRN_JPEG_EOF;
    if (code == JWRN_HIT_MARKER && codec->is_decompressor) {
        const int marker = reinterpret_cast<j_decompress_ptr>(codec)->unread_marker;
        ended = marker < JPEG_RST0 || marker > JPEG_RST0 + 7;
    }
    if (ended)
        reinterpret_cast<JpegErrorManager*>(codec->err)->dataRanOut = true;
}

// Called by libjpeg while it reads; a progressive picture is read one scan
// after another, and every scan goes over the whole picture again.
void stopAfterTooManyScans(j_common_ptr codec)
{
    if (reinterpret_cast<j_decompress_ptr>(codec)->input_scan_number > kMaxJpegScans)
        codec->err->error_exit(codec);
}

} // namespace

void jpeg_install_error_manager(jpeg_common_struct& codec, JpegErrorManager& manager)
{
    codec.err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = jumpBack;
    manager.pub.output_message = ignoreMessage;
    manager.pub.emit_message = noteMessage;
}

// jpeg_create_* are called under the setjmp of the first operation (they may
// fail too); destroying a struct that was never created is harmless, as
// jpeg_destroy does nothing without its memory manager.
JpegDecompressor::JpegDecompressor()
{
    jpeg_install_error_manager(*reinterpret_cast<jpeg_common_struct*>(&info), errors);
}

void jpeg_limit_decompressor(JpegDecompressor& decompressor)
{
    decompressor.info.mem->max_memory_to_use = long(kMaxJpegMemory);
    decompressor.progress.progress_monitor = stopAfterTooManyScans;
    decompressor.info.progress = &decompressor.progress;
}

JpegDecompressor::~JpegDecompressor()
{
    jpeg_destroy_decompress(&info);
}

JpegCompressor::JpegCompressor()
{
    jpeg_install_error_manager(*reinterpret_cast<jpeg_common_struct*>(&info), errors);
}

JpegCompressor::~JpegCompressor()
{
    jpeg_destroy_compress(&info);
    std::free(output);
}

} // namespace kv
