/*
 * Reads and writes little-endian values, length-prefixed strings and raw blocks, with memory or a
 * file behind them. The mode set at creation decides the direction, and calls for the other
 * direction throw. The typed calls end in readBytes() or writeBytes(), which choose between memory
 * and the buffered file; files are read through a descriptor and written through a stdio stream.
 * While reading a file, the descriptor stands at m_bufferStart + m_bufferLength, which tell(),
 * seek() and the refills rely on. Whoever writes a file must call close() to learn of a failed
 * last write, because the destructor cannot report one.
 */
#include "platform/archive.h"

#include "platform/atomic_file.h"
#include "platform/memory_pages.h"
#include "platform/shown_name.h"
#include "platform/text_codec.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

namespace kv {

namespace {

// Blocks from this size on get their memory's pages at once.
constexpr uint64_t kPrefaultFrom = 16 * 1024;

} // namespace

static_assert(
    std::endian::native == std::endian::little, "the archive encodes little-endian values natively");

Archive::Archive(Mode mode)
    : m_mode(mode)
{
}

Archive::Archive(Archive&& other) noexcept
    : m_mode(other.m_mode)
{
    takeFrom(other);
}

Archive& Archive::operator=(Archive&& other) noexcept
{
    // Moving onto itself would otherwise close the very file to be kept. takeFrom() overwrites the
    // descriptor and stream without closing them, so closeFile() has to run first.
    if (this != &other) {
        closeFile();
        takeFrom(other);
    }
    return *this;
}

// Leaves the other archive without descriptor, stream or buffered bytes, so that its destructor
// neither closes nor writes anything that now belongs here.
void Archive::takeFrom(Archive& other) noexcept
{
    m_mode = other.m_mode;
    m_memoryIn = other.m_memoryIn;
    m_pos = other.m_pos;
    m_fd = std::exchange(other.m_fd, -1);
    m_file = std::exchange(other.m_file, nullptr);
    m_ownsFile = other.m_ownsFile;
    m_fileSize = other.m_fileSize;
    m_writeFailed = other.m_writeFailed;
    m_buffer = std::move(other.m_buffer);
    m_bufferCapacity = std::exchange(other.m_bufferCapacity, 0);
    m_bufferLength = std::exchange(other.m_bufferLength, 0);
    m_bufferPos = std::exchange(other.m_bufferPos, 0);
    m_bufferStart = other.m_bufferStart;
    m_memoryOut = std::move(other.m_memoryOut);
    m_toMemory = other.m_toMemory;
}

Archive::~Archive()
{
    closeFile();
}

// The silent end, used by the destructor and by move assignment: it must not throw, unlike
// close(). A stream the archive does not own stays open.
void Archive::closeFile() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_file) {
        // What close() did not flush still goes to the stream; a failure
        // stays in the stream's error state for its owner to see.
        if (isStoring() && !m_writeFailed && m_bufferLength > 0)
            (void)std::fwrite(m_buffer.get(), 1, m_bufferLength, m_file);
        m_bufferLength = 0;
        if (m_ownsFile)
            std::fclose(m_file);
        m_file = nullptr;
    }
}

// Keeps a view and no copy, so the bytes must outlive the archive.
Archive Archive::forReading(std::span<const uint8_t> bytes)
{
    Archive ar(Mode::Load);
    ar.m_memoryIn = bytes;
    return ar;
}

Archive Archive::forReading(const std::filesystem::path& path)
{
    Archive ar(Mode::Load);
    ar.m_fd = OpenRegularFile(path);
    if (ar.m_fd < 0)
        throw ArchiveException(ArchiveException::Cause::ReadError,
            "cannot open " + ShownName(path.string()) + ": " + std::strerror(errno));
    // The size is taken by seeking to the end, then the descriptor goes back to the start. If
    // either fails, the exception destroys the archive, which closes the descriptor.
    const off_t size = ::lseek(ar.m_fd, 0, SEEK_END);
    if (size < 0 || ::lseek(ar.m_fd, 0, SEEK_SET) != 0)
        throw ArchiveException(ArchiveException::Cause::ReadError, "cannot read " + ShownName(path.string()));
    ar.m_fileSize = uint64_t(size);
    // A small file gets a small buffer: 100 bytes get 4096, while a big file gets kFileBufferSize.
    ar.m_bufferCapacity = size_t(std::clamp<uint64_t>(ar.m_fileSize, 4096, kFileBufferSize));
    ar.m_buffer = std::make_unique_for_overwrite<uint8_t[]>(ar.m_bufferCapacity);
    return ar;
}

Archive Archive::forWriting()
{
    Archive ar(Mode::Store);
    ar.m_toMemory = true;
    return ar;
}

Archive Archive::forWriting(const std::filesystem::path& path)
{
    Archive ar(Mode::Store);
    ar.m_file = std::fopen(path.c_str(), "wb");
    if (!ar.m_file)
        throw ArchiveException(ArchiveException::Cause::WriteError,
            "cannot create " + ShownName(path.string()) + ": " + std::strerror(errno));
    ar.m_bufferCapacity = kFileBufferSize;
    ar.m_buffer = std::make_unique_for_overwrite<uint8_t[]>(ar.m_bufferCapacity);
    return ar;
}

// The caller keeps the stream and closes it. What was written reaches it at the latest when the
// archive is closed or destroyed.
Archive Archive::forWriting(std::FILE* stream)
{
    Archive ar(Mode::Store);
    ar.m_file = stream;
    ar.m_ownsFile = false;
    ar.m_bufferCapacity = kFileBufferSize;
    ar.m_buffer = std::make_unique_for_overwrite<uint8_t[]>(ar.m_bufferCapacity);
    return ar;
}

void Archive::requireLoading(const char* op) const
{
    // A call in the wrong direction is a mistake in the program, hence logic_error and not the
    // ArchiveException used for bad data and failed files.
    if (!isLoading())
        throw std::logic_error(std::string("Archive::") + op + " on a writing archive");
}

void Archive::requireStoring(const char* op) const
{
    if (!isStoring())
        throw std::logic_error(std::string("Archive::") + op + " on a reading archive");
}

uint64_t Archive::tell() const
{
    // The descriptor is already past the buffer, so the position comes from the buffer: start 4096
    // with 10 bytes consumed gives 4106.
    if (m_fd >= 0)
        return m_bufferStart + m_bufferPos;
    // Bytes still in the buffer have not reached the stream and are added to its position.
    if (m_file)
        return uint64_t(ftello(m_file)) + m_bufferLength;
    return isLoading() ? m_pos : m_memoryOut.size();
}

void Archive::seek(uint64_t position)
{
    requireLoading("seek");
    uint64_t size = m_fd >= 0 ? m_fileSize : m_memoryIn.size();
    if (position > size)
        throw ArchiveException(ArchiveException::Cause::EndOfFile, "seek past the end of the archive");
    if (m_fd < 0) {
        // A target within the buffer costs no system call. Its end counts as within: the next read
        // finds the buffer used up and refills from where the descriptor stands.
        m_pos = position;
    } else if (position >= m_bufferStart && position - m_bufferStart <= m_bufferLength) {
        m_bufferPos = size_t(position - m_bufferStart);
    } else {
        if (::lseek(m_fd, off_t(position), SEEK_SET) != off_t(position))
            throw ArchiveException(ArchiveException::Cause::ReadError, "seek failed");
        // An empty buffer starting at the new position keeps m_bufferStart in step with the
        // descriptor.
        m_bufferStart = position;
        m_bufferLength = m_bufferPos = 0;
    }
}

uint64_t Archive::remaining() const
{
    if (!isLoading())
        return 0;
    uint64_t size = m_fd >= 0 ? m_fileSize : m_memoryIn.size();
    uint64_t at = tell();
    // Gives 0 instead of wrapping around should the position lie past the size measured at
    // opening.
    return at < size ? size - at : 0;
}

// Each step is skipped once an error is known, so the first reason is the one reported. An owned
// stream is closed even then, and m_file is cleared before the throw so that the destructor does
// not close it again.
void Archive::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_file)
        return;
    // The reason of the first failure, taken when it happens.
    int error = m_writeFailed ? EIO : 0;
    if (isStoring() && !error && m_bufferLength > 0
        && std::fwrite(m_buffer.get(), 1, m_bufferLength, m_file) != m_bufferLength)
        error = errno ? errno : EIO;
    m_bufferLength = 0;
    if (isStoring() && !error && std::fflush(m_file) != 0)
        error = errno ? errno : EIO;
    if (isStoring() && !error && std::ferror(m_file))
        error = EIO;
    if (m_ownsFile && std::fclose(m_file) != 0 && isStoring() && !error)
        error = errno ? errno : EIO;
    m_file = nullptr;
    if (error)
        throw ArchiveException(
            ArchiveException::Cause::WriteError, std::string("write failed: ") + std::strerror(error));
}

void Archive::fillBuffer()
{
    // Called when the buffer is used up, so the next bytes lie right behind all it held.
    m_bufferStart += m_bufferLength;
    m_bufferLength = m_bufferPos = 0;
    ssize_t got;
    // A signal may interrupt read() before it delivers anything; that is no error and the read is
    // repeated.
    do
        got = ::read(m_fd, m_buffer.get(), m_bufferCapacity);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw ArchiveException(
            ArchiveException::Cause::ReadError, std::string("read error: ") + std::strerror(errno));
    if (got == 0)
        throw ArchiveException(ArchiveException::Cause::EndOfFile, "unexpected end of file");
    m_bufferLength = size_t(got);
}

// Needs a used-up buffer, since any bytes left in it would be skipped. m_bufferStart advances with
// each piece, so tell() stays right even if a later piece fails.
void Archive::readFromFile(uint8_t* out, size_t count)
{
    m_bufferStart += m_bufferLength;
    m_bufferLength = m_bufferPos = 0;
    for (size_t done = 0; done < count;) {
        const ssize_t got = ::read(m_fd, out + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw ArchiveException(
                ArchiveException::Cause::ReadError, std::string("read error: ") + std::strerror(errno));
        if (got == 0)
            throw ArchiveException(ArchiveException::Cause::EndOfFile, "unexpected end of file");
        done += size_t(got);
        m_bufferStart += uint64_t(got);
    }
}

void Archive::readBytes(void* out, size_t count)
{
    requireLoading("read");
    if (count == 0)
        return;
    if (m_fd >= 0) {
        auto to = static_cast<uint8_t*>(out);
        while (count > 0) {
            if (m_bufferPos == m_bufferLength) {
                // Large reads go straight into the caller's memory.
                if (count >= m_bufferCapacity)
                    return readFromFile(to, count);
                fillBuffer();
            }
            // With a capacity of 4096 and 10 bytes left, a read of 5000 copies those 10 here, then
            // takes the other 4990 directly from the file.
            const size_t piece = std::min(count, m_bufferLength - m_bufferPos);
            std::memcpy(to, m_buffer.get() + m_bufferPos, piece);
            m_bufferPos += piece;
            to += piece;
            count -= piece;
        }
        return;
    }
    // m_pos never exceeds the size, so this subtraction cannot wrap, whereas m_pos + count could.
    if (count > m_memoryIn.size() - m_pos)
        throw ArchiveException(ArchiveException::Cause::EndOfFile, "unexpected end of data");
    std::memcpy(out, m_memoryIn.data() + m_pos, count);
    m_pos += count;
}

std::vector<uint8_t> Archive::readBlock(uint64_t count)
{
    requireLoading("readBlock");
    // Checked before any memory is reserved, so a damaged count cannot demand a huge allocation.
    if (count > remaining())
        throw ArchiveException(ArchiveException::Cause::BadData, "block larger than the data that remains");
    // The block's memory is filled by copying into it, never zero-filled
    // first: the block is appended from the buffer a piece at a time.
    std::vector<uint8_t> out;
    // With the full size reserved, the inserts below do not reallocate and the prefaulted pages
    // are the ones filled.
    out.reserve(size_t(count));
    // A large block's pages are asked for at once rather than faulted in
    // one by one as the copy reaches them.
    if (count >= kPrefaultFrom)
        prefaultPages(out.data(), size_t(count));
    if (m_fd < 0) {
        const uint8_t* from = m_memoryIn.data() + m_pos;
        m_pos += count;
        out.insert(out.end(), from, from + count);
        return out;
    }
    while (out.size() < count) {
        if (m_bufferPos == m_bufferLength)
            fillBuffer();
        const size_t piece = std::min(size_t(count) - out.size(), m_bufferLength - m_bufferPos);
        const uint8_t* from = m_buffer.get() + m_bufferPos;
        out.insert(out.end(), from, from + piece);
        m_bufferPos += piece;
    }
    return out;
}

// Copies the bytes just as they lie in the archive, which suits plain number types on a
// little-endian machine.
template <typename T> static T readValue(Archive& ar)
{
    T v;
    ar.readBytes(&v, sizeof v);
    return v;
}

int32_t Archive::readInt32()
{
    return readValue<int32_t>(*this);
}
uint32_t Archive::readUInt32()
{
    return readValue<uint32_t>(*this);
}
int16_t Archive::readInt16()
{
    return readValue<int16_t>(*this);
}
uint16_t Archive::readUInt16()
{
    return readValue<uint16_t>(*this);
}
uint8_t Archive::readByte()
{
    return readValue<uint8_t>(*this);
}
double Archive::readDouble()
{
    return readValue<double>(*this);
}

// Separate statements fix the order of the four values, which must match writeRect().
Rect Archive::readRect()
{
    Rect r;
    r.left = readInt32();
    r.top = readInt32();
    r.right = readInt32();
    r.bottom = readInt32();
    return r;
}

// The length takes one byte below 0xFF, else 0xFF and 16 bits, else also 0xFFFF and 32 bits. A
// length of 300 is FF 2C 01. A 16-bit value of 0xFFFE announces UTF-16 text with its own prefix:
// three units are FF FE FF 03 and six bytes.
std::string Archive::readString()
{
    bool wide = false;
    uint64_t length = readByte();
    if (length == 0xFF) {
        length = readUInt16();
        if (length == 0xFFFE) {
            // Wide-character marker: the real prefix follows.
            wide = true;
            length = readByte();
            if (length == 0xFF) {
                length = readUInt16();
                if (length == 0xFFFF)
                    length = readUInt32();
            }
        } else if (length == 0xFFFF) {
            length = readUInt32();
            if (length == 0xFFFFFFFF)
                throw ArchiveException(ArchiveException::Cause::BadData, "string length out of range");
        }
    }
    // Wide lengths count 16-bit units. Doubling happens in 64 bits, so even the largest 32-bit
    // length does not overflow.
    uint64_t bytes = wide ? length * 2 : length;
    // Tested before the text's memory is allocated, as the length may be damaged.
    if (bytes > remaining())
        throw ArchiveException(
            ArchiveException::Cause::EndOfFile, "string longer than the data that remains");
    if (wide) {
        std::vector<uint16_t> units(length);
        readBytes(units.data(), bytes);
        return utf16ToUtf8(units.data(), units.size());
    }
    std::string raw(length, '\0');
    readBytes(raw.data(), raw.size());
    return decodeLegacyText(raw);
}

std::string Archive::readShortText()
{
    // One byte holds the whole length, so there are no longer forms and no wide marker here, and
    // at most 255 bytes are allocated before the read can fail.
    uint8_t length = readByte();
    std::string raw(length, '\0');
    readBytes(raw.data(), raw.size());
    return decodeLegacyText(raw);
}

void Archive::writeToStream(const void* data, size_t count)
{
    // After one failure nothing more is written, so that later data cannot follow a gap. Repeated
    // calls report EIO because errno may by then belong to something else.
    if (m_writeFailed || std::fwrite(data, 1, count, m_file) != count) {
        const int error = m_writeFailed ? EIO : (errno ? errno : EIO);
        m_writeFailed = true;
        throw ArchiveException(
            ArchiveException::Cause::WriteError, std::string("write failed: ") + std::strerror(error));
    }
}

void Archive::flushBuffer()
{
    // The length is cleared before writing, so a buffer that failed is not written a second time.
    const size_t length = std::exchange(m_bufferLength, 0);
    if (length > 0)
        writeToStream(m_buffer.get(), length);
}

void Archive::writeBytes(const void* data, size_t count)
{
    requireStoring("write");
    if (count == 0)
        return;
    auto p = static_cast<const uint8_t*>(data);
    if (m_toMemory) {
        m_memoryOut.insert(m_memoryOut.end(), p, p + count);
        return;
    }
    // Without this, small writes after a failure would seem to succeed until the buffer was full.
    if (m_writeFailed)
        writeToStream(p, count); // throws
    // With a capacity of 100 and 90 bytes waiting, 20 more flush the 90 and are then buffered; 150
    // more flush the 90 and go straight to the stream. Flushing first keeps the bytes in order.
    if (count > m_bufferCapacity - m_bufferLength) {
        flushBuffer();
        if (count >= m_bufferCapacity) {
            writeToStream(p, count);
            return;
        }
    }
    std::memcpy(m_buffer.get() + m_bufferLength, p, count);
    m_bufferLength += count;
}

void Archive::writeInt32(int32_t v)
{
    writeBytes(&v, sizeof v);
}
void Archive::writeUInt32(uint32_t v)
{
    writeBytes(&v, sizeof v);
}
void Archive::writeInt16(int16_t v)
{
    writeBytes(&v, sizeof v);
}
void Archive::writeUInt16(uint16_t v)
{
    writeBytes(&v, sizeof v);
}
void Archive::writeByte(uint8_t v)
{
    writeBytes(&v, sizeof v);
}
void Archive::writeDouble(double v)
{
    writeBytes(&v, sizeof v);
}

void Archive::writeRect(const Rect& r)
{
    writeInt32(r.left);
    writeInt32(r.top);
    writeInt32(r.right);
    writeInt32(r.bottom);
}

void Archive::writeString(std::string_view s)
{
    size_t n = s.size();
    // 254 bytes still fit the short form, while 255 becomes FF FF 00. From 65534 (0xFFFE) on the
    // 32-bit form is needed, because readString() takes that 16-bit value for the wide marker.
    if (n < 0xFF) {
        writeByte(uint8_t(n));
    } else if (n < 0xFFFE) {
        writeByte(0xFF);
        writeUInt16(uint16_t(n));
    } else {
        // readString() refuses this length too; throwing before the first prefix byte leaves no
        // half-written string.
        if (n >= 0xFFFFFFFFu)
            throw ArchiveException(ArchiveException::Cause::BadData, "string too long for the archive");
        writeByte(0xFF);
        writeUInt16(0xFFFF);
        writeUInt32(uint32_t(n));
    }
    writeBytes(s.data(), n);
}

void Archive::writeShortText(std::string_view s)
{
    // Longer text is cut without notice. If a three-byte character starts at byte 254, byte 255 is
    // a continuation byte, so the cut moves back to 254 and drops the whole character. Uncut text
    // has n equal to its size, and s[n] is not read.
    size_t n = std::min<size_t>(s.size(), 255);
    // Never cut inside a UTF-8 sequence.
    while (n > 0 && n < s.size() && (uint8_t(s[n]) & 0xC0) == 0x80)
        --n;
    writeByte(uint8_t(n));
    writeBytes(s.data(), n);
}

} // namespace kv
