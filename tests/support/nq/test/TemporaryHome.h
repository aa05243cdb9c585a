#pragma once

#include <filesystem>

namespace nq::test
{
/** Points HOME and the XDG folders at a fresh temporary folder for the whole
    test program, so no test reads or writes the real user's settings. The
    folder is removed when the program exits. */
std::filesystem::path useTemporaryHome();
} // namespace nq::test
