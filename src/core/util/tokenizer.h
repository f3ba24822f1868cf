// Tokenizer: cuts a buffer into pieces that end at a delimiter byte; the
// translation tables are walked with it as NUL-separated strings.
//
// The buffer belongs to the caller and must outlive the tokenizer. A piece is
// copied into the 1024-byte token buffer: a piece longer than 1023 bytes is
// cut there (the rest of the piece is skipped, and the cut is logged). A
// tokenizer is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kv {

class Tokenizer {
public:
    static constexpr size_t kTokenSize = 1024;

    Tokenizer(const void* buffer, size_t length);

    // The current piece, NUL-terminated; empty before the first read.
    const char* token() const { return m_token; }
    std::string_view tokenView() const { return { m_token, m_tokenLength }; }
    // Whether the current piece was longer than the token buffer holds.
    bool tokenCut() const { return m_cut; }
    // The number of pieces read so far.
    int line() const { return m_line; }

private:
    friend Tokenizer* tok_read_until(Tokenizer* tokenizer, uint8_t delimiter);

    char m_token[kTokenSize] {};
    size_t m_tokenLength = 0;
    bool m_cut = false;
    int m_line = 0;
    const uint8_t* m_pos;
    const uint8_t* m_end;
};

// A tokenizer at the start of the buffer; null when memory runs out.
std::unique_ptr<Tokenizer> tok_open(const void* buffer, size_t length);

// Reads the next piece: the bytes from the read position up to (not
// including) the first delimiter byte or the end of the buffer; the read
// position moves past the delimiter. Returns the tokenizer, or null at the end
// of the buffer (and for a null tokenizer).
Tokenizer* tok_read_until(Tokenizer* tokenizer, uint8_t delimiter);

} // namespace kv
