#include "PianoTestSupport.h"
#include "nq/test/RenderDifference.h"

#include "nq/piano/engine/ChorusKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace nq::piano;

namespace
{
// Short seeded renders of the engine kept beside this file. A faster model may round differently, so each
// render must stay within -45 dB of its kept file (difference power over reference power), on every kernel
// path. They change only on purpose: run the test program with NQ_PIANO_WRITE_REFERENCES=1 to write them
// anew, and say so in the commit.
const std::filesystem::path folder = NQ_PIANO_REFERENCES;

/** A chord under the pedal, a re-strike and a release: the board, the zones and the direct sound, interleaved. */
std::vector<float> phrase (ModelKind model, KernelPath path)
{
    const auto previous = currentKernelPath();
    useKernelPath (path);
    auto engine = test::preparedEngine (48000.0, model);
    engine->setSustainPedal (1.0f);
    for (const int note : { 36, 55, 64, 72 })
        engine->noteOn (note, 0.75f);
    std::vector<float> out;
    const float z = engine->zoneDirectGain();
    for (int section = 0; section < 40; ++section)
    {
        if (section == 15)
            engine->noteOn (64, 0.4f);
        if (section == 25)
        {
            engine->setSustainPedal (0.0f);
            engine->noteOff (55, 0.6f);
        }
        const auto s = engine->renderSection (256);
        for (std::size_t i = 0; i < 256; ++i)
        {
            const float zones = z * (s.zones[0][i] + s.zones[1][i] + s.zones[2][i] + s.zones[3][i]);
            out.push_back (s.boardLeft[i] + zones + s.directLeft[i]);
            out.push_back (s.boardRight[i] + zones + s.directRight[i]);
        }
    }
    useKernelPath (previous);
    return out;
}

} // namespace

TEST (PianoReference, SeededRendersStayWithinTheKeptFiles)
{
    const char* names[] { "smallgrand.f32", "upright.f32", "concertgrand.f32" };
    const bool write = std::getenv ("NQ_PIANO_WRITE_REFERENCES") != nullptr;
    for (int m = 0; m < 3; ++m)
    {
        SCOPED_TRACE (names[m]);
        const auto file = folder / names[m];
        if (write)
        {
            const auto rendered = phrase (static_cast<ModelKind> (m), KernelPath::baseline);
            std::filesystem::create_directories (folder);
            std::ofstream (file, std::ios::binary)
                .write (reinterpret_cast<const char*> (rendered.data()),
                        (std::streamsize) (rendered.size() * sizeof (float)));
        }
        for (const auto path : { KernelPath::baseline, detectedKernelPath() })
        {
            const auto rendered = phrase (static_cast<ModelKind> (m), path);
            std::ifstream in (file, std::ios::binary);
            ASSERT_TRUE (in.good()) << file;
            std::vector<float> kept (rendered.size());
            in.read (reinterpret_cast<char*> (kept.data()), (std::streamsize) (kept.size() * sizeof (float)));
            ASSERT_EQ (in.gcount(), (std::streamsize) (kept.size() * sizeof (float)));
            ASSERT_TRUE (test::allFinite (rendered));
            ASSERT_GT (test::peakOf (rendered), 1e-3f);
            const double db = nq::test::renderDifferenceDb (rendered, kept);
            std::printf ("%s %s: %.1f dB\n", names[m], path == KernelPath::avx2 ? "avx2" : "baseline", db);
            EXPECT_LT (db, -45.0);
        }
    }
}
