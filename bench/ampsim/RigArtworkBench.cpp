// Cost of the generated rig artwork: building the SVG and rendering it per kind, all 401 assets as a
// first editor opening pays for them, and a warm draw of an amp face from the store's cache.
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/artwork/RigVectors.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
// The store is made on the first call and lives until the process ends, so every benchmark that
// goes through this function shares it and whatever it has cached. Only allAssetsFirstOpening
// makes its own.
const nq::ampsim::RigAssetStore& store()
{
    static const nq::ampsim::RigAssetStore instance;
    return instance;
}

juce::StringArray idsOfKind (const juce::String& kind)
{
    juce::StringArray ids;
    // The whole name must match, so "knob" does not pick up assets of the kind "knob-shadow". A
    // kind without assets gives an empty list, and its benchmarks then time empty loops.
    for (const auto& id : store().getAssetIds())
        if (store().kindOf (id)->name == kind)
            ids.add (id);
    return ids;
}

juce::Image render (const juce::String& id)
{
    const auto size = store().logicalSize (id);
    // Both sides are doubled, so an asset of 100 by 50 is drawn into 200 by 100 pixels, four times
    // its logical area. An asset without a drawable returns the cleared image.
    juce::Image image (juce::Image::ARGB, 2 * size.x, 2 * size.y, true);
    if (auto drawable = nq::ampsim::createAssetDrawable (store(), id, {}))
    {
        juce::Graphics g (image);
        drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }
    return image;
}

void generatePerKind (benchmark::State& state, const char* kind)
{
    // Collected before the loop, so walking the ids is not timed.
    const auto ids = idsOfKind (kind);
    for (auto _ : state)
        for (const auto& id : ids)
            benchmark::DoNotOptimize (nq::ampsim::createAssetVector (store(), id, {}));
    // One iteration covers the whole kind; counting iterations times ids makes the reported rate
    // one per asset, which lets kinds of different sizes be compared.
    state.SetItemsProcessed (state.iterations() * ids.size());
}

void renderPerKind (benchmark::State& state, const char* kind)
{
    const auto ids = idsOfKind (kind);
    for (auto _ : state)
        for (const auto& id : ids)
            benchmark::DoNotOptimize (render (id));
    state.SetItemsProcessed (state.iterations() * ids.size());
}

void allAssetsFirstOpening (benchmark::State& state)
{
    ::unsetenv ("BRASKO_ASSET_DIR");
    for (auto _ : state)
    {
        // A new store per iteration starts without the artwork of the one before. Its construction
        // and destruction count towards the time.
        nq::ampsim::RigAssetStore fresh;
        for (const auto& id : fresh.getAssetIds())
            benchmark::DoNotOptimize (fresh.getArtwork (id, {}));
    }
}

void warmAmpFaceDraw (benchmark::State& state)
{
    juce::Image target (juce::Image::ARGB, 1200, 300, true);
    // Fetched once outside the loop, so the first drawing of the face is not timed.
    store().getArtwork ("amp-face/british-800", {});
    for (auto _ : state)
    {
        juce::Graphics g (target);
        store().draw (g, "amp-face/british-800", target.getBounds().toFloat(), {}, 0.0f);
    }
}
// One entry per kind, named after it.
const bool registered = []
{
    for (const auto* kind : { "amp-face",
                              "amp-back",
                              "amp-thumb",
                              "cab-face",
                              "cab-thumb",
                              "pedal-face",
                              "pedal-face-wide",
                              "pedal-face-treadle",
                              "pedal-thumb",
                              "pedal-template",
                              "knob",
                              "knob-shadow",
                              "switch",
                              "lamp",
                              "led",
                              "footswitch",
                              "texture",
                              "node-icon",
                              "builder-background",
                              "brand" })
    {
        // Runs while the program's statics are initialised, so the entries exist before the
        // benchmarks are started. The 20 kinds give 40 entries, such as "generate/knob" and
        // "render/knob". The pointer handed on as the argument stays valid because it points to a
        // string literal.
        benchmark::RegisterBenchmark ((std::string ("generate/") + kind).c_str(), generatePerKind, kind)
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ((std::string ("render/") + kind).c_str(), renderPerKind, kind)
            ->Unit (benchmark::kMillisecond);
    }
    return true;
}();

BENCHMARK (allAssetsFirstOpening)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (warmAmpFaceDraw)->Unit (benchmark::kMicrosecond);
} // namespace
