// Cost of the rig's 3D room as scene data: building and rebuilding a large rig (2 amps, 2 cabinets,
// 12 pedals, 4 rack units) with its node count, recomposing the marker layer, and one tick of a
// knocked-over drink.
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/room/RoomScene.h"

#include <benchmark/benchmark.h>

namespace
{
struct LargeRoom
{
    nq::ampsim::AmpSimProcessor processor;
    nq::ampsim::RigAssetStore store;
    nq::ampsim::ui3d::RoomScene room { *processor.getChain(), processor.getParameterState(), store };

    LargeRoom()
    {
        auto& chain = *processor.getChain();
        auto& document = chain.getRoutingDocument();
        nq::ampsim::RigChain::Batch batch (chain);
        for (const auto& node : document.getNodes())
            document.removeNode (node.id);
        const auto add = [&] (const char* type)
        { return chain.addRoutingNode (type, {}); };
        const auto link = [&] (const juce::String& from, const char* fromPort, const juce::String& to, const char* toPort)
        { document.connect ({ from, fromPort, to, toPort }); };

        auto last = add ("input");
        for (const char* pedal : { "fx:gate", "fx:compressor", "fx:wah", "fx:overdrive", "fx:distortion", "fx:fuzz", "fx:muff",
                                   "fx:vintage-phaser", "fx:tremolo", "fx:vintage-chorus", "fx:vintage-flanger", "fx:vintage-delay" })
        {
            const auto next = add (pedal);
            link (last, "out", next, "in");
            last = next;
        }
        const auto split = add ("split"), mix = add ("mix");
        link (last, "out", split, "in");
        for (const char* port : { "a", "b" })
        {
            const auto amp = add ("amp"), cab = add ("cab");
            link (split, port, amp, "in");
            link (amp, "out", cab, "in");
            link (cab, "out", mix, port);
        }
        last = mix;
        for (const char* post : { "fx:eq", "fx:chorus", "fx:delay", "fx:reverb" })
        {
            const auto next = add (post);
            link (last, "out", next, "in");
            last = next;
        }
        link (last, "out", add ("output"), "in");
    }
};

LargeRoom& largeRoom()
{
    static LargeRoom instance;
    return instance;
}

void rebuildLargeRig (benchmark::State& state)
{
    auto& room = largeRoom().room;
    for (auto _ : state)
        room.rebuild();
    state.counters["items"] = (double)room.items.size();
    state.counters["nodes"] = (double)room.scene.nodes.size();
}

void firstBuildLargeRig (benchmark::State& state)
{
    auto& rig = largeRoom();
    for (auto _ : state)
    {
        nq::ampsim::ui3d::RoomScene fresh (*rig.processor.getChain(), rig.processor.getParameterState(), rig.store);
        fresh.rebuild();
        benchmark::DoNotOptimize (fresh.scene.nodes.size());
    }
}

void composeMarkers (benchmark::State& state)
{
    auto& room = largeRoom().room;
    room.rebuild();
    room.setPortsShown (3, true);
    for (auto _ : state)
        room.composeMarkers();
    state.counters["cables"] = (double)room.cables.size();
}

void gagTick (benchmark::State& state)
{
    auto& room = largeRoom().room;
    room.rebuild();
    for (size_t i = 0; i < room.items.size(); ++i)
        if (room.items[i]->kind == nq::ampsim::ui3d::RoomScene::Kind::amp)
        {
            room.placeDrink ((int)i, 2);
            room.knockDrinkOver ((int)i);
            break;
        }
    room.advanceGag (1.0f); // sparks, spill and smoke at once
    for (auto _ : state)
        room.advanceGag (0.0f);
    room.repairAll();
}
} // namespace

BENCHMARK (firstBuildLargeRig)->Unit (benchmark::kMillisecond);
BENCHMARK (rebuildLargeRig)->Unit (benchmark::kMillisecond);
BENCHMARK (composeMarkers)->Unit (benchmark::kMicrosecond);
BENCHMARK (gagTick)->Unit (benchmark::kMicrosecond);
