/*
 * Gets a picture's raw pixels by running a command and capturing its output as bytes.
 */
#include "magick.h"

#include "support/run_process.h"

namespace kvtest {

bool haveConvert()
{
    return onPath("convert");
}

std::optional<std::vector<uint8_t>> programOutput(const std::vector<std::string>& args)
{
    const ProcessResult result = runProcess(args);
    if (!result.ok())
        return std::nullopt;
    return std::vector<uint8_t>(result.out.begin(), result.out.end());
}

std::optional<std::vector<uint8_t>> magickPixels(const std::string& file, bool alpha)
{
    // The raw output has no header: 2 × 2 pixels give 12 bytes, or 16 with alpha.
    return programOutput({ "convert", file, "-depth", "8", alpha ? "rgba:-" : "rgb:-" });
}

} // namespace kvtest
