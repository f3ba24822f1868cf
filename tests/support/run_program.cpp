/*
 * Reduces a runProcess result to one exit code, -1 after a time-out too, and one text.
 */
#include "support/run_program.h"

#include "support/run_process.h"

namespace kvtest {

ProgramResult runProgram(const std::vector<std::string>& args)
{
    ProcessResult r = runProcess(args);
    ProgramResult result;
    result.exitCode = r.started && !r.timedOut ? r.exitCode : -1;
    result.output = r.out + r.err;
    return result;
}

} // namespace kvtest
