#include "core/imaging/jpeg_handles.h"

#include <cstdlib>

namespace kv {

namespace {

[[noreturn]] void jumpBack(j_common_ptr codec)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(codec->err)->jump, 1);
}

void ignoreMessage(j_common_ptr) { }

} // namespace

void jpeg_install_error_manager(jpeg_common_struct& codec, JpegErrorManager& manager)
{
    codec.err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = jumpBack;
    manager.pub.output_message = ignoreMessage;
}

// jpeg_create_* are called under the setjmp of the first operation (they may
// fail too); destroying a struct that was never created is harmless, as
// jpeg_destroy does nothing without its memory manager.
JpegDecompressor::JpegDecompressor()
{
    jpeg_install_error_manager(*reinterpret_cast<jpeg_common_struct*>(&info), errors);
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
