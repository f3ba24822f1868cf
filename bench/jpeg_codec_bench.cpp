// JPEG decoding and encoding of a 1920 × 1080 screen-like picture, against
// libjpeg-turbo's API called directly in the same process, on the same bytes
// in memory, in the same run and the same number of times:
// - decoding: our jpeg_decode of the JPEG data into a new 24-bit surface,
//   against a fresh decompressor reading the same data with jpeg_mem_src into
//   a new buffer of the same layout (blue, green, red bytes, the surface's
//   stride), with the same settings: floating-point inverse DCT, unsmoothed
//   chroma upsampling. The baseline hands libjpeg every row pointer at once,
//   as a plain caller would; ours hands it 16 at a time.
// - encoding: our jpeg_encode of the 24-bit surface, against a fresh
//   compressor writing with jpeg_mem_dest from the surface's rows as they
//   stand (JCS_EXT_BGR), one row per call, where ours hands libjpeg the same
//   rows 16 at a time; both with the floating-point DCT, quality 90 baseline
//   tables and libjpeg's defaults otherwise (4:2:0 chroma, standard Huffman
//   tables).
// Before timing, both sides encode and decode once: the notes give the two
// streams' sizes and whether they are the same bytes, and how far the two
// decoded pictures differ, so that the work compared is known to be the same.
#include "core/imaging/jpeg_decode.h"
#include "core/imaging/jpeg_encode.h"
#include "ratio_reporter.h"

#include "support/screen_picture.h"

#include <algorithm>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kQuality = 90;
constexpr int kIterations = 50;

// libjpeg's own error handling is enough here: the data is known to be good,
// and a fatal error prints its message and ends the program.
struct Decompressor {
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};

    Decompressor()
    {
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

struct Compressor {
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    unsigned char* output = nullptr; // malloc'ed by jpeg_mem_dest
    unsigned long outputSize = 0;

    Compressor()
    {
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
    }
    ~Compressor()
    {
        jpeg_destroy_compress(&info);
        std::free(output);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

struct Decoded {
    std::unique_ptr<uint8_t[]> pixels;
    size_t stride = 0;
};

Decoded turboDecode(const std::vector<uint8_t>& jpeg)
{
    Decompressor d;
    jpeg_mem_src(&d.info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d.info, TRUE);
    d.info.out_color_space = JCS_EXT_BGR;
    d.info.dct_method = JDCT_FLOAT;
    d.info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&d.info);
    Decoded out;
    out.stride = (size_t(d.info.output_width) * 3 + 3) & ~size_t(3);
    out.pixels = std::make_unique_for_overwrite<uint8_t[]>(out.stride * d.info.output_height);
    std::vector<JSAMPROW> rows(d.info.output_height);
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = out.pixels.get() + y * out.stride;
    while (d.info.output_scanline < d.info.output_height)
        jpeg_read_scanlines(
            &d.info, rows.data() + d.info.output_scanline, d.info.output_height - d.info.output_scanline);
    jpeg_finish_decompress(&d.info);
    return out;
}

// Encodes the surface's blue, green, red rows; the stream stays with the
// compressor, which frees it.
void turboEncode(const kv::Surface& surface, Compressor& c)
{
    jpeg_mem_dest(&c.info, &c.output, &c.outputSize);
    c.info.image_width = JDIMENSION(surface.width());
    c.info.image_height = JDIMENSION(surface.height());
    c.info.input_components = 3;
    c.info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c.info);
    c.info.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&c.info, kQuality, TRUE);
    jpeg_start_compress(&c.info, TRUE);
    while (c.info.next_scanline < c.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(surface.row(int(c.info.next_scanline)));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
}

struct Picture {
    kv::SurfacePtr surface; // blue, green, red bytes
    std::vector<uint8_t> jpegBytes; // our encoder's stream, decoded by both sides

    Picture()
    {
        const auto picture = kvtest::makeScreenPicture(kWidth, kHeight);
        surface = kv::surface_create(kWidth, kHeight, 24, 0, 0xFF0000, 0xFF00, 0xFF);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = picture.pixel(x, y);
                uint8_t* out = surface->row(y) + x * 3;
                out[0] = p[2], out[1] = p[1], out[2] = p[0];
            }
        jpegBytes = kv::jpeg_encode(*surface, kQuality);
        compareOutputs();
    }

    void compareOutputs() const
    {
        Compressor c;
        turboEncode(*surface, c);
        const bool sameStream = c.outputSize == jpegBytes.size()
            && std::memcmp(c.output, jpegBytes.data(), jpegBytes.size()) == 0;
        kvbench::addNote("encoded %dx%d at quality %d: ours %zu bytes, libjpeg-turbo %lu bytes, %s", kWidth,
            kHeight, kQuality, jpegBytes.size(), c.outputSize,
            sameStream ? "the same stream" : "DIFFERENT streams");

        const kv::SurfacePtr ours = kv::jpeg_decode(jpegBytes);
        const Decoded theirs = turboDecode(jpegBytes);
        if (!ours || ours->width() != kWidth || ours->height() != kHeight) {
            kvbench::addNote("decoded: ours FAILED");
            return;
        }
        int largest = 0;
        size_t differing = 0;
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* a = ours->row(y);
            const uint8_t* b = theirs.pixels.get() + size_t(y) * theirs.stride;
            for (int i = 0; i < kWidth * 3; ++i)
                if (a[i] != b[i]) {
                    ++differing;
                    largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
                }
        }
        kvbench::addNote("decoded: %zu of %d bytes differ between ours and libjpeg-turbo (largest by %d)",
            differing, kWidth * kHeight * 3, largest);
    }
};

Picture& picture()
{
    static Picture p;
    return p;
}

void OurDecode(benchmark::State& state)
{
    const auto& jpeg = picture().jpegBytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::jpeg_decode(jpeg));
}

void TurboDecode(benchmark::State& state)
{
    const auto& jpeg = picture().jpegBytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(turboDecode(jpeg));
}

void OurEncode(benchmark::State& state)
{
    const kv::Surface& surface = *picture().surface;
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::jpeg_encode(surface, kQuality));
}

void TurboEncode(benchmark::State& state)
{
    const kv::Surface& surface = *picture().surface;
    for (auto _ : state) {
        Compressor c;
        turboEncode(surface, c);
        benchmark::DoNotOptimize(c.output);
    }
}

BENCHMARK(OurDecode)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK(TurboDecode)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK(OurEncode)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK(TurboEncode)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();

const std::string kSuffix = "/iterations:" + std::to_string(kIterations) + "/real_time";
const bool registered = kvbench::compare("OurDecode" + kSuffix, "TurboDecode" + kSuffix)
    && kvbench::compare("OurEncode" + kSuffix, "TurboEncode" + kSuffix);

} // namespace

KV_BENCHMARK_MAIN()
