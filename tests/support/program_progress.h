// Waiting on a program that is working towards something (a window, its
// closing): the time allowed counts only while the program uses no
// processor time. A busy machine that runs the program slowly thus still
// gets there; a program that has stopped working fails in the time given.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace kvtest {

// The processor time a process has used so far, in clock ticks; -1 when it
// is gone.
inline long long processorTicksOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (pid <= 0 || !std::getline(in, stat))
        return -1;
    // The name in parentheses may hold spaces: the fields follow its last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // state is field 3 of the file; utime and stime are fields 14 and 15.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14)
            utime = std::stoll(field);
        else if (n == 15)
            stime = std::stoll(field);
    }
    return utime + stime;
}

class ProgramProgress {
public:
    using clock = std::chrono::steady_clock;

    // stall: how long the program may use no processor time; cap: the whole
    // wait at most, whatever the program does.
    ProgramProgress(pid_t pid, std::chrono::milliseconds stall, std::chrono::milliseconds cap)
        : m_pid(pid)
        , m_stall(stall)
        , m_ticks(processorTicksOf(pid))
        , m_lastProgress(clock::now())
        , m_end(m_lastProgress + cap)
    {
    }

    // Whether the wait is over: the program stalled for the time given, is
    // gone, or the cap is reached.
    bool expired()
    {
        const auto now = clock::now();
        const long long ticks = processorTicksOf(m_pid);
        if (ticks > m_ticks) {
            m_ticks = ticks;
            m_lastProgress = now;
        }
        return now > m_end || now - m_lastProgress > m_stall;
    }

private:
    pid_t m_pid;
    std::chrono::milliseconds m_stall;
    long long m_ticks;
    clock::time_point m_lastProgress;
    clock::time_point m_end;
};

} // namespace kvtest
