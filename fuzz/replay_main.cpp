// Replays fuzz inputs without libFuzzer: every file named on the command line,
// or found below a folder named there, is passed once to LLVMFuzzerTestOneInput.
// With --shard=K/N only every Nth of those files (in name order) is replayed,
// starting with the Kth (0-based), so that a slow corpus can be replayed by N
// processes side by side.
// The sanitizers of the test build catch what goes wrong, and a single
// allocation larger than any reader needs (a size believed from the input)
// ends the replay as a failure.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_REPLAY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KV_REPLAY_ASAN 1
#endif
#ifdef KV_REPLAY_ASAN
#include <sanitizer/common_interface_defs.h>
// From the sanitizers' allocator interface, whose header GCC does not ship.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

#ifdef KV_REPLAY_ASAN
// The largest picture (128 Mpixel of 4 bytes) and libjpeg's working memory
// stay below this.
constexpr size_t kMaxAllocation = size_t(1) << 30;

void refuseHugeAllocation(const volatile void*, size_t size)
{
    if (size <= kMaxAllocation)
        return;
    std::fprintf(stderr, "allocation of %zu bytes, more than any reader needs\n", size);
    __sanitizer_print_stack_trace();
    std::abort();
}

void ignoreFree(const volatile void*) { }
#endif

void runFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every prefix of a small input, then the whole input, each in a block of
    // its own exact size so that the sanitizers catch a read past its end.
    auto run = [&](size_t n) {
        std::unique_ptr<uint8_t[]> copy(new uint8_t[n]);
        std::copy_n(bytes.data(), n, copy.get());
        LLVMFuzzerTestOneInput(copy.get(), n);
    };
    if (bytes.size() <= 4096)
        for (size_t n = 0; n < bytes.size(); ++n)
            run(n);
    run(bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
#ifdef KV_REPLAY_ASAN
    // Both hooks must be given, or none is installed.
    __sanitizer_install_malloc_and_free_hooks(refuseHugeAllocation, ignoreFree);
#endif
    size_t shard = 0;
    size_t shards = 1;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string text(argv[i]);
        if (text.rfind("--shard=", 0) == 0) {
            if (std::sscanf(text.c_str(), "--shard=%zu/%zu", &shard, &shards) != 2 || shards == 0
                || shard >= shards) {
                std::fprintf(stderr, "bad shard: %s (K/N with K < N)\n", text.c_str());
                return 1;
            }
            continue;
        }
        std::filesystem::path arg(text);
        if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> found;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file())
                    found.push_back(entry.path());
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else if (std::filesystem::exists(arg)) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            return 1;
        }
    }
    size_t count = 0;
    for (size_t i = shard; i < inputs.size(); i += shards) {
        runFile(inputs[i]);
        ++count;
    }
    std::printf("replayed %zu of %zu inputs\n", count, inputs.size());
    return 0;
}
