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

namespace nq::bench
{
constexpr double sampleRate = 48000.0;
constexpr std::size_t maxBlock = 512;

/** Repeatable uniform noise of the given peak amplitude. */
inline std::vector<float> noise(std::size_t length, std::uint32_t seed, float amplitude)
{
    std::vector<float> out(length);
    std::uint32_t state = seed;
    for (auto& x : out)
    {
        state = state * 1664525u + 1013904223u;
        x = amplitude * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

using BlockFn = std::function<void(float*, float*, std::size_t)>;

/** Runs `process` on fresh noise blocks, timing each block on its own. */
inline void measureBlocks(benchmark::State& state, std::size_t block, const BlockFn& process, float amplitude)
{
    const auto sourceLeft = noise(48000, 1, amplitude), sourceRight = noise(48000, 2, amplitude);
    std::vector<float> left(block), right(block);
    double totalNs = 0.0, worstNs = 0.0;
    std::size_t samples = 0, offset = 0;
    for (auto _ : state)
    {
        if (offset + block > sourceLeft.size())
            offset = 0;
        std::copy_n(sourceLeft.begin() + static_cast<long>(offset), block, left.begin());
        std::copy_n(sourceRight.begin() + static_cast<long>(offset), block, right.begin());
        offset += block;
        const auto start = std::chrono::steady_clock::now();
        process(left.data(), right.data(), block);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        const double ns = std::chrono::duration<double, std::nano>(end - start).count();
        totalNs += ns;
        worstNs = std::max(worstNs, ns);
        samples += block;
    }
    state.counters["ns/sample"] = samples > 0 ? totalNs / static_cast<double>(samples) : 0.0;
    state.counters["worst block ns/sample"] = worstNs / static_cast<double>(block);
}

struct Entry
{
    std::string name;
    std::function<BlockFn()> make; // prepares a fresh processor and returns its block call
};

/** A class of ours that processes a stereo pair in place. */
template <typename T, typename Setup>
std::function<BlockFn()> inPlace(Setup setup)
{
    return [setup] {
        auto p = std::make_shared<T>();
        setup(*p);
        return BlockFn([p](float* l, float* r, std::size_t n) { p->process(std::span(l, n), std::span(r, n)); });
    };
}

/** A JUCE dsp processor, prepared for stereo at the benchmark's rate. */
template <typename T, typename Setup>
std::function<BlockFn()> juceProcessor(Setup setup)
{
    return [setup] {
        auto p = std::make_shared<T>();
        p->prepare({sampleRate, static_cast<juce::uint32>(maxBlock), 2});
        setup(*p);
        return BlockFn([p](float* l, float* r, std::size_t n) {
            float* channels[] = {l, r};
            juce::dsp::AudioBlock<float> block(channels, 2, n);
            p->process(juce::dsp::ProcessContextReplacing<float>(block));
        });
    };
}

/** Registers every entry at blocks of 64 and 512. */
inline void registerEntries(const std::vector<Entry>& entries, float amplitude)
{
    for (const auto& e : entries)
        for (const std::size_t block : {std::size_t{64}, std::size_t{512}})
        {
            const auto make = e.make;
            benchmark::RegisterBenchmark((e.name + " / block " + std::to_string(block)).c_str(),
                                         [make, block, amplitude](benchmark::State& state) {
                                             measureBlocks(state, block, make(), amplitude);
                                         });
        }
}
} // namespace nq::bench
