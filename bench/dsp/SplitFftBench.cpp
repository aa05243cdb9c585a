#include "nq/dsp/convolution/SplitFft.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
/** One forward transform into bit-reversed order and one inverse back, as a convolution block runs them, at
    the sizes the room and the partitioned convolutions use (twice their partitions). */
void splitFftPair (benchmark::State& state)
{
    const auto n = static_cast<std::size_t> (state.range (0));
    const nq::dsp::convolution::SplitFft fft (n);
    std::vector<float> re (n), im (n);
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    for (std::size_t i = 0; i < n; ++i)
        re[i] = uniform (random), im[i] = uniform (random);
    for (auto _ : state)
    {
        fft.forwardToReversed (re.data(), im.data());
        fft.inverseFromReversed (re.data(), im.data());
        benchmark::DoNotOptimize (re.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK (splitFftPair)->RangeMultiplier (2)->Range (128, 16384);
} // namespace
