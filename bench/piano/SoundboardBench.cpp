#include "nq/piano/board/BoardFile.h"
#include "nq/piano/body/Soundboard.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace nq::piano;

namespace
{
/** One section of the concert grand's board in both banks, as the engine runs them with every port pushed
    by smooth forces and listening: args are smooth stepping (0 sample by sample, 1 by windows) and the
    section length. */
void soundboardSection (benchmark::State& state)
{
    const auto smooth = state.range (0) != 0;
    const auto n = (std::size_t)state.range (1);
    std::array<BoardData, 3> boards { boardData (ModelKind::ConcertGrand), boardData (ModelKind::ConcertGrand),
                                      boardData (ModelKind::ConcertGrand) };
    auto board = std::make_unique<Soundboard>();
    board->prepare (48000.0, boards);
    board->select (ModelKind::ConcertGrand);
    board->setPerspective (0.35f, 0.5f);
    board->setSmoothForces (smooth);
    // Sixteen sections of forces made before, played round.
    std::vector<Soundboard::PortBuffers> forces (16);
    for (std::size_t b = 0; b < forces.size(); ++b)
        for (std::size_t p = 0; p < Soundboard::portCount; ++p)
            for (std::size_t j = 0; j < n; ++j)
            {
                const double t = (double)(b * n + j) / 48000.0;
                forces[b][p][j] = (float)(std::sin (2.0 * 3.14159 * (110.0 + 37.0 * (double)p) * t) +
                                          0.3 * std::sin (2.0 * 3.14159 * (640.0 + 11.0 * (double)p) * t));
            }
    auto motion = std::make_unique<Soundboard::PortBuffers>();
    Soundboard::Listening listening;
    listening.fill (true);
    std::vector<float> left (n), right (n);
    std::size_t at = 0;
    for (auto _ : state)
    {
        const auto& section = forces[at++ % forces.size()];
        board->process (Soundboard::Bank::keys, section, n, left, right, motion.get(), listening, nullptr);
        board->process (Soundboard::Bank::sympathetic, section, n, left, right, nullptr, Soundboard::Listening {},
                        nullptr);
        benchmark::DoNotOptimize (left.data());
    }
    state.SetItemsProcessed ((std::int64_t) (state.iterations() * n));
}
} // namespace

BENCHMARK (soundboardSection)
    ->ArgNames ({ "smooth", "n" })
    ->ArgsProduct ({ { 0, 1 }, { 256 } })
    ->Unit (benchmark::kMicrosecond);
