// Replays fuzz inputs without libFuzzer: every file named on the command line,
// or found below a folder named there, is passed once to LLVMFuzzerTestOneInput.
// The sanitizers of the test build catch what goes wrong.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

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
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) {
                    runFile(entry.path());
                    ++count;
                }
        } else if (std::filesystem::exists(arg)) {
            runFile(arg);
            ++count;
        } else {
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            return 1;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return 0;
}
