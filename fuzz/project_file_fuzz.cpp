// Project files: the whole load, the thumbnail reader, and saving what was
// loaded, with the objects layer's objects. A loaded document must save a
// file that loads again whole.
#include "core/document/glimpser.h"
#include "core/util/msglog.h"
#include "objects/document_objects_impl.h"
#include "platform/app_services.h"
#include "platform/archive.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Counts the message boxes instead of printing each damaged-file message.
class QuietServices final : public kv::AppServices {
public:
    int boxes = 0;
    void TranslateString(std::string&) override { }
    int ShowMainMessageBox(const std::string&, unsigned, const std::string& = {}) override
    {
        return ++boxes, kv::IDOK;
    }
    std::filesystem::path GetProgramFolder() override { return kv::defaultProgramFolder(); }
    std::filesystem::path GetDataFolder() override { return kv::defaultDataFolder(); }
    std::filesystem::path GetSpecialFolder(int, bool) override { return {}; }
    std::filesystem::path GetTemporaryFolder() override { return kv::defaultTemporaryFolder(); }
};

QuietServices& quietServices()
{
    static QuietServices services;
    // The program's own objects read the objects and actions of the file.
    static bool installed = (kv::setAppServices(&services), kv::installProjectObjects(), true);
    (void)installed;
    return services;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietServices& services = quietServices();
    const std::span<const uint8_t> bytes(data, size);
    try {
        kv::glimpser doc;
        kv::Archive in = kv::Archive::forReading(bytes);
        if (doc.serialize(in)) {
            kv::Archive out = kv::Archive::forWriting();
            if (doc.serialize(out)) {
                const std::vector<uint8_t> saved = out.takeBytes();
                kv::glimpser again;
                kv::Archive reread = kv::Archive::forReading(saved);
                const int boxes = services.boxes;
                if (!again.serialize(reread) || reread.remaining() != 0 || services.boxes != boxes)
                    std::abort(); // our own file did not load whole
            }
        }
    } catch (const kv::ArchiveException&) {
        // A header that ends early or cannot be held.
    }
    try {
        kv::glimpser doc;
        kv::Archive in = kv::Archive::forReading(bytes);
        (void)doc.read_first_frame(in);
    } catch (const kv::ArchiveException&) {
    }
    kv::msglog_free();
    return 0;
}
