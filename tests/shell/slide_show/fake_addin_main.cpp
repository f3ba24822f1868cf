// Plays the presentation add-in's side of the slide-show handshake for the
// tests: waits until the program says it is ready (`ppt_run` = 1), then,
// after a delay, stores the show window's rectangle and `ppt_record` = 1.
// Arguments: the profile's INI file, the delay in ms, left, top, width, height.
#include "platform/profile.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 7)
        return 2;
    kv::Profile profile { std::filesystem::path(argv[1]) };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (profile.GetProfileInt("config", "ppt_run", 0) != 1) {
        if (std::chrono::steady_clock::now() > deadline)
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        profile.sync();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    profile.WriteProfileInt("config", "ppt_left", std::atoi(argv[3]));
    profile.WriteProfileInt("config", "ppt_top", std::atoi(argv[4]));
    profile.WriteProfileInt("config", "ppt_width", std::atoi(argv[5]));
    profile.WriteProfileInt("config", "ppt_height", std::atoi(argv[6]));
    profile.WriteProfileInt("config", "ppt_record", 1);
    return 0;
}
