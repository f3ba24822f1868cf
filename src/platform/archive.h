// Archive: the byte-level reader and writer of the project file and of every
// record nested in it. One object serves both directions, so a record's
// serialize function can read or write with the same code through io().
//
// Encodings (all little-endian): int 4 bytes, short 2, byte 1, double 8 (IEEE
// 754); the archive string is a length prefix of 1, 3 or 7 bytes followed by
// the 8-bit characters (see writeString); the short text is one length byte
// followed by that many bytes.
//
// Reading is exact: tell() is the position of the next byte to be read and
// seek() moves there, whatever has been buffered. Every read that finds fewer
// bytes than it needs, and every failed read or write, throws
// ArchiveException; nothing is half-read silently.
//
// A file is read and written through the archive's own buffer (see
// kFileBufferSize), so the many small fields cost few system calls. Writes to
// a stream reach it in large pieces, on close() or when the buffer fills; the
// destructor hands what is still buffered to the stream too, so an error
// there shows in the stream's error state.
//
// An Archive is used by one thread at a time.
#pragma once

#include "platform/geom.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class ArchiveException : public std::runtime_error {
public:
    enum class Cause { EndOfFile, ReadError, WriteError, BadData };
    ArchiveException(Cause cause, const std::string& what)
        : std::runtime_error(what)
        , m_cause(cause)
    {
    }
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};

class Archive {
public:
    enum class Mode { Load, Store };

    // Bytes buffered between the archive and a file, in either direction.
    static constexpr size_t kFileBufferSize = size_t(1) << 20;

    // Reads the bytes, which the caller keeps alive while the archive is used.
    static Archive forReading(std::span<const uint8_t> bytes);
    // Opens the file for reading; throws ArchiveException(ReadError) when it cannot.
    static Archive forReading(const std::filesystem::path& path);
    // Collects what is written in memory; take it with takeBytes().
    static Archive forWriting();
    // Creates or truncates the file; throws ArchiveException(WriteError) when it cannot.
    // Saves that must not destroy the previous file write to an AtomicFile's
    // stream instead.
    static Archive forWriting(const std::filesystem::path& path);
    // Writes to a stream the caller owns and closes (for example an
    // AtomicFile's); close() then only flushes it.
    static Archive forWriting(std::FILE* stream);

    Archive(Archive&& other) noexcept;
    Archive& operator=(Archive&& other) noexcept;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive();

    bool isStoring() const { return m_mode == Mode::Store; }
    bool isLoading() const { return m_mode == Mode::Load; }

    // Position of the next byte read or written, from the start.
    uint64_t tell() const;
    // Reading only: moves to an absolute position within the data.
    void seek(uint64_t position);
    // Reading only: bytes left after the current position.
    uint64_t remaining() const;

    // Writing to a file: flushes and closes it, throwing when any write failed.
    // Called by the destructor too, which swallows the error.
    void close();
    // Writing in memory: the bytes written so far.
    const std::vector<uint8_t>& bytes() const { return m_memoryOut; }
    std::vector<uint8_t> takeBytes() { return std::move(m_memoryOut); }

    // Reading.
    int32_t readInt32();
    uint32_t readUInt32();
    int16_t readInt16();
    uint16_t readUInt16();
    uint8_t readByte();
    double readDouble();
    Rect readRect();
    // The archive string. A prefix 0xFF 0xFFFE marks 2-byte characters, which
    // are converted to UTF-8; 8-bit text that is not UTF-8 is read as Windows-1252.
    std::string readString();
    // One length byte, then the bytes, decoded like readString's 8-bit text.
    std::string readShortText();
    void readBytes(void* out, size_t count);
    // count bytes, refused (ArchiveException BadData) when fewer remain.
    std::vector<uint8_t> readBlock(uint64_t count);

    // Writing.
    void writeInt32(int32_t v);
    void writeUInt32(uint32_t v);
    void writeInt16(int16_t v);
    void writeUInt16(uint16_t v);
    void writeByte(uint8_t v);
    void writeDouble(double v);
    void writeRect(const Rect& r);
    // Length below 255: one byte; below 0xFFFE: 0xFF and 2 bytes; otherwise
    // 0xFF, 0xFFFF and 4 bytes. Then the bytes, no terminator.
    void writeString(std::string_view s);
    // One length byte (texts longer than 255 bytes are cut), then the bytes.
    void writeShortText(std::string_view s);
    void writeBytes(const void* data, size_t count);

    // Either direction, by mode.
    void io(int32_t& v) { isStoring() ? writeInt32(v) : void(v = readInt32()); }
    void io(uint32_t& v) { isStoring() ? writeUInt32(v) : void(v = readUInt32()); }
    void io(int16_t& v) { isStoring() ? writeInt16(v) : void(v = readInt16()); }
    void io(uint16_t& v) { isStoring() ? writeUInt16(v) : void(v = readUInt16()); }
    void io(uint8_t& v) { isStoring() ? writeByte(v) : void(v = readByte()); }
    void io(double& v) { isStoring() ? writeDouble(v) : void(v = readDouble()); }
    void io(Rect& r) { isStoring() ? writeRect(r) : void(r = readRect()); }
    void io(std::string& s) { isStoring() ? writeString(s) : void(s = readString()); }

private:
    Archive(Mode mode);
    void requireLoading(const char* op) const;
    void requireStoring(const char* op) const;
    void closeFile() noexcept;
    void takeFrom(Archive& other) noexcept;
    // Reading a file: the next bytes into the empty buffer; throws at the end
    // of the file or on a read error.
    void fillBuffer();
    // Reading a file: count bytes straight from the file into out.
    void readFromFile(uint8_t* out, size_t count);
    // Writing a file: hands the buffered bytes to the stream; throws on failure.
    void flushBuffer();
    void writeToStream(const void* data, size_t count);

    Mode m_mode;
    // Reading from memory.
    std::span<const uint8_t> m_memoryIn;
    uint64_t m_pos = 0;
    // Reading a file (m_fd, owned) or writing one (m_file).
    int m_fd = -1;
    std::FILE* m_file = nullptr;
    bool m_ownsFile = true;
    uint64_t m_fileSize = 0;
    bool m_writeFailed = false;
    // The file buffer. Reading: m_buffer[0, m_bufferLength) holds the file's
    // bytes from offset m_bufferStart, the next one at m_bufferPos. Writing:
    // m_buffer[0, m_bufferLength) is not yet handed to the stream.
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_bufferCapacity = 0;
    size_t m_bufferLength = 0;
    size_t m_bufferPos = 0;
    uint64_t m_bufferStart = 0;
    // Writing in memory.
    std::vector<uint8_t> m_memoryOut;
    bool m_toMemory = false;
};

} // namespace kv
