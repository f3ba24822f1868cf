/*
 * Walks a buffer in which tok_open sets the read position and each tok_read_until copies one piece
 * over the previous one, so a token must be used or copied before the next read.
 */
#include "core/util/tokenizer.h"

#include "core/util/msglog.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kv {

Tokenizer::Tokenizer(const void* buffer, size_t length)
    : m_pos(static_cast<const uint8_t*>(buffer))
    , m_end(static_cast<const uint8_t*>(buffer) + (buffer ? length : 0))
{
}

std::unique_ptr<Tokenizer> tok_open(const void* buffer, size_t length)
{
    return std::unique_ptr<Tokenizer>(new (std::nothrow) Tokenizer(buffer, length));
}

Tokenizer* tok_read_until(Tokenizer* t, uint8_t delimiter)
{
    if (!t || !t->m_pos || t->m_pos >= t->m_end)
        return nullptr;
    const size_t left = size_t(t->m_end - t->m_pos);
    const void* found = std::memchr(t->m_pos, delimiter, left);
    const size_t pieceLength = found ? size_t(static_cast<const uint8_t*>(found) - t->m_pos) : left;
    t->m_tokenLength = std::min(pieceLength, Tokenizer::kTokenSize - 1);
    t->m_cut = t->m_tokenLength < pieceLength;
    std::memcpy(t->m_token, t->m_pos, t->m_tokenLength);
    t->m_token[t->m_tokenLength] = '\0';
    // A cut piece still advances by its full length, so its tail is not returned as the next
    // piece. Without a delimiter there is no extra byte to step over.
    t->m_pos += found ? pieceLength + 1 : pieceLength;
    ++t->m_line;
    if (t->m_cut)
        msglog_add("Tokenizer::tok_read_until ERROR[1]");
    return t;
}

} // namespace kv
