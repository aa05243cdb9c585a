#pragma once

#include "nq/ampsim/Module.h"
#include "nq/ampsim/ui3d/DeviceScene.h"
#include "nq/ampsim/ui3d/StudioScene.h"
#include "nq/ampsim/ui3d/StudioState.h"
#include "nq/plugins/ui/AssetLibrary.h"
#include "nq/plugins/ui3d/Scene.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nq::ampsim
{
class RigChain;
}

namespace nq::ampsim::ui3d
{
using plugins::ui3d::Mat4;
using plugins::ui3d::Node;
using plugins::ui3d::Ray;
using plugins::ui3d::Scene;
using plugins::ui3d::Vec3;

/**
    The rig as a 3D room: one item per routing node, laid out on a floor with a pedalboard, an amp
    line before the cabinets in their little rooms and a rack with the recorder desk, joined by
    cables, with the marker layer (cables, selection, jack markers, drinks gag, recorder lamps)
    composed behind the items. Plain scene data: it needs no OpenGL context. Message thread only.
*/
class RoomScene
{
public:
    /** What a routing node is in the room, from its type. */
    enum class Kind : int;
    /** One routing node in the room. */
    struct Item;
    /** One jack. */
    struct Port;
    /** One drawn routing edge. */
    struct Cable;
    /** A place where a cabinet's microphone can be grabbed. */
    struct MicHandle;

    RoomScene (RigChain& chain, juce::AudioProcessorValueTreeState& parameters,
               const plugins::ui::AssetLibrary& assets);
    ~RoomScene();

    /** Called with true after the geometry changed, with false after marker-only changes. */
    std::function<void (bool)> onChanged;

    /** The composed room: environment, furniture, items and the marker layer. */
    const Scene& getComposed() const noexcept { return scene; }
    const std::vector<std::unique_ptr<Item>>& getItems() const noexcept { return items; }
    /** The selected item and cable, each -1 when none. */
    int getSelectedItem() const noexcept { return selectedItem; }
    int getSelectedCable() const noexcept { return selectedCable; }
    const std::vector<Port>& getPorts() const noexcept { return ports; }
    const std::vector<Cable>& getCables() const noexcept { return cables; }
    const std::vector<MicHandle>& getMicHandles() const noexcept { return micHandles; }
    /** True while a dragged row shows its devices at previewed places. */
    bool isPreviewing() const noexcept { return !previewSaved.empty(); }

    // Items and composition
    void rebuild();
    /** Rebuilds when a model signature changed; returns whether it did. */
    bool refresh();
    void setSelection (int item, int cable);
    void setPreviewPositions (const std::vector<std::pair<int, Vec3>>& moves);
    int findItem (const juce::String& nodeId) const;
    int findItemForModule (const juce::String& moduleId) const;

    // Picking and framing (item indexes must be valid, except for getItemFraming)
    Ray toLocal (int item, const Ray& ray) const;
    /** The nearest item the ray meets; the distance 1e9 when none. */
    int itemAt (const Ray& ray, float* distance = nullptr) const;
    Vec3 pointOnSurface (int item, const Ray& ray, float lift) const;
    static Vec3 pointAtHeight (const Ray& ray, float height);
    bool isOverBoard (const Ray& ray) const;
    void getRowAxes (int item, Vec3& along, Vec3& across, Vec3& up) const;
    bool controlsReachable (int item, const plugins::ui3d::OrbitCamera& camera) const;
    plugins::ui3d::Framing getHomeFraming() const;
    plugins::ui3d::Framing getItemFraming (int item) const;
    plugins::ui3d::Framing getRackFraming() const;
    plugins::ui3d::CameraLimits getCameraLimits() const;

    // Ports and cables
    int findPort (int item, const juce::String& name, bool isInput) const;
    int portAt (const Ray& ray, float radius, float growth) const;
    int cableAt (const Ray& ray, float radius) const;
    int micAt (const Ray& ray) const;
    void setTargetCable (int cable);
    void setPortsShown (int item, std::optional<bool> direction);
    void setLooseCable (std::optional<std::pair<Vec3, Vec3>> ends);

    // Environment, markers and the recorder desk
    void setRecorderState (int state, int track, bool loop);
    int recorderKeyAt (const Ray& ray) const;
    bool recorderAt (const Ray& ray) const;
    plugins::ui3d::Framing getRecorderFraming() const;
    bool isOverDesk (const Ray& ray) const;

    // Drinks gag
    void setDrinksAllowed (bool allowed, const juce::String& text);
    int drinkAt (const Ray& ray) const;
    bool signAt (const Ray& ray) const;
    bool anyBlown() const;
    void putDrinkAway (int item);
    void knockDrinkOver (int item);
    void repairAll();
    bool advanceGag (float seconds);

    // Boxes and previews
    static Scene makePreviewScene (const Scene& source, Vec3 min, Vec3 max);
    static Scene makeRackPreview (const Scene& source, Vec3& min, Vec3& max);
    static Scene makeBoxScene (Kind kind, const juce::String& label, Vec3& min, Vec3& max, bool rack);

private:
    friend class RoomArrival; // brings the room in step by step
    friend class RoomSceneProbe; // the tests' look at the layout's furniture and the scene's steps

    void syncItems();
    /** One step of a room that arrives piece by piece: builds the model of one routing node that
        has none yet, or of one whose place in the layout wants its other form; false once there is
        nothing left to build, when `rebuild` only lays out and composes. Nothing is composed here. */
    bool buildNextItem();
    void buildItem (Item& item);
    juce::String signatureFor (const Item& item) const;
    void compose();
    /** Copies a device's changed nodes into the composed scene in place. */
    void copyItemNodes (Item& item);
    void layout();
    void placePorts();
    void routeCables();
    /** Catmull-Rom through the points, `samples` per segment, kept above the floor; fewer than three
        points come back unchanged. */
    static std::vector<Vec3> smooth (const std::vector<Vec3>& points, int samples);
    /** The loose cable's 21 points from a to b, sagging a quarter of its length, never under the floor. */
    static std::vector<Vec3> looseCablePath (Vec3 a, Vec3 b);
    void addEnvironment();
    void composeMarkers();
    Vec3 drinkSpot (const Item& item) const;
    void placeDrink (int item, int kind);
    void composeGag();
    void addCabRoom (Item& item);

    RigChain& chain;
    juce::AudioProcessorValueTreeState& parameters;
    const plugins::ui::AssetLibrary& assets;

    Scene scene;
    std::vector<std::unique_ptr<Item>> items;
    std::vector<std::pair<int, Vec3>> previewSaved;
    int baseNodeCount = 0;
    int selectedItem = -1;
    int selectedCable = -1;
    bool composing = false;

    std::vector<Port> ports;
    std::vector<Cable> cables;
    std::vector<MicHandle> micHandles;
    int targetCable = -1;
    int portsShownItem = -1;
    std::optional<bool> portsDirection;
    std::optional<std::pair<Vec3, Vec3>> looseCable;

    Mat4 recorderPlacement;
    Vec3 signPosition {};
    std::vector<Node> layoutNodes;
    Vec3 rigMin {};
    Vec3 rigMax {};
    Vec3 rackOrigin {};
    float rackHeight = 0.0f;
    float rackUsedBottom = 0.0f;
    float rackYaw = 0.0f;
    float rackWidth = 0.0f;
    float boardWidth = 0.0f;
    float boardHalfDepth = 0.0f;
    bool rackBuilt = false;

    std::vector<Node> environmentNodes;
    int recorderState = 0; // 0 stopped, 1 playing, 2 recording, 3 counting in
    int recorderTrack = -1;
    bool recorderLoop = false;

    /** Set while the room arrives: device prints are left to `buildNextItem`'s steps. */
    bool deferPrints = false;
    bool drinksAllowed = true;
    juce::String signCaption;
    std::shared_ptr<const plugins::ui3d::ImageData> signImage;

    /** Places the analysed items and builds the furniture around them. */
    void placeItems (const std::vector<int>& amps, const std::vector<int>& cabs);
    void layoutRack (float ampLineStart);
    void layoutRecorder (const Mat4& rack, int rackItems, float height);
    void measureRig();
    void addCabinetExtras (Item& item);
    void notify (bool geometry) const;

    JUCE_DECLARE_NON_COPYABLE (RoomScene)
};

enum class RoomScene::Kind : int
{
    input = 0,
    output = 1,
    amp = 2,
    cab = 3,
    effect = 4,
    split = 5,
    mix = 6,
    pan = 7
};

/** One routing node in the room. Layout fields are rewritten by every layout, gag fields by the
    drinks gag; positions are metres in room space. */
struct RoomScene::Item
{
    juce::String nodeId;
    juce::String type;
    juce::String moduleId;
    juce::String title;
    Kind kind = Kind::effect;
    Module* module = nullptr; // the pool's, not owned
    bool post = false; // behind the amplifiers and cabinets
    bool idle = false;
    int lane = -1;
    int depth = 0;
    Vec3 position {};
    float yaw = 0.0f;
    float tilt = 0.0f; // a quarter turn for rack units
    Vec3 boundsMin {};
    Vec3 boundsMax {};
    bool inRack = false;
    bool builtPost = false; // the post flag of the last build: effects become rack units
    int drink = 0; // 0 none, 1 coffee, 2 beer
    bool gone = false;
    bool blown = false;
    float gagTime = -1.0f; // seconds since the knock-over, -1 idle
    Vec3 cabRoomMin {};
    Vec3 cabRoomMax {};
    Vec3 cabJack {};
    std::unique_ptr<DeviceScene> device; // an amplifier's or effect's model
    std::unique_ptr<StudioScene> studio; // a cabinet with its microphones
    StudioState studioState; // what the studio was built from
    std::vector<Node> nodes; // local space: the box, or the cabinet's room, stage box and cables
    juce::String signature;
    int firstNode = 0;
    int nodeCount = 0;

    /** translation(position) x rotationY(yaw) x rotationX(tilt). */
    Mat4 placement() const;
};

struct RoomScene::Port
{
    int item = -1;
    juce::String name; // "in", "out", "a", "b"
    bool isInput = false;
    Vec3 position {};
    Vec3 facing {};
    std::vector<Vec3> lead; // from beside the jack down to the floor
};

struct RoomScene::Cable
{
    juce::String from, fromPort, to, toPort;
    int kind = 0; // channels: 1 mono, 2 stereo
    std::vector<Vec3> path;
};

struct RoomScene::MicHandle
{
    int item = -1;
    int slot = 0; // 0, 1 close microphones, 2 the room pair
    Vec3 position {};
};

/** The kinds that stand in pedal rows and can be inserted on cables: effects, splits, mixers, pans. */
inline bool isRowKind (RoomScene::Kind kind) noexcept
{
    return kind == RoomScene::Kind::effect || kind == RoomScene::Kind::split || kind == RoomScene::Kind::mix ||
           kind == RoomScene::Kind::pan;
}
} // namespace nq::ampsim::ui3d
