// Measures the level of every key's board (modal) path and zone path on the engine's own render and writes
// the equalisation rows of the board files (piano/tools/nq/piano/tools/BoardLevels.inc), so every key reaches the same
// peak at velocity 0.8 (only ever attenuating: a key whose board path is weak, as in the treble above the
// crossover, is carried by its zone path instead). The rows in effect are divided out first, so running it again gives
// the same rows within a few tenths of a dB.
// Run on purpose, then run sostavo_board_generator; both outputs are committed.
//
// No measurement of a real instrument is involved: this only levels our own model's keys.
#include "nq/piano/board/BoardFile.h"
#include "nq/piano/engine/PianoEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
constexpr double rate = 48000.0;
constexpr float velocity = 0.8f;
constexpr double targetPeak = 0.1; // -20 dB full scale per path for one key

std::string row (const double (&values)[88])
{
    std::ostringstream out;
    out << "    { ";
    for (int k = 0; k < 88; ++k)
    {
        char buffer[16];
        std::snprintf (buffer, sizeof (buffer), "%.1f", values[k]);
        // sixteen keys a line, so that the written file keeps to the tree's line length
        out << (k == 0 ? "" : k % 16 == 0 ? ",\n      " : ", ") << buffer;
    }
    out << " }";
    return out.str();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <BoardLevels.inc to write>\n", argv[0]);
        return 2;
    }
    double modal[3][88] {}, zone[3][88] {};
    for (int m = 0; m < 3; ++m)
    {
        const auto model = static_cast<nq::piano::ModelKind> (m);
        const auto& board = nq::piano::boardData (model);
        for (int k = 0; k < 88; ++k)
        {
            auto engine = std::make_unique<nq::piano::PianoEngine>();
            engine->prepare (rate);
            engine->setModel (model);
            engine->setOutputGain (1.0f);
            engine->noteOn (k + 21, velocity);
            const float zoneGain = engine->zoneDirectGain();
            float boardPeak = 0.0f, zonePeak = 0.0f;
            for (int section = 0; section < (int)(rate / 256); ++section)
            {
                const auto s = engine->renderSection (256);
                for (std::size_t i = 0; i < 256; ++i)
                {
                    boardPeak = std::max ({ boardPeak, std::abs (s.boardLeft[i]), std::abs (s.boardRight[i]) });
                    zonePeak = std::max (zonePeak, std::abs (zoneGain * (s.zones[0][i] + s.zones[1][i] + s.zones[2][i] +
                                                                         s.zones[3][i])));
                }
            }
            const double neutralBoard = boardPeak / board.keyModalLevel (k + 21);
            const double neutralZone = zonePeak / board.keyZoneLevel (k + 21);
            modal[m][k] =
                neutralBoard > 0.0 ? std::clamp (20.0 * std::log10 (targetPeak / neutralBoard), -60.0, 0.0) : 0.0;
            zone[m][k] =
                neutralZone > 0.0 ? std::clamp (20.0 * std::log10 (targetPeak / neutralZone), -60.0, 0.0) : 0.0;
        }
    }
    std::ofstream out (argv[1], std::ios::trunc);
    out << "// Written by sostavo_level_probe: the per-note equalisation of the board (modal) and zone paths in dB,\n"
           "// measured on the engine's own render (see piano/tools/LevelProbe.cpp). Regenerated only on purpose.\n"
           "constexpr double measuredModalDb[3][88] {\n"
        << row (modal[0]) << ",\n"
        << row (modal[1]) << ",\n"
        << row (modal[2]) << "\n};\n"
        << "constexpr double measuredZoneDb[3][88] {\n"
        << row (zone[0]) << ",\n"
        << row (zone[1]) << ",\n"
        << row (zone[2]) << "\n};\n";
    std::printf ("wrote %s\n", argv[1]);
    return out ? 0 : 1;
}
