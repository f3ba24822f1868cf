/*
 * Turns one worker job into a finished SWF movie and decides how that movie ends and how its
 * frames are carried. ExportSwf clones the project, then checks the play bar, sets the stop flags,
 * re-encodes the images and hands the copy to one of two movie drivers. The video decision is made
 * once and used twice, because the image pass and the driver must agree on the form of the frames.
 * Cancels and failures come back as an ExportResult, exceptions derived from std::exception
 * included.
 */
#include "export/export_job.h"

#include "core/document/glimpser.h"
#include "core/util/swf_callback.h"
#include "export/export_images.h"
#include "export/playbar.h"
#include "export/screen_video_movie.h"
#include "objects/project_objects.h"
#include "platform/app_services.h"

#include <algorithm>
#include <new>

namespace kv {

// Duplicates are kept: buttons {500}, flags {200, 500} and end 900 give {200, 500, 500, 900}.
void ApplyExportStopFlags(glimpser& copy, bool autoStop, const std::vector<uint32_t>& playButtonTimes)
{
    const uint32_t end = copy.end_time;
    if (autoStop) {
        std::vector<uint32_t> times = playButtonTimes;
        times.insert(times.end(), copy.stop_flags.begin(), copy.stop_flags.end());
        std::stable_sort(times.begin(), times.end());
        times.push_back(end);
        copy.stop_flags = std::move(times);
        return;
    }
    // Both bounds are exclusive, so a flag exactly 100 ms from the end does not count. The 64-bit
    // arithmetic keeps the lower bound from wrapping in a short movie: with end 50 the window runs
    // from -50 to 150.
    const bool nearEnd = std::any_of(copy.stop_flags.begin(), copy.stop_flags.end(),
        [&](uint32_t t) { return int64_t(t) > int64_t(end) - 100 && int64_t(t) < int64_t(end) + 100; });
    ProjectObjects* objects = projectObjectsOf(copy);
    if (nearEnd || !objects)
        return;
    auto loop = std::make_unique<SAction>();
    loop->kind = ACTION_EVENTS;
    // The marker's time is signed, so a larger end time is clamped rather than turned negative.
    loop->time = int32_t(std::min<uint32_t>(end, INT32_MAX));
    auto gotoStart = std::make_unique<SEvent>();
    gotoStart->kind = EVENT_GOTOFRAME;
    gotoStart->value = 0;
    auto play = std::make_unique<SEvent>();
    play->kind = EVENT_PLAY;
    // The jump goes in ahead of the play event.
    loop->events.push_back(std::move(gotoStart));
    loop->events.push_back(std::move(play));
    objects->Markers().push_back(std::move(loop));
}

int ExportQualityCode(const ExportOptions& options)
{
    return options.highQuality ? EXPORT_QUALITY_HIGH : EXPORT_QUALITY_LOW;
}

bool ExportMakesScreenVideo(const ExportOptions& options, const glimpser& project)
{
    // Both sides are compared in whole tens of milliseconds, so 12349 ms counts as 1234. A movie
    // of exactly the limit does not qualify.
    return options.screenVideo && (project.end_time - project.start_time) / 10 < kScreenVideoMaxDuration / 10;
}

ExportResult ExportSwf(WorkerJob& job)
{
    try {
        if (!job.project)
            return { ExportStatus::Failed, "There is no project to export." };
        job.project_copy = job.project->clone();
        if (!job.project_copy)
            return { ExportStatus::Failed, "There is not enough memory to copy the project." };
        glimpser& copy = *job.project_copy;
        if (job.afterCopy)
            job.afterCopy();
        if (ProgressCancelled(job.progress))
            return { ExportStatus::Cancelled, {} };

        // A play bar that cannot be added fails the export before the long
        // image pass, not after it.
        std::vector<uint8_t> bar;
        if (FileResult r = LoadProjectPlaybar(copy, appServices().GetProgramFolder(), bar); !r)
            return { ExportStatus::Failed, r.error };

        // The dialog's choice of smoothing is the movie's, not the open project's.
        copy.smooth_mouse_track = job.options.smoothMouseTrack ? 1 : 0;
        ApplyExportStopFlags(copy, job.options.autoStop, job.play_button_times);
        const bool video = ExportMakesScreenVideo(job.options, copy);
        const int code = ExportQualityCode(job.options);
        // Blocks compressed by earlier exports are taken from the user's cache.
        BlockCache cache(BlockCache::DefaultFolder());
        int damagedFrames = 0;
        // The pass returns false only on a cancel; errors arrive as exceptions, including those
        // thrown on its worker threads.
        if (!PrepareExportImages(
                copy, code, job.options.palette, job.progress, video, 0, &cache, &damagedFrames))
            return { ExportStatus::Cancelled, {} };

        // A named local, so the text behind c_str() stays valid while the driver runs.
        const std::string building = Translated("Generating frame (%d/%d)");
        Report(job.progress, [&](swf_callback& p) { p.SetFormat(building.c_str()); });
        SwfBitmapsOptions driver;
        driver.damagedFrames = damagedFrames;
        driver.compress = job.options.compress;
        driver.depthLimit = job.depthLimit;
        driver.createdMp3 = &job.createdMp3;
        if (video)
            return ExportSwfVideo(job.options.outputPath, copy, job.progress, driver);
        return ExportSwfBitmaps(job.options.outputPath, copy, job.progress, driver);
    } catch (const std::bad_alloc&) {
        // Must precede the std::exception handler, which would otherwise catch bad_alloc too and
        // report its what() text.
        return { ExportStatus::Failed, Translated("Out of memory.") };
    } catch (const std::exception& e) {
        return { ExportStatus::Failed, e.what() };
    }
}

} // namespace kv
