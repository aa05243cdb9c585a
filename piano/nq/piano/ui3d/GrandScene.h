#pragma once

#include "nq/piano/board/BoardData.h"
#include "nq/piano/ui3d/OutlineGeometry.h"
#include "nq/piano/board/ScaleDesign.h"

#include "nq/plugins/ui3d/Scene.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace nq::piano::ui3d
{
using plugins::ui3d::CameraLimits;
using plugins::ui3d::Framing;
using plugins::ui3d::ImageData;
using plugins::ui3d::Mat4;
using plugins::ui3d::Material;
using plugins::ui3d::Ray;
using plugins::ui3d::Scene;

/** What the geometry of the scene is built from; a change means a new build. */
struct GrandState
{
    ModelKind model = ModelKind::SmallGrand;
    float micPosition = 0.5f; ///< normalised "micPosition"
    float micDistance = 0.35f; ///< normalised "micDistance"
    float width = 0.7f; ///< normalised stereo width
    float roomSize = 0.4f; ///< normalised "roomSize"
    juce::String lettering; ///< brand on the case; empty draws none
};

/** What moves and glows; per-key arrays start at MIDI note 21. */
struct GrandMotion
{
    std::array<float, 88> keyDown {}; ///< strike energy while held, 0 when up
    std::array<float, 88> stringLevel {}; ///< 0..1, logarithmic
    std::array<float, 88> resonance {}; ///< 0..1, logarithmic sympathetic energy
    std::array<float, 88> boardLevel {}; ///< 0..1, logarithmic soundboard response at the key
    std::array<float, 88> damperLift {}; ///< 0 resting .. 1 lifted
    std::array<float, 88> strike {}; ///< hammer flash, 1 at a strike falling to 0
    float boardGlow = 0.0f; ///< 0..1, drives the frame bars
    float sustain = 0.0f;
    bool unaCorda = false;
    bool sostenuto = false;
    float lid = 0.0f; ///< animated openness 0 closed .. 1 open
};

/** Where one key and its strings are, and which nodes show them. */
struct KeyPlace
{
    bool black = false;
    bool bassBridge = false;
    bool hasDamper = true;
    int strings = 1;
    float strikePosition = 0.12f; ///< fraction of the string line from its start
    float damperPosition = 0.19f;
    float keyX = 0.0f;
    float keyWidth = 0.02f;
    Vec3 stringStart {}, stringEnd {};
    int keyNode = -1, stringNode = -1, hammerNode = -1, damperNode = -1;
};

enum class HitKind : int
{
    None = 0,
    Key = 1,
    Lid = 2,
    Microphone = 3,
    Part = 4
};

/** What a pointer ray touches first. */
struct GrandHit
{
    HitKind kind = HitKind::None;
    int key = -1;
    float velocity = 0.5f; ///< on a key: 0 at its back end, 1 at its front edge
    int group = 0; ///< the studio's parameter group of what was hit
    float distance = 0.0f;
};

/** The brand lettering as a texture, made once per text for the whole process. Message thread. */
std::shared_ptr<const ImageData> letteringImage (const juce::String& text);

/** The piano in its room as a 3D scene: `build` makes every node for a state, `setMotion` moves and
    lights them from the engine's activity without allocating. Meshes come from the process-wide cache
    ("grand3d/..."), so a model's geometry is made once per process. Metres, +y up, the player at +z,
    the bass at -x. Message thread only. */
class GrandScene
{
public:
    enum class View : int
    {
        Overview = 0,
        Keyboard = 1,
        Inside = 2,
        Above = 3,
        Microphone = 4
    };

    GrandScene();

    /** Throws every node away and builds the scene for the state anew; ends by applying the motion. */
    void build (const GrandState& state);
    /** Appends a node and returns its index. */
    int add (std::shared_ptr<const MeshData> mesh, const Material& material, const Mat4& matrix, bool visible);
    /** Stores the motion and, once built, applies it; true when the lid openness changed. */
    bool setMotion (const GrandMotion& motion);
    void applyMotion();

    /** A board point (x across, y along the strings, z above the string plane) in the scene. */
    Vec3 at (float x, float y, float z) const noexcept;
    Vec3 at (BoardData::ViewPoint p, float z) const noexcept { return at (p.x, p.y, z); }
    Vec3 normalDirection() const noexcept;
    Vec3 alongDirection() const noexcept;
    float lidAngle (float openness) const noexcept;
    /** Turns +y onto the normal of the string plane. */
    Mat4 planeOrientation() const noexcept;

    GrandHit hitTest (const Ray& ray) const;
    Vec3 getKeyCentre (int key) const noexcept;
    Vec3 microphoneCentreFor (float position, float distance) const noexcept;
    /** The microphone parameters that put the pair under the ray; false (outputs untouched) when the
        ray cannot reach the pair's plane. */
    bool microphoneAt (const Ray& ray, float& position, float& distance) const noexcept;
    void placeMicrophone();
    Framing getFraming (View view) const noexcept;
    CameraLimits getCameraLimits() const noexcept;

    /** The unit rod placed from a to b with the two cross radii. */
    static Mat4 between (Vec3 a, Vec3 b, float r1, float r2, Vec3 side) noexcept;

    /** The state of the last build. */
    const GrandState& getState() const noexcept { return state; }

    /** Nodes, lighting and background handed to the view. */
    Scene scene;

private:
    // The steps of `build`, in the order it runs them.
    void buildRoom();
    void buildGrandBody();
    void buildUprightBody();
    void buildInside();
    void buildKeyboard();
    void buildMicrophone();

    /** Tests read the layout and the node indices through this seam. */
    friend struct GrandSceneProbe;

    GrandState state;
    GrandMotion motion;
    bool built = false;
    bool upright = false;
    const BoardData* board = nullptr;
    std::string meshPrefix;
    std::array<KeyPlace, 88> keys {};
    float caseMinX = 0.0f, caseMaxX = 1.4f, caseDepth = 1.4f, caseCentreX = 0.7f;
    float planeHeight = 0.8f;
    float planeTop = 1.08f, planeFront = -0.16f;
    float keyTop = 0.745f;
    float keyBackZ = 0.165f;
    float whiteKeyLength = 0.17f;
    float keyboardLeft = -0.62f, keyboardRight = 0.62f;
    float flapLine = 0.22f;
    Vec3 shadowCentre {};
    float roomWidth = 6.0f, roomDepth = 6.0f, roomHeight = 3.2f;
    Outline lidOutline, caseOutline;
    Vec3 lidHinge {};
    int lidNode = -1, flapNode = -1, propNode = -1;
    std::array<int, 2> frontPanelNodes { -1, -1 };
    Vec3 propFoot {};
    float propReach = 1.0f;
    std::array<int, 3> pedalNodes { -1, -1, -1 };
    std::array<Vec3, 3> pedalPivots {};
    int boardGlowNode = -1;
    std::array<int, 14> discNodes {};
    std::array<Vec3, 14> discCentres {};
    int micNode = -1;
    Vec3 micCentre {}, micAim {};
};
} // namespace nq::piano::ui3d
