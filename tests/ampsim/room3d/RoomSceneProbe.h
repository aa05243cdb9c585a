#pragma once

#include "nq/ampsim/ui3d/room/RoomScene.h"

namespace nq::ampsim::ui3d
{
/** The tests' and benches' look inside a room scene: the furniture its layout measured, the node
    lists it composes from, and the steps it runs inside its own operations. */
class RoomSceneProbe
{
public:
    explicit RoomSceneProbe (RoomScene& sceneToProbe) : room (sceneToProbe) {}
    /** Read-only looks at a scene the test holds as const; the probe writes nothing then. */
    explicit RoomSceneProbe (const RoomScene& sceneToProbe) : room (const_cast<RoomScene&> (sceneToProbe)) {}

    std::vector<Node>& layoutNodes() { return room.layoutNodes; }
    std::vector<Node>& environmentNodes() { return room.environmentNodes; }
    int& baseNodeCount() { return room.baseNodeCount; }
    std::vector<std::pair<int, Vec3>>& previewSaved() { return room.previewSaved; }
    int& targetCable() { return room.targetCable; }
    std::vector<RoomScene::MicHandle>& micHandles() { return room.micHandles; }
    Vec3& rigMin() { return room.rigMin; }
    Vec3& rigMax() { return room.rigMax; }
    Vec3& rackOrigin() { return room.rackOrigin; }
    float& rackHeight() { return room.rackHeight; }
    float& rackUsedBottom() { return room.rackUsedBottom; }
    float& rackYaw() { return room.rackYaw; }
    float& rackWidth() { return room.rackWidth; }
    float& boardWidth() { return room.boardWidth; }
    float& boardHalfDepth() { return room.boardHalfDepth; }
    bool& rackBuilt() { return room.rackBuilt; }
    Mat4& recorderPlacement() { return room.recorderPlacement; }
    Vec3& signPosition() { return room.signPosition; }
    std::shared_ptr<const plugins::ui3d::ImageData>& signImage() { return room.signImage; }
    int& recorderState() { return room.recorderState; }
    bool& drinksAllowed() { return room.drinksAllowed; }

    void layout() { room.layout(); }
    void composeMarkers() { room.composeMarkers(); }
    Vec3 drinkSpot (const RoomScene::Item& item) const { return room.drinkSpot (item); }
    void placeDrink (int item, int kind) { room.placeDrink (item, kind); }
    void addCabRoom (RoomScene::Item& item) { room.addCabRoom (item); }
    void buildItem (RoomScene::Item& item) { room.buildItem (item); }
    static std::vector<Vec3> smooth (const std::vector<Vec3>& points, int samples)
    {
        return RoomScene::smooth (points, samples);
    }
    static std::vector<Vec3> looseCablePath (Vec3 a, Vec3 b) { return RoomScene::looseCablePath (a, b); }

private:
    RoomScene& room;
};
} // namespace nq::ampsim::ui3d
