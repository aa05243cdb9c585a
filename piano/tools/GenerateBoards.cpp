// Writes Sostavo's three board files into the folder given on the command line. Run on purpose, when the
// board models change; the output is committed as piano/boards and embedded in the plug-in.
#include "nq/piano/tools/BoardGenerator.h"

#include <cstdio>
#include <fstream>
#include <string>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    for (int m = 0; m < 3; ++m)
    {
        const auto model = static_cast<nq::piano::ModelKind> (m);
        const std::string path = std::string (argv[1]) + "/" + nq::piano::boardFileName (model);
        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        out << nq::piano::generateBoardJson (model);
        if (!out)
        {
            std::fprintf (stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf ("wrote %s\n", path.c_str());
    }
    return 0;
}
