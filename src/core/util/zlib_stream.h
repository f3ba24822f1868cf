// ZlibStream: the one owner of a zlib stream, set up for compressing
// (deflateInit) or decompressing (inflateInit) and ended (deflateEnd or
// inflateEnd) when the owner goes, on every path.
//
// zlib's state points back at the z_stream it was set up in, so an owner can
// be neither copied nor moved: keep it where it was made (a local, a member,
// or behind a unique_ptr). Header-only, so that the tests' own readers can use
// it without linking the core. One thread uses a stream at a time.
#pragma once

#include <zlib.h>

namespace kv {

class ZlibStream {
public:
    enum class Mode { Deflate, Inflate };

    // Sets the stream up; ok() is false when zlib could not (short memory, a
    // bad level). `level` is used for deflating only.
    explicit ZlibStream(Mode mode, int level = Z_DEFAULT_COMPRESSION)
        : m_mode(mode)
    {
        m_ok = (mode == Mode::Deflate ? deflateInit(&m_stream, level) : inflateInit(&m_stream)) == Z_OK;
    }
    ~ZlibStream()
    {
        if (!m_ok)
            return;
        if (m_mode == Mode::Deflate)
            deflateEnd(&m_stream);
        else
            inflateEnd(&m_stream);
    }
    ZlibStream(const ZlibStream&) = delete;
    ZlibStream& operator=(const ZlibStream&) = delete;

    bool ok() const { return m_ok; }
    z_stream& get() { return m_stream; }
    z_stream* operator->() { return &m_stream; }

private:
    z_stream m_stream {};
    Mode m_mode;
    bool m_ok = false;
};

} // namespace kv
