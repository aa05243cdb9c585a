#pragma once

// What the DSP benchmarks share: noise input, per-block timing with the worst
// block, and adapters that turn a prepared processor into one block call.
#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>
#include "nq/dsp/generators/Lcg32.h"

namespace nq::bench
{
constexpr double sampleRate = 48000.0;
constexpr std::size_t maxBlock = 512;

/** Repeatable uniform noise of the given peak amplitude. */
inline std::vector<float> noise (std::size_t length, std::uint32_t seed, float amplitude)
{
    std::vector<float> out (length);
    std::uint32_t state = seed;
    for (auto& x : out)
    {
        state = nq::dsp::generators::Lcg32::advance (state);
        x = amplitude * (static_cast<float> (state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

using BlockFn = std::function<void (float*, float*, std::size_t)>;

/** A steady clock read through the vDSO: tens of nanoseconds, so that even a
    block of 64 samples is not dominated by reading the clock. */
inline double nowNanoseconds()
{
    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

/** Runs `process` on fresh noise blocks, timing each block on its own; the
    figure is the median block (robust against the blocks during which the
    scheduler ran another process on the core), with the worst block beside it. A tail case feeds one second
    of noise untimed and then times silence, so that the state decays toward
    denormals; flush-to-zero is on, as every caller of the library sets it. */
inline void measureBlocks (benchmark::State& state, std::size_t block, const BlockFn& process, float amplitude,
                           bool tail)
{
    const juce::ScopedNoDenormals noDenormals;
    auto sourceLeft = noise (48000, 1, amplitude), sourceRight = noise (48000, 2, amplitude);
    std::vector<float> left (block), right (block);
    if (tail)
    {
        for (std::size_t offset = 0; offset + block <= sourceLeft.size(); offset += block)
        {
            std::copy_n (sourceLeft.begin() + static_cast<long> (offset), block, left.begin());
            std::copy_n (sourceRight.begin() + static_cast<long> (offset), block, right.begin());
            process (left.data(), right.data(), block);
        }
        std::fill (sourceLeft.begin(), sourceLeft.end(), 0.0f);
        std::fill (sourceRight.begin(), sourceRight.end(), 0.0f);
    }
    std::vector<double> blockNs;
    blockNs.reserve (1 << 16);
    std::size_t offset = 0;
    for (auto _ : state)
    {
        if (offset + block > sourceLeft.size())
            offset = 0;
        std::copy_n (sourceLeft.begin() + static_cast<long> (offset), block, left.begin());
        std::copy_n (sourceRight.begin() + static_cast<long> (offset), block, right.begin());
        offset += block;
        const double start = nowNanoseconds();
        process (left.data(), right.data(), block);
        const double end = nowNanoseconds();
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        blockNs.push_back (end - start);
    }
    if (blockNs.empty())
        return;
    const auto middle = blockNs.begin() + static_cast<long> (blockNs.size() / 2);
    std::nth_element (blockNs.begin(), middle, blockNs.end());
    state.counters["ns/sample"] = *middle / static_cast<double> (block);
    state.counters["worst block ns/sample"] =
        *std::max_element (blockNs.begin(), blockNs.end()) / static_cast<double> (block);
}

struct Entry
{
    std::string name;
    std::function<BlockFn()> make; // prepares a fresh processor and returns its block call
    bool recursive = true; // has state that rings on after the input stops: adds a tail case
};

/** The name a case is registered under; the summary table finds the pairs by it. */
inline std::string caseName (const std::string& entry, std::size_t block, bool tail)
{
    return entry + (tail ? " / tail" : "") + " / block " + std::to_string (block);
}

/** A class of ours that processes a stereo pair in place. */
template <typename T, typename Setup>
std::function<BlockFn()> inPlace (Setup setup)
{
    return [setup]
    {
        auto p = std::make_shared<T>();
        setup (*p);
        return BlockFn ([p] (float* l, float* r, std::size_t n) { p->process (std::span (l, n), std::span (r, n)); });
    };
}

/** A JUCE dsp processor, prepared for stereo at the benchmark's rate. */
template <typename T, typename Setup>
std::function<BlockFn()> juceProcessor (Setup setup)
{
    return [setup]
    {
        auto p = std::make_shared<T>();
        p->prepare ({ sampleRate, static_cast<juce::uint32> (maxBlock), 2 });
        setup (*p);
        return BlockFn (
            [p] (float* l, float* r, std::size_t n)
            {
                float* channels[] = { l, r };
                juce::dsp::AudioBlock<float> block (channels, 2, n);
                p->process (juce::dsp::ProcessContextReplacing<float> (block));
            });
    };
}

/** Registers every entry at blocks of 64 and 512, and its tail case where it has one. */
inline void registerEntries (const std::vector<Entry>& entries, float amplitude)
{
    for (const auto& e : entries)
        for (const bool tail : { false, true })
            for (const std::size_t block : { std::size_t { 64 }, std::size_t { 512 } })
            {
                if (tail && !e.recursive)
                    continue;
                const auto make = e.make;
                benchmark::RegisterBenchmark (caseName (e.name, block, tail).c_str(),
                                              [make, block, amplitude, tail] (benchmark::State& state)
                                              { measureBlocks (state, block, make(), amplitude, tail); });
            }
}
} // namespace nq::bench
