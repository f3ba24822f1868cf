#include "core/util/file_reader.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace kv {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::unique_ptr<PkFile> pk_fopen(const std::filesystem::path& path, int /*matchMode*/)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return nullptr;
    // Size from the open file itself, so that it cannot change between the
    // check and the read; folders and devices have no size to read.
    struct stat st { };
    if (::fstat(::fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    if (uint64_t(st.st_size) > UINT32_MAX)
        return nullptr;
    try {
        auto handle = std::make_unique<PkFile>();
        handle->bytes.resize(size_t(st.st_size));
        if (!handle->bytes.empty()
            && std::fread(handle->bytes.data(), 1, handle->bytes.size(), file.get()) != handle->bytes.size())
            return nullptr;
        return handle;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void pk_fclose(std::unique_ptr<PkFile> handle)
{
    handle.reset();
}

size_t text_line_length(const char* text, size_t length)
{
    const void* cr = length ? std::memchr(text, '\r', length) : nullptr;
    size_t i = cr ? size_t(static_cast<const char*>(cr) - text) : length;
    if (i + 1 < length && text[i + 1] == '\n')
        return i + 2;
    return i + 1;
}

} // namespace kv
