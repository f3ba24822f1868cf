// The translation file "language.res" read from untrusted bytes: every pair
// read fits the file's limits and comes back unchanged when written and read
// again.
#include "platform/text_codec.h"
#include "shell/translation/translation_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kv::ParsedTranslations parsed = kv::ParseTranslationFile({ data, size });
    for (const kv::TranslationPair& p : parsed.pairs) {
        if (p.source.empty() || p.source.size() > kv::kMaxTranslationTextBytes
            || p.translation.size() > kv::kMaxTranslationTextBytes || !kv::isValidUtf8(p.source)
            || !kv::isValidUtf8(p.translation))
            std::abort();
    }
    const std::vector<uint8_t> written = kv::WriteTranslationFile(parsed.pairs);
    const kv::ParsedTranslations again = kv::ParseTranslationFile(written);
    if (again.skipped != 0 || again.pairs.size() != parsed.pairs.size())
        std::abort();
    for (size_t i = 0; i < again.pairs.size(); ++i) {
        if (again.pairs[i].source != parsed.pairs[i].source
            || again.pairs[i].translation != parsed.pairs[i].translation)
            std::abort();
    }
    return 0;
}
