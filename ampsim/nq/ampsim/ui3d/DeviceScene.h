#pragma once

#include "nq/ampsim/ui3d/AmpLook.h"

#include "nq/plugins/ui/AssetLibrary.h"
#include "nq/plugins/ui/FaceDescription.h"
#include "nq/plugins/ui3d/SceneController.h"
#include "nq/plugins/ui3d/SceneInteraction.h"
#include "nq/plugins/ui3d/Scene.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace nq::ampsim
{
struct AmpModel;
}

namespace nq::ampsim::ui3d
{
using FaceControlKind = plugins::ui::FaceControl::Kind;
using plugins::ui::FaceControl;
using plugins::ui::FaceDescription;
using plugins::ui3d::Mat4;
using plugins::ui3d::Piece;
using plugins::ui3d::Ray;
using plugins::ui3d::Vec3;

/** The 3D model of one device of the rig (an amplifier, a pedal or a rack unit) with its face
    printed on it and live controls bound to the plug-in's parameters. Scenes are plain data: a
    view draws `scene` and hands the gestures back through the SceneInteraction operations.
    Message thread only. */
class DeviceScene : public plugins::ui3d::SceneInteraction
{
public:
    /** The camera views: 0 whole device, 1 front, 2 angled, 3 panel, 4 rear. */
    enum class View : int;
    /** One face control turned into 3D parts. */
    struct Control;

    DeviceScene (juce::AudioProcessorValueTreeState& state, const plugins::ui::AssetLibrary& assets);
    ~DeviceScene() override;

    /** Called after a change outside a build, such as a parameter moving a part. */
    std::function<void()> onChange;

    /** Each build replaces the whole device. */
    void buildAmp (const AmpModel& model, const FaceDescription& face);
    /** False, and the previous device kept, when the face artwork has no logical size. */
    bool buildPedal (const FaceDescription& face);
    /** False, and the previous device kept, when the face artwork has no logical width. */
    bool buildRack (const FaceDescription& face);

    /** faceTransform x translation by (x, faceHeight - y) face units and z metres. */
    Mat4 onFace (float x, float y, float z) const noexcept;

    plugins::ui3d::Framing getFraming (View) const noexcept;
    plugins::ui3d::CameraLimits getCameraLimits() const noexcept;

    int getNumControls() const noexcept { return static_cast<int> (controls.size()); }
    const Control& getControl (int index) const;
    int getNumBoundControls() const noexcept;
    Vec3 getControlCentre (int index) const;
    juce::String getControlParameterId (int index) const;
    /** The knob's angle in radians from its parameter's value; 0 without a parameter. */
    float getKnobAngle (int index) const;

    /** One label of the printed face, laid out in face units. */
    struct PrintedLabel;
    /** The labels of knobs, switches and selectors that show one, in control order. */
    std::vector<PrintedLabel> printedLabels() const;

    /** Repaints the printed face when its text changed and hands it to the print node. */
    void rebuildPrint();
    /** True while a print deferred by `deferPrint` is not finished (the print node has none yet). */
    bool hasPendingPrint() const noexcept { return printJob != nullptr; }
    /** Draws the next part of a deferred print, a few milliseconds' work; the last one hands the
        print to the print node. */
    void printStep();
    /** The studio floor and two walls; nothing when `omitFloor` is set. */
    void addFloor();

    /** Adds the scene's pick ids ("control": a control's index) to a view's ranges and reads picks
        through them from then on; until then through ranges of its own, laid out alike. */
    void usePickRanges (plugins::ui3d::PickRanges& viewRanges);
    static void addPickRanges (plugins::ui3d::PickRanges&);
    const plugins::ui3d::PickRanges& getPickRanges() const noexcept { return *pickRanges; }

    int controlAt (const Ray&) override;
    void controlPressed (int, const juce::MouseEvent&) override;
    void controlDragged (int, const juce::MouseEvent&) override;
    void controlReleased (int, const juce::MouseEvent&) override;
    void controlDoubleClicked (int) override;
    void controlWheel (int, float) override;
    juce::String controlName (int) override;
    juce::String controlValueText (int) override;

    /** Gesture steps with the pixel distances from the press, for callers without mouse events
        (the room forwards its own). */
    void pressControl (int index);
    void dragControl (int index, int dx, int dy, bool fine);
    void releaseControl (int index);

    // What the build left, for the views, the room and the tests
    const plugins::ui3d::Scene& getScene() const noexcept { return scene; }
    const FaceDescription& getFace() const noexcept { return face; }
    const AmpLook& getLook() const noexcept { return look; }
    /** A pedal or a rack unit (a rack unit also is `isRack`). */
    bool isFlat() const noexcept { return flat; }
    bool isRack() const noexcept { return rack; }
    Vec3 getBodySize() const noexcept { return bodySize; }
    Vec3 getBodyCentre() const noexcept { return bodyCentre; }
    Vec3 getPanelCentre() const noexcept { return panelCentre; }
    /** Metres per face unit, and the face's size in face units. */
    float getFaceScale() const noexcept { return faceScale; }
    float getFaceWidth() const noexcept { return faceWidth; }
    float getFaceHeight() const noexcept { return faceHeight; }
    /** The scene node that carries the printed face, -1 before a build. */
    int getPrintNode() const noexcept { return printNode; }
    const std::shared_ptr<const plugins::ui3d::ImageData>& getPrintImage() const noexcept { return printImage; }
    const juce::String& getPrintKey() const noexcept { return printKey; }
    /** Forgets what the print shows, so the next rebuildPrint paints it again. */
    void forgetPrintKey() { printKey = {}; }

    /** Set by owners with a floor of their own. */
    void setOmitFloor (bool omit) noexcept { omitFloor = omit; }
    /** Set by owners that draw prints in steps (printStep) after the build. */
    void setDeferPrint (bool defer) noexcept { deferPrint = defer; }

private:
    juce::AudioProcessorValueTreeState& state;
    const plugins::ui::AssetLibrary& assets;
    plugins::ui3d::Scene scene;
    FaceDescription face;
    juce::Colour accent { 0x00000000 };
    Mat4 faceTransform;
    float faceScale = 0.000583333f;
    float faceWidth = 1200.0f;
    float faceHeight = 300.0f;
    AmpLook look;
    bool flat = false; // a pedal or a rack unit
    bool rack = false;
    float enclosureHeight = 0.0f;
    Vec3 bodySize { 0.744f, 0.305f, 0.225f };
    Vec3 bodyCentre { 0.0f, 0.1645f, 0.0f };
    Vec3 panelCentre {};
    float panelHeight = 0.147f;
    int printNode = -1;
    std::shared_ptr<const plugins::ui3d::ImageData> printImage;
    juce::String printKey;
    bool building = false;
    bool omitFloor = false; // set by owners with a floor of their own
    bool deferPrint = false; // set by owners that draw prints in steps (printStep) after the build

    struct PrintJob;
    static juce::Font labelFont (float size);
    juce::String printKeyFor (const std::vector<PrintedLabel>&) const;
    juce::Image blankPrint() const;
    std::unique_ptr<juce::Drawable> printArtwork() const;
    void paintPrint (juce::Graphics&, const std::vector<PrintedLabel>&, const juce::Drawable* artwork) const;
    void installPrint (std::shared_ptr<const plugins::ui3d::ImageData>);
    void startPrintJob();
    std::shared_ptr<PrintJob> printJob;

    void beginBuild (const FaceDescription&);
    void finishBuild (float shadowRadius);
    void addControl (const FaceControl&);
    void updateControl (Control&);
    void changed();
    juce::String labelOf (const Control&) const;
    juce::String selectorValue (const Control&) const;
    juce::var styleOf (const juce::String& assetId) const;
    juce::Colour bodyColour (const juce::var& style) const;
    void addDecal (float width, float height, float roughness);
    void clickControl (Control&);

    std::vector<std::unique_ptr<Control>> controls;
    /** The control index a pick id names, or -1. */
    int indexOf (int id) const noexcept;
    plugins::ui3d::PickRanges ownRanges;
    const plugins::ui3d::PickRanges* pickRanges = &ownRanges;
};
enum class DeviceScene::View : int
{
    whole = 0,
    front = 1,
    angled = 2,
    panel = 3,
    rear = 4
};

struct DeviceScene::Control
{
    FaceControl control;
    juce::RangedAudioParameter* parameter = nullptr; // null: unbound (LEDs and lamps only)
    std::unique_ptr<juce::ParameterAttachment> attachment;
    Mat4 placement; // centre on the face, local +Z out of the face
    float pickRadius = 0.0f; // 0: never picked
    float pickDepth = 0.0f;
    std::vector<Piece> movingPart;
    int firstNode = -1;
    int glowNode = -1; // an LED's lens
    std::string form;
    float partScale = 1.0f;
    float pressValue = 0.0f;
    bool moved = false;
    bool inGesture = false;
};

inline const DeviceScene::Control& DeviceScene::getControl (int index) const
{
    return *controls[static_cast<size_t> (index)];
}

struct DeviceScene::PrintedLabel
{
    juce::String name, value; // upper case; the value is a selector's position
    float x = 0.0f, y = 0.0f; // centre of the top edge
    float width = 0.0f;
    float fontSize = 13.0f;
};
} // namespace nq::ampsim::ui3d
