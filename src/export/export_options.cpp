#include "export/export_options.h"

#include "core/document/glimpser.h"
#include "export/export_job.h"
#include "platform/profile.h"

namespace kv {

ExportSwfOptions ExportSwfOptions::Load(const Profile& p)
{
    ExportSwfOptions o;
    o.quality = p.GetProfileInt("config", "swf_quality", 1) != 0 ? 1 : 0;
    o.palette = p.GetProfileInt("config", "swf_pal", 0);
    if (o.palette < 0 || o.palette > 7)
        o.palette = 0;
    o.smooth = p.GetProfileInt("config", "swf_smooth", 1) != 0 ? 1 : 0;
    const int compressor = p.GetProfileInt("config", "swf_ver", 0);
    o.compressor = compressor == 1 ? 1 : 0;
    o.compress = p.GetProfileInt("config", "swf_zip", 0) != 0 ? 1 : 0;
    o.playbarTop = p.GetProfileInt("config", "swf_top", 0) == 1 ? 1 : 0;
    o.autoStop = p.GetProfileInt("config", "swf_auto", 0) != 0 ? 1 : 0;
    return o;
}

void ExportSwfOptions::Save(Profile& p) const
{
    p.WriteProfileInt("config", "swf_quality", quality);
    p.WriteProfileInt("config", "swf_pal", palette);
    p.WriteProfileInt("config", "swf_smooth", smooth);
    p.WriteProfileInt("config", "swf_ver", compressor);
    p.WriteProfileInt("config", "swf_zip", compress);
    p.WriteProfileInt("config", "swf_top", playbarTop == 1 ? 1 : 0);
    p.WriteProfileInt("config", "swf_auto", autoStop);
}

std::filesystem::path DefaultSwfPath(const glimpser& project)
{
    return std::filesystem::path(project.folder) / (project.name + ".swf");
}

void ApplyExportOptions(const ExportSwfOptions& o, WorkerJob& job)
{
    job.quality = o.quality;
    job.video = o.compressor == 1 ? 1 : 0;
    job.compress = o.compress;
    job.auto_stop = o.autoStop;
}

} // namespace kv
