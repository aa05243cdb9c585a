/*
 * Draws the still pictures for the gear browser's cards, one queued entry at a time.
 * makeNextThumbnail takes the front entry once the view has no stills pending, and makeThumbnail
 * splits its key at the bars to choose what to build. Each kind fills a throwaway scene and a
 * camera from the panel's current parameters, so the room on screen is not touched. The view
 * renders the pair later and a callback hands the image to the browser, while a key that leads to
 * nothing is answered at once with an empty image.
 */
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/artwork/RigFaces.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/cab/CabRecords.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/routing/NodeModules.h"
#include "nq/ampsim/ui3d/DeviceScene.h"
#include "nq/ampsim/ui3d/StudioScene.h"
#include "nq/ampsim/ui3d/room/RoomGear.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
// Width over height of the stills asked for in makeThumbnail, 264 / 150 = 1.76. Change the two
// together, or boxes will be cropped or sit too small.
constexpr float previewAspect = 1.76f;
// 30 degrees in radians, measured over the picture's height; the width gets previewAspect times as
// much.
constexpr float previewFieldOfView = 0.5235988f;

/** The camera that shows the box whole in a preview card, seen from pitch p and yaw y. */
plugins::ui3d::OrbitCamera boxCamera (Vec3 min, Vec3 max, float p, float y)
{
    plugins::ui3d::OrbitCamera camera;
    camera.target = (min + max) * 0.5f;
    const auto extent = max - min;
    // Width and depth of the box's footprint once turned by y. The sums hold for angles from 0 to
    // a quarter turn, where sine and cosine are not negative. A box 0.6 wide and 0.3 deep at y =
    // 0.42 looks about 0.67 wide.
    const auto w = extent.x * std::cos (y) + extent.z * std::sin (y);
    const auto d = extent.z * std::cos (y) + extent.x * std::sin (y);
    const auto h = extent.y * std::cos (p) + d * std::sin (p);
    const auto t = std::tan (previewFieldOfView * 0.5f);
    // Width and height each need a distance, and the larger one shows both. With t = 0.268, a seen
    // width of 0.67 needs 0.71 and a seen height of 0.59 needs 1.10, so height decides and the
    // result is about 1.17 with the 6% margin.
    camera.distance = juce::jmax (0.5f * w / (previewAspect * t), 0.5f * h / t) * 1.06f;
    camera.yaw = y;
    camera.pitch = p;
    camera.fieldOfView = previewFieldOfView;
    return camera;
}

plugins::ui3d::OrbitCamera framingCamera (const plugins::ui3d::Framing& framing)
{
    plugins::ui3d::OrbitCamera camera;
    camera.target = framing.centre;
    camera.yaw = framing.yaw;
    camera.pitch = framing.pitch;
    camera.fieldOfView = framing.fieldOfView;
    const auto t = std::tan (framing.fieldOfView * 0.5f);
    // Same choice of the larger distance as in boxCamera, but size, angles and margin come from
    // the framing.
    camera.distance =
        juce::jmax (0.5f * framing.width / (t * previewAspect), 0.5f * framing.height / t) * framing.margin;
    return camera;
}
} // namespace

void RoomGear::makeNextThumbnail()
{
    // One card's panel.scene a tick, and the next only once the panel.view has drawn the last one.
    if (thumbnailQueue.empty() || panel.view.getNumPendingStills() > 0)
        return;
    // A copy, because erasing the front element would leave a reference to it dangling.
    const auto entry = thumbnailQueue.front();
    thumbnailQueue.erase (thumbnailQueue.begin());
    makeThumbnail (entry);
}

void RoomGear::makeThumbnail (const plugins::ui::GearBrowser::Entry& entry)
{
    // Every request is answered, with a picture or with none, so no card waits for ever.
    const auto noPicture = [this, &entry] { panel.browser.setThumbnail (entry.key, {}); };
    // A missing token reads as an empty string and so as index 0: a plain "amp" key shows the
    // first model.
    const auto tokens = juce::StringArray::fromTokens (entry.key, "|", "");
    const auto first = tokens[0];
    Scene preview;
    plugins::ui3d::OrbitCamera camera;
    bool ready = false;

    // Null when the current cab is absent or of another module type. The cab, mic, room and
    // speaker kinds then match no branch and end in noPicture.
    auto* cab = dynamic_cast<CabModule*> (panel.currentCab());
    if (first == "amp")
    {
        auto* amp = dynamic_cast<AmpModule*> (panel.currentAmp());
        const int index = tokens[1].getIntValue();
        if (amp == nullptr || index < 0 || index >= (int)amp->getModels().size())
            return noPicture();
        DeviceScene device (panel.parameters, panel.assets);
        const auto& model = amp->getModels()[(size_t)index];
        device.buildAmp (model, ampFace (model, amp->getInfo().id));
        // The body is given as centre and size, but the preview and camera need corners: centre
        // height 0.25 and size 0.5 give 0 to 0.5.
        const auto min = device.getBodyCentre() - device.getBodySize() * 0.5f,
                   max = device.getBodyCentre() + device.getBodySize() * 0.5f;
        preview = RoomScene::makePreviewScene (device.getScene(), min, max);
        camera = boxCamera (min, max, 0.2f, 0.42f);
        ready = true;
    }
    else if (first == "cab" && cab != nullptr)
    {
        auto state = readStudioState (panel.parameters, *cab, panel.assets, tokens[1].getIntValue());
        state.roomEnabled = false;
        StudioScene studio;
        studio.build (state);
        preview = RoomScene::makePreviewScene (studio.scene, studio.boundsMin, studio.boundsMax);
        // Only the camera's box is stretched by 0.12 towards +z, which moves the target forward by
        // 0.06 and steps back a little; the scene keeps the real bounds.
        camera = boxCamera (studio.boundsMin, studio.boundsMax + Vec3 { 0.0f, 0.0f, 0.12f }, 0.18f, 0.42f);
        ready = true;
    }
    else if ((first == "mic" || first == "room" || first == "speaker") && cab != nullptr)
    {
        auto state = readStudioState (panel.parameters, *cab, panel.assets, -1);
        auto view = StudioScene::View::room;
        if (first == "room")
        {
            const auto& rooms = RoomModel::all();
            if (rooms.empty())
                return noPicture();
            // An index out of range is clamped, not refused: with four rooms, index 9 shows the
            // last one. The empty list must be turned away first, since the upper limit would be
            // -1.
            const auto& spec = rooms[(size_t)juce::jlimit (0, (int)rooms.size() - 1, tokens[1].getIntValue())].room;
            state.roomEnabled = spec.present;
            state.room = { spec.present,
                           spec.width,
                           spec.height,
                           spec.length,
                           { spec.wallLow, spec.wallMid, spec.wallHigh },
                           { spec.floorLow, spec.floorMid, spec.floorHigh },
                           spec.cabinetX,
                           spec.rearWallToFront };
        }
        else if (first == "speaker")
        {
            state.roomEnabled = false;
            state.grille = false;
            state.mics[0].distance = state.mics[1].distance = 30.0f;
            const int index = tokens[1].getIntValue();
            const auto& speakers = cab->getSpeakers();
            // Speakers count from 1 in the key, so index 1 reads speakers[0]. With 0 or a number
            // past the end, the cone sizes read from the cab's own state stay in place.
            if (index >= 1 && index <= (int)speakers.size())
            {
                const auto& speaker = speakers[(size_t)index - 1];
                state.coneRadius = (float)speaker.coneRadius;
                state.dustCapRadius = (float)speaker.dustCapRadius;
                state.coneDepth = (float)speaker.coneDepth;
            }
            view = StudioScene::View::cab;
        }
        else
        {
            state.roomEnabled = false;
            // The microphone type is the key's third token. It goes into slot 0, the slot that the
            // mic1 view frames.
            state.mics[0].type = tokens[2];
            state.mics[0].distance = 6.0f;
            state.mics[0].angle = 0.0f;
            view = StudioScene::View::mic1;
        }
        StudioScene studio;
        studio.build (state);
        // These kinds use the studio's own scene and framing, without makePreviewScene or
        // boxCamera.
        preview = studio.scene;
        camera = framingCamera (studio.getFraming (view));
        ready = true;
    }
    else if (first == "node" || first == "post")
    {
        // Everything after the first bar is the type, even if it holds more bars.
        const auto type = entry.key.fromFirstOccurrenceOf ("|", false, false);
        const auto kind = routing::moduleKindFor (type);
        auto* module = kind.isNotEmpty() ? panel.chain.findModule (kind) : nullptr;
        Vec3 min {}, max {};
        if (module != nullptr)
        {
            const auto face = pedalFace (panel.assets, *module, panel.parameters);
            if (face.assetId.isNotEmpty())
            {
                DeviceScene device (panel.parameters, panel.assets);
                if (first == "post" ? device.buildRack (face) : device.buildPedal (face))
                {
                    min = device.getBodyCentre() - device.getBodySize() * 0.5f;
                    max = device.getBodyCentre() + device.getBodySize() * 0.5f;
                    preview = RoomScene::makePreviewScene (device.getScene(), min, max);
                    ready = true;
                }
            }
        }
        // Reached when there is no module, no face or the device could not be built. A plain box
        // with the entry's title stands in, and a type other than split or mix gets the pan box.
        if (!ready)
        {
            const auto boxKind = type == "split" ? RoomScene::Kind::split
                                 : type == "mix" ? RoomScene::Kind::mix
                                                 : RoomScene::Kind::pan;
            const auto box = RoomScene::makeBoxScene (boxKind, entry.title, min, max, false);
            preview = RoomScene::makePreviewScene (box, min, max);
            ready = true;
        }
        // Looks down at about 46 degrees. For a "post" entry the camera is replaced below by a
        // nearly level one.
        camera = boxCamera (min, max, 0.8f, 0.5f);
        if (first == "post")
        {
            // The preview scene's first node is taken to be its floor. It is dropped here because
            // the finished rack goes through makePreviewScene a second time.
            auto withoutFloor = preview;
            if (!withoutFloor.nodes.empty())
                withoutFloor.nodes.erase (withoutFloor.nodes.begin());
            const auto rack = RoomScene::makeRackPreview (withoutFloor, min, max);
            preview = RoomScene::makePreviewScene (rack, min, max);
            camera = boxCamera (min, max, 0.12f, 0.22f);
        }
    }
    if (!ready)
        return noPicture();

    // The image arrives later, when the panel may already be gone, so the callback holds a weak
    // reference. It also holds its own copy of the key, as entry belongs to the caller.
    juce::WeakReference<RoomPanel> weak (&panel);
    const auto key = entry.key;
    panel.view.renderStill (preview, camera, 264, 150,
                            [weak, key] (juce::Image image)
                            {
                                if (auto* panel = weak.get())
                                    panel->browser.setThumbnail (key, image);
                            });
}
} // namespace nq::ampsim::ui3d
