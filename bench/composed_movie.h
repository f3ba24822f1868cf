// The movie of the AVI and GIF export benchmarks: a 1920 x 1080 project of
// busy recorded frames in the current palette's colours, and the frames the
// exports compose from it (10 per second) in a raw file of blue, green, red
// rows for ffmpeg, so that both sides encode the same pictures. The AVI's
// frames cover the movie up to its end; a GIF also shows the picture at the
// end (the last recorded frame is at the end time), so withFinalPicture adds
// it as one more frame.
#pragma once

#include "core/document/glimpser.h"
#include "export/avi/avi_frame_plan.h"
#include "export/avi/movie_frame_composer.h"
#include "export/export_test_project.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kvbench {

class ComposedMovie {
public:
    static constexpr int kWidth = 1920, kHeight = 1080, kRecordedFrames = 20;

    explicit ComposedMovie(bool withFinalPicture = false)
        : project(kWidth, kHeight, kvtest::paletteColours())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        project.doc->folder = folder.string();
        project.addRandomFrames(kRecordedFrames, 11);
        raw = folder / "frames.bgr";
        std::ofstream out(raw, std::ios::binary);
        std::vector<uint32_t> times;
        for (const auto& f : project.doc->frames)
            times.push_back(f->time);
        kv::MovieFrameComposer composer(*project.doc, false);
        size_t painted = 0;
        auto write = [&](uint32_t time) {
            const kv::Dib& frame = composer.Compose(time);
            for (int y = 0; y < kHeight; ++y)
                out.write(reinterpret_cast<const char*>(frame.scanLine(y)), kWidth * 3);
            ++frameCount;
        };
        for (const kv::AviFrameStep& step :
            kv::AviFrameLoop(times, project.doc->start_time, project.doc->end_time)) {
            while (painted < step.framesPainted)
                composer.PaintRecordedFrame(*project.doc->frames[painted++]);
            write(step.time);
        }
        if (withFinalPicture) {
            while (painted < project.doc->frames.size())
                composer.PaintRecordedFrame(*project.doc->frames[painted++]);
            write(project.doc->end_time);
        }
        if (!out)
            std::abort();
    }
    ~ComposedMovie() { std::filesystem::remove_all(folder); }

    // ffmpeg's arguments that read the raw frames.
    std::vector<std::string> ffmpegInput() const
    {
        return { "ffmpeg", "-v", "error", "-nostdin", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
            std::to_string(kWidth) + "x" + std::to_string(kHeight), "-r", "10", "-i", raw.string() };
    }

    kvtest::ScopedTestObjects objects;
    kvtest::SyntheticProject project;
    std::filesystem::path folder;
    std::filesystem::path raw;
    int frameCount = 0;
};

} // namespace kvbench
