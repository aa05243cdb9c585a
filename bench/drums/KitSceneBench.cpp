#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/ui3d/KitScene.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace nq::drums;
using namespace nq::drums::ui3d;

/** The looks the figures are printed for: the default kit, the largest models, the warehouse at twice its size. */
KitLook lookFor (int which)
{
    KitLook look;
    if (which >= 1)
    {
        look.pieces[0].model = 2; // the 24-inch kick
        look.pieces[1].model = 5;
        for (int tom = 2; tom <= 5; ++tom)
            look.pieces[static_cast<std::size_t> (tom)].model = 2;
        for (int cymbal = 7; cymbal <= 10; ++cymbal)
            look.pieces[static_cast<std::size_t> (cymbal)].model = 99;
    }
    if (which == 2)
    {
        look.roomType = 4;
        look.roomSize = 2.0f;
    }
    return look;
}

void buildScene (benchmark::State& state)
{
    const auto look = lookFor (static_cast<int> (state.range (0)));
    std::size_t nodes = 0, triangles = 0;
    for (auto _ : state)
    {
        const auto scene = buildKitScene (look);
        nodes = scene.nodes.size();
        triangles = 0;
        for (const auto& node : scene.nodes)
            triangles += node.mesh->indices.size() / 3;
        benchmark::DoNotOptimize (scene.nodes.data());
    }
    state.counters["nodes"] = static_cast<double> (nodes);
    state.counters["triangles"] = static_cast<double> (triangles);
}
// 0 the default look, 1 the largest models, 2 the largest models in the warehouse at size 2.
BENCHMARK (buildScene)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
} // namespace
