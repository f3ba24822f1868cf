/*
 * Converts SWF movies between their plain and zlib-compressed forms. The two byte functions do the
 * work in memory: each checks the signature, carries the version over and rewrites the 8-byte
 * header around the converted body. The file functions all go through convertFile, which reads the
 * source whole, converts it and writes the target atomically. Failures of the file functions are
 * logged on their way back to the caller.
 */
#include "export/swf_compress.h"

#include "core/util/msglog.h"
#include "core/util/zlib_stream.h"
#include "platform/atomic_file.h"
#include "platform/shown_name.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kv {

namespace {

constexpr size_t kHeaderSize = 8;
constexpr uint8_t kFirstCompressibleVersion = 6;

uint32_t readLength(std::span<const uint8_t> bytes)
{
    return uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24;
}

void writeHeader(uint8_t* out, char signature, uint8_t version, uint32_t length)
{
    out[0] = uint8_t(signature);
    out[1] = 'W';
    out[2] = 'S';
    out[3] = version;
    out[4] = uint8_t(length);
    out[5] = uint8_t(length >> 8);
    out[6] = uint8_t(length >> 16);
    out[7] = uint8_t(length >> 24);
}

// The size test must come first: it covers the reads here and also the callers' later reads of the
// version and length bytes.
bool hasSignature(std::span<const uint8_t> bytes, char first)
{
    return bytes.size() >= kHeaderSize && bytes[0] == uint8_t(first) && bytes[1] == 'W' && bytes[2] == 'S';
}

// Hands the result back unchanged, so a return statement can wrap its value in this call.
FileResult logged(FileResult result, const char* operation)
{
    if (!result)
        msglog_add("swf_compress::%s ERROR[%s]\n", operation, result.error.c_str());
    return result;
}

} // namespace

FileResult CompressSwfBytes(std::span<const uint8_t> fws, std::vector<uint8_t>& cws)
{
    cws.clear();
    if (!hasSignature(fws, 'F'))
        return FileResult::failure("The file is not an uncompressed SWF movie.");
    if (fws[3] < kFirstCompressibleVersion)
        return FileResult::failure("SWF movies of version 5 and earlier cannot be compressed.");
    if (fws.size() > std::numeric_limits<uint32_t>::max())
        return FileResult::failure("The movie is too large for the SWF format.");

    std::span<const uint8_t> body = fws.subspan(kHeaderSize);
    // packedSize goes in as the room available, zlib's worst case for this body, and comes back as
    // the bytes really used; the second resize trims the buffer to that.
    uLongf packedSize = compressBound(uLong(body.size()));
    cws.resize(kHeaderSize + packedSize);
    int rc = compress2(cws.data() + kHeaderSize, &packedSize, body.data(), uLong(body.size()), 9);
    if (rc != Z_OK) {
        cws.clear();
        return FileResult::failure(std::string("Compression failed: ") + zError(rc));
    }
    cws.resize(kHeaderSize + packedSize);
    // The length stays that of the uncompressed file, not of cws; DecompressSwfBytes takes its
    // output size from it.
    writeHeader(cws.data(), 'C', fws[3], uint32_t(fws.size()));
    return FileResult::success();
}

FileResult DecompressSwfBytes(std::span<const uint8_t> cws, std::vector<uint8_t>& fws)
{
    fws.clear();
    if (!hasSignature(cws, 'C'))
        return FileResult::failure("The file is not a compressed SWF movie.");
    const uint32_t length = readLength(cws);
    // A length below 8 would make the unsigned subtraction for bodySize wrap to a huge number.
    if (length < kHeaderSize)
        return FileResult::failure("The compressed movie's header gives an impossible length.");
    if (length > kMaxSwfMovieBytes)
        return FileResult::failure("The movie is too large to be read.");

    std::span<const uint8_t> packed = cws.subspan(kHeaderSize);
    const size_t bodySize = length - kHeaderSize;
    // The header's length bounds the output, but is not believed up front:
    // memory grows with what the stream really holds. The stream inflates
    // straight into the movie.
    size_t room = std::min<size_t>(bodySize, packed.size() * 4 + 64);
    // With 1000 packed bytes the first guess is 4064 body bytes, or the whole body if that is
    // smaller.
    fws.resize(kHeaderSize + room);
    writeHeader(fws.data(), 'F', cws[3], length);

    ZlibStream inflater(ZlibStream::Mode::Inflate);
    if (!inflater.ok())
        return FileResult::failure("Decompression could not start.");
    z_stream& z = inflater.get();
    z.next_in = const_cast<Bytef*>(packed.data());
    size_t inLeft = packed.size();
    size_t written = 0; // bytes of the body inflated so far
    uint8_t probe = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // Doubling stops at bodySize, so the buffer never outgrows the header's claim. The resize
        // may move the buffer, which is why next_out is set anew on each pass.
        if (written == room && room < bodySize) {
            room = std::min(bodySize, room * 2);
            fws.resize(kHeaderSize + room);
        }
        // Once the header's length is reached, room for one more byte shows
        // a stream that holds more.
        const bool full = written == room;
        // The zlib counters are narrower than size_t may be, so one pass gets at most 1 GiB each
        // way. When full, the probe byte also lets inflate go on to read the stream's closing
        // checksum without writing into the movie.
        const uInt outRoom = full ? 1 : uInt(std::min<size_t>(room - written, 1u << 30));
        const uInt feed = uInt(std::min<size_t>(inLeft, 1u << 30));
        z.avail_in = feed;
        z.next_out = full ? &probe : fws.data() + kHeaderSize + written;
        z.avail_out = outRoom;
        rc = inflate(&z, Z_NO_FLUSH);
        // inflate advances next_in itself; only the count of what is left is kept here.
        inLeft -= feed - z.avail_in;
        const size_t produced = outRoom - z.avail_out;
        if (full && produced > 0) {
            fws.clear();
            return FileResult::failure("The compressed movie holds more data than its header says.");
        }
        written += produced;
        if (rc == Z_STREAM_END)
            break;
        // The pass that uses up the last input may still return Z_OK. The next one can make no
        // progress and gets Z_BUF_ERROR, which is how a cut-off stream shows. With input left or
        // output produced, that code only means another pass is needed.
        if (rc == Z_BUF_ERROR && inLeft == 0 && produced == 0) {
            fws.clear();
            return FileResult::failure("The compressed movie is truncated.");
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            fws.clear();
            return FileResult::failure(
                std::string("The compressed movie is damaged: ") + (z.msg ? z.msg : zError(rc)));
        }
    }
    // A header length of 108 promises 100 body bytes; a stream that ends after 90 is refused here.
    if (written != bodySize) {
        fws.clear();
        return FileResult::failure("The compressed movie holds less data than its header says.");
    }
    return FileResult::success();
}

namespace {

// Reads source, converts it and writes the result as target.
FileResult convertFile(const std::filesystem::path& source, const std::filesystem::path& target,
    FileResult (*convert)(std::span<const uint8_t>, std::vector<uint8_t>&), const char* operation)
{
    // The source is in memory before the target is written, which is what lets CompressSwfInPlace
    // pass one path for both.
    std::vector<uint8_t> in;
    if (FileResult r = ReadWholeFile(source, in); !r)
        return logged(r, operation);
    std::vector<uint8_t> out;
    if (FileResult r = convert(in, out); !r)
        return logged(FileResult::failure(ShownName(source.filename().string()) + ": " + r.error), operation);
    return logged(WriteFileAtomically(target, { out }), operation);
}

} // namespace

FileResult CompressSwfFile(const std::filesystem::path& target, const std::filesystem::path& source)
{
    // The parameter order differs: target comes first in this function, source first in
    // convertFile and DecompressSwfFile.
    return convertFile(source, target, CompressSwfBytes, "CompressSwfFile");
}

FileResult CompressSwfInPlace(const std::filesystem::path& path)
{
    if (path.empty())
        return logged(FileResult::failure("No movie to compress."), "CompressSwfInPlace");
    // The compressed movie goes to a fresh file beside it, which then replaces it.
    return CompressSwfFile(path, path);
}

FileResult DecompressSwfFile(const std::filesystem::path& source, const std::filesystem::path& target)
{
    return convertFile(source, target, DecompressSwfBytes, "DecompressSwfFile");
}

} // namespace kv
