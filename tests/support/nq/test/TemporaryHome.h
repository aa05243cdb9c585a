#pragma once

#include <filesystem>
#include <string>

namespace nq::test
{
/** Points HOME and the XDG folders at a fresh temporary folder for the whole
    test program, so no test reads or writes the real user's settings. The
    folder is removed when the program exits. */
std::filesystem::path useTemporaryHome();

/** Removes what a program named `applicationName` keeps in the temporary home's configuration
    folder (its settings), so that a test run again, or after another one of the same test
    program, starts as a program on a fresh account would. Does nothing outside a temporary home. */
void forgetApplicationData (const std::string& applicationName);
} // namespace nq::test
