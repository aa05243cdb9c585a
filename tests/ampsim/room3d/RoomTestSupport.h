#pragma once

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/room/RoomScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace nq::ampsim::roomtest
{
using nq::ampsim::ui3d::RoomScene;
using nq::plugins::ui3d::Mat4;
using nq::plugins::ui3d::Ray;
using nq::plugins::ui3d::Vec3;
using Kind = RoomScene::Kind;

/** One cable of a test routing: node indexes into the routing's type list and port names. */
struct Link
{
    int from;
    const char* fromPort;
    int to;
    const char* toPort;
};

inline void expectNear (Vec3 actual, Vec3 expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR (actual.x, expected.x, tolerance);
    EXPECT_NEAR (actual.y, expected.y, tolerance);
    EXPECT_NEAR (actual.z, expected.z, tolerance);
}

/** A real processor's rig chain and parameters, the rig's own asset store and a room over them. */
class RoomFixture : public testing::Test
{
protected:
    AmpSimProcessor processor;
    RigChain& chain = *processor.getChain();
    RigAssetStore store;
    RoomScene room { chain, processor.getParameterState(), store };
    int geometryChanges = 0, markerChanges = 0;

    void SetUp() override
    {
        room.onChanged = [this] (bool geometry) { ++(geometry ? geometryChanges : markerChanges); };
    }

    /** Replaces the routing by nodes of these types (first free module of each) and these cables,
        then rebuilds the room; returns the node ids in type order. */
    std::vector<juce::String> route (std::vector<const char*> types, std::vector<Link> links)
    {
        auto& document = chain.getRoutingDocument();
        std::vector<juce::String> ids;
        {
            RigChain::Batch batch (chain);
            for (const auto& node : document.getNodes())
                document.removeNode (node.id);
            for (size_t i = 0; i < types.size(); ++i)
            {
                ids.push_back (chain.addRoutingNode (types[i], { 100.0f * (float)i, 0.0f }));
                EXPECT_TRUE (ids.back().isNotEmpty()) << types[i];
            }
            for (const auto& link : links)
                EXPECT_TRUE (
                    document.connect ({ ids[(size_t)link.from], link.fromPort, ids[(size_t)link.to], link.toPort }))
                    << link.from << " " << link.fromPort << " > " << link.to << " " << link.toPort;
        }
        room.rebuild();
        return ids;
    }

    RoomScene::Item& item (const juce::String& nodeId)
    {
        const auto index = room.findItem (nodeId);
        EXPECT_GE (index, 0) << nodeId;
        return *room.getItems()[(size_t)juce::jmax (0, index)];
    }

    /** The default rig: input, two pedals, amp, cab, output. */
    std::vector<juce::String> simpleChain()
    {
        return route ({ "input", "fx:overdrive", "fx:fuzz", "amp", "cab", "output" }, { { 0, "out", 1, "in" },
                                                                                        { 1, "out", 2, "in" },
                                                                                        { 2, "out", 3, "in" },
                                                                                        { 3, "out", 4, "in" },
                                                                                        { 4, "out", 5, "in" } });
    }
};
} // namespace nq::ampsim::roomtest
