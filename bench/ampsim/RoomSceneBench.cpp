// Cost of the rig's 3D room as scene data: building and rebuilding a large rig (2 amps, 2 cabinets,
// 12 pedals, 4 rack units) with its node count, recomposing the marker layer, and one tick of a
// knocked-over drink.
#include "../../tests/ampsim/room3d/RoomSceneProbe.h"
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/room/RoomScene.h"

#include <benchmark/benchmark.h>

#include "LargeRig.h"

using nq::ampsim::ui3d::RoomSceneProbe;

namespace
{
// The scene is given the processor's chain and parameters and the store, so it is declared last
// and destroyed first. The large rig is routed only after the scene was constructed, which is why
// the benchmarks call rebuild() themselves.
struct LargeRoom
{
    nq::ampsim::AmpSimProcessor processor;
    nq::ampsim::RigAssetStore store;
    nq::ampsim::ui3d::RoomScene room { *processor.getChain(), processor.getParameterState(), store };

    LargeRoom() { nq::bench::routeLargeRig (*processor.getChain()); }
};

// Shared by all benchmarks here and never reset between them: a change one makes to the room is
// there for the next.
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
    state.counters["items"] = (double)room.getItems().size();
    state.counters["nodes"] = (double)room.getComposed().nodes.size();
}

void firstBuildLargeRig (benchmark::State& state)
{
    auto& rig = largeRoom();
    for (auto _ : state)
    {
        // Only the scene is new; chain, parameters and store are reused, so the store may already
        // be warm.
        nq::ampsim::ui3d::RoomScene fresh (*rig.processor.getChain(), rig.processor.getParameterState(), rig.store);
        fresh.rebuild();
        benchmark::DoNotOptimize (fresh.getComposed().nodes.size());
    }
}

void composeMarkers (benchmark::State& state)
{
    auto& room = largeRoom().room;
    // Makes the benchmark independent of which one ran before it.
    room.rebuild();
    room.setPortsShown (3, true);
    for (auto _ : state)
        RoomSceneProbe (room).composeMarkers();
    state.counters["cables"] = (double)room.getCables().size();
}

void gagTick (benchmark::State& state)
{
    auto& room = largeRoom().room;
    room.rebuild();
    for (size_t i = 0; i < room.getItems().size(); ++i)
        if (room.getItems()[i]->kind == nq::ampsim::ui3d::RoomScene::Kind::amp)
        {
            RoomSceneProbe (room).placeDrink ((int)i, 2);
            room.knockDrinkOver ((int)i);
            // One drink is enough, so the search ends at the first amp.
            break;
        }
    room.advanceGag (1.0f); // sparks, spill and smoke at once
    // A step of zero seconds does a tick's work without moving the gag on, so each iteration meets
    // the same moment.
    for (auto _ : state)
        room.advanceGag (0.0f);
    // Puts the shared room back in order for whatever runs next.
    room.repairAll();
}
} // namespace

BENCHMARK (firstBuildLargeRig)->Unit (benchmark::kMillisecond);
BENCHMARK (rebuildLargeRig)->Unit (benchmark::kMillisecond);
BENCHMARK (composeMarkers)->Unit (benchmark::kMicrosecond);
BENCHMARK (gagTick)->Unit (benchmark::kMicrosecond);
