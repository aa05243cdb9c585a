#pragma once

#include "nq/ampsim/ui3d/room/RoomScene.h"
#include "nq/plugins/ui3d/MeshCache.h"

#include <functional>
#include <string>

namespace nq::ampsim::ui3d
{
/** The gag's shared mesh of a key ("gag-" + key). */
inline std::shared_ptr<const plugins::ui3d::MeshData> gagMesh (const std::string& key,
                                                               const std::function<plugins::ui3d::MeshData()>& make)
{
    return plugins::ui3d::cachedMesh ("gag-" + key, make);
}

/** The knocked-over vessel's lean for the seconds since the knock-over: upright before it, eased
    over 0.35 s to a quarter turn. */
float tipAngle (float seconds);

/** The spill, sparks and smoke of a knocked-over drink at its animation time t (0 or more), in the
    pattern fixed by the item's node id. p is the item's placement, spot its drink spot. */
void addSpill (std::vector<Node>& nodes, const RoomScene::Item& item, const Mat4& p, Vec3 spot, float t);
} // namespace nq::ampsim::ui3d
