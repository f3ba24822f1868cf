// Runs of the whole export for the tests that check what it writes in the
// browser player.
#pragma once

#include "export/export_job.h"
#include "export_test_project.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace kvtest {

// Exports the project through the whole export (copy, stop flags, image
// pass, movie) with the options of a default job, and gives the blocks the
// image pass made JPEG (frame × 8 + block).
inline kv::ExportResult exportProject(SyntheticProject& p, const std::filesystem::path& out, int quality = 1,
    bool compress = false, int32_t depthLimit = 65000, std::set<int>* jpegBlocks = nullptr)
{
    kv::WorkerJob job;
    job.project = p.doc.get();
    job.options.outputPath = out;
    job.options.highQuality = quality == 1;
    job.options.palette = kv::builtin_palette_windows();
    job.options.compress = compress;
    job.depthLimit = depthLimit;
    const kv::ExportResult r = kv::ExportSwf(job);
    if (jpegBlocks && job.project_copy) {
        const auto& frames = job.project_copy->frames;
        for (size_t f = 0; f < frames.size(); ++f)
            for (int b = 0; b < frames[f]->count; ++b)
                if (frames[f]->kinds[size_t(b)] == kv::BLOCK_JPEG)
                    jpegBlocks->insert(int(f * 8 + b));
    }
    return r;
}

// Where a browser check keeps its screenshots: $KV_EXPORT_SHOTS/name when
// that is set, else empty (a folder beside the movie, removed with it).
inline std::filesystem::path keptShots(const std::string& name)
{
    const char* keep = std::getenv("KV_EXPORT_SHOTS");
    return keep ? std::filesystem::path(keep) / name : std::filesystem::path();
}

} // namespace kvtest
