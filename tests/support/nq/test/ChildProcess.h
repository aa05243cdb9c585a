#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

namespace nq::test
{
/** Starts the program args[0] (looked up on PATH) with these arguments as a child that ends
    with the test program, however that ends. Its standard error goes to `errorFile` (appended;
    empty: /dev/null), and its standard output to /dev/null when `quietOutput`; `closeInChild`
    (if not -1) is a descriptor the child closes; `keepInChild` (if not -1) one it keeps open
    through exec though it was opened close-on-exec. Returns the child's id, or -1. */
pid_t startChildProcess (const std::vector<std::string>& args, bool quietOutput, int closeInChild = -1,
                         const std::string& errorFile = {}, int keepInChild = -1);
} // namespace nq::test
