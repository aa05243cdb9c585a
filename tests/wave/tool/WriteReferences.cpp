// Rewrites the stored reference renders. Run it only on purpose, after a change that is meant to alter the sound:
//     nq_wave_write_references <folder>
#include "ReferenceRenders.h"

#include <cstdio>
#include <fstream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <reference folder>\n", argv[0]);
        return 2;
    }
    for (const auto& r : nq::test::wave::references())
    {
        const auto samples = nq::test::wave::render (r);
        const std::string path = std::string (argv[1]) + "/" + r.file;
        std::ofstream file (path, std::ios::binary | std::ios::trunc);
        file.write (reinterpret_cast<const char*> (samples.data()),
                    static_cast<std::streamsize> (samples.size() * sizeof (float)));
        if (!file)
        {
            std::fprintf (stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf ("wrote %s (%zu samples)\n", path.c_str(), samples.size());
    }
    return 0;
}
