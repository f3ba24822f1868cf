// Tables of delimited strings (the translation file) cut from untrusted
// bytes. The first byte chooses the delimiter.
#include "core/util/tokenizer.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t delimiter = data[0];
    auto tok = kv::tok_open(data + 1, size - 1);
    while (kv::tok_read_until(tok.get(), delimiter)) {
        std::string_view token = tok->tokenView();
        if (token.size() >= kv::Tokenizer::kTokenSize || tok->token()[token.size()] != '\0')
            std::abort();
    }
    return 0;
}
