#pragma once

#include "nq/plugins/ui3d/Scene.h"
#include "nq/plugins/ui3d/SceneController.h"
#include "nq/plugins/ui3d/SceneInteraction.h"
#include "nq/wave/ui/PanelLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace nq::wave
{
class WaveProcessor;
namespace ui
{
class PlayView;
}

namespace ui3d
{
using plugins::ui3d::ImageData;
using plugins::ui3d::Mat4;
using plugins::ui3d::Ray;
using plugins::ui3d::Scene;
using plugins::ui3d::Vec3;

/** Ondrel as a physical instrument: a dark case with end cheeks and a front panel laid out as
    the play view is. The model is built once by the constructor; `refresh` (message thread, 30
    times a second from the host) follows the play view's page, the macro captions, the
    modulation assignments and the display states, and reports a burst of changes once. */
class WaveScene : public plugins::ui3d::SceneInteraction
{
public:
    enum class View : int
    {
        wholeDevice = 0,
        fromAbove = 1,
        keyboard = 2
    };

    /** Metres per layout pixel. */
    static constexpr float layoutScale = 0.0006f;

    /** One layout control on the instrument: a machined knob for the rotary kinds, a printed
        value picture for choices, fields and the toggle. */
    struct Control
    {
        juce::String parameterId;
        juce::String caption;
        ui::LayoutControl::Kind kind = ui::LayoutControl::Kind::knob;
        juce::Rectangle<int> bounds;
        int panel = -1;
        ui::LayoutPage page = ui::LayoutPage::always;
        juce::RangedAudioParameter* parameter = nullptr;
        std::unique_ptr<juce::ParameterAttachment> attachment;
        /** Rotary kinds: the knob's placement at rest. */
        Mat4 base;
        float pickRadius = 0.0f;
        float knobHeight = 0.0f;
        std::vector<plugins::ui3d::Piece> pieces;
        int partNode = -1;
        int firstNode = 0;
        int nodeCount = 0;
        /** The node carrying the value picture; -1 for knobs. */
        int imageNode = -1;
        bool visible = true;
        bool enabled = true;
        float dragStartValue = 0.0f;
        bool gestureOpen = false;
        bool dragMoved = false;

        bool isRotary() const noexcept { return kind <= ui::LayoutControl::Kind::dial; }
    };

    /** A screen showing the picture the play view draws for one display. */
    struct DisplayNode
    {
        ui::LayoutDisplay display;
        int node = -1;
        /** The display state of the last picture; -1e300 asks for a new one. */
        double lastState = -1e300;
        bool shown = true;
    };

    /** A modulation source jack on the panel. */
    struct Jack
    {
        engine::ModSource source = engine::ModSource::None;
        juce::String caption;
        juce::Rectangle<int> bounds;
        int panel = -1;
        bool selectsPage = false;
        Vec3 position;
        /** The glow ring's node. */
        int firstNode = -1;
    };

    /** A cable's end at the knob it modulates; rebuilt with the cables. */
    struct Plug
    {
        int slot = -1;
        engine::ModSource source = engine::ModSource::None;
        int control = -1;
        Vec3 position;
    };

    WaveScene (WaveProcessor& processor, ui::PlayView& playView);
    ~WaveScene() override;

    WaveScene (const WaveScene&) = delete;
    WaveScene& operator= (const WaveScene&) = delete;

    /** Told when the scene changed; true when nodes were added, removed, moved, shown or hidden. */
    std::function<void (bool geometryChanged)> onChanged;
    std::function<Ray (juce::Point<float>)> rayForPoint;
    std::function<void (int panelIndex)> onPanelChosen;

    const Scene& getScene() const noexcept { return scene; }
    const ui::PanelLayout& getLayout() const noexcept { return layout; }

    void refresh();
    /** The one path by which the scene's pieces report a change (see the class comment). */
    void changed (bool geometryChanged);
    /** Changes with a modulation assignment or the page; amounts take no part. */
    double modulationSignature() const;
    /** The layout point where the ray meets the plane of the control bases; true inside the layout. */
    bool layoutPointAt (const Ray& ray, juce::Point<float>& point) const noexcept;
    /** A ray straight down onto the point from 1 m above it. */
    static Ray rayOnto (Vec3 point) noexcept;
    int panelAt (const Ray& ray) const noexcept;
    /** Lights the chosen panel's outline; -1 or an index past the panels selects none. */
    void selectPanel (int index);
    int getSelectedPanel() const noexcept { return selectedPanel; }
    plugins::ui3d::Framing getFraming (View view) const noexcept;
    /** Close to one panel; an index outside the panels frames the whole device. */
    plugins::ui3d::Framing getPanelFraming (int index) const noexcept;
    plugins::ui3d::CameraLimits getCameraLimits() const noexcept;

    int controlAt (const Ray& ray) override;
    void controlPressed (int id, const juce::MouseEvent&) override;
    void controlDragged (int id, const juce::MouseEvent&) override;
    void controlReleased (int id, const juce::MouseEvent&) override;
    void controlDoubleClicked (int id) override;
    void controlWheel (int id, float delta) override;
    bool controlTakesWheel (int id) override;
    bool backgroundDoubleClicked() override;
    juce::String controlName (int id) override;
    juce::String controlValueText (int id) override;

    /** Identifiers of what can be hit, one pick range each: "control" (its index), "key" (keyIdBase +
        MIDI note), "jack" (jackIdBase + source), "matrix button" and "cable" (cableIdBase + slot). */
    static constexpr int keyIdBase = 1000;
    static constexpr int jackIdBase = 2000;
    static constexpr int matrixButtonId = 2500;
    static constexpr int cableIdBase = 3000;
    static void addPickRanges (plugins::ui3d::PickRanges&);
    /** Adds the scene's pick ranges to a view's and reads picks through them from then on; until
        then through ranges of its own, laid out alike. */
    void usePickRanges (plugins::ui3d::PickRanges& viewRanges);
    const plugins::ui3d::PickRanges& getPickRanges() const noexcept { return *pickRanges; }

    int getNumControls() const noexcept { return static_cast<int> (controls.size()); }
    const Control& getControl (int index) const { return *controls[static_cast<size_t> (index)]; }
    juce::String getControlParameterId (int index) const { return getControl (index).parameterId; }
    /** 0.0016 above the plate at the control's layout centre. */
    Vec3 getControlCentre (int index) const;
    bool isControlVisible (int index) const { return getControl (index).visible; }
    bool isControlEnabled (int index) const { return getControl (index).enabled; }
    /** Radians: -135 degrees at the knob's minimum, +135 at its maximum. */
    float getKnobAngle (int index) const;
    int findControl (const juce::String& parameterId) const;
    /** Moves a choice one entry up or down, wrapping round, as one gesture. */
    void stepChoice (Control& control, int direction);
    void stepChoice (int index, int direction) { stepChoice (*controls[static_cast<size_t> (index)], direction); }

    const std::vector<DisplayNode>& getDisplayNodes() const noexcept { return displayNodes; }
    /** The picture of the first screen of that kind and index; empty when there is none. */
    std::shared_ptr<const ImageData> getDisplayImage (ui::LayoutDisplay::Kind kind, int index) const;
    int getMatrixButtonNode() const noexcept { return matrixButtonNode; }
    std::shared_ptr<const ImageData> getPrintImage() const noexcept { return printImage; }

    const std::vector<Jack>& getJacks() const noexcept { return jacks; }
    const std::vector<Plug>& getPlugs() const noexcept { return plugs; }
    /** The first jack of the source; zero when it has none. */
    Vec3 getJackCentre (engine::ModSource source) const;
    bool getPlugCentre (int slot, Vec3& position) const;
    /** Assigns the source to a shown, enabled control as a drop on its 2D knob would. */
    bool connect (engine::ModSource source, int controlIndex);
    /** The modulatable knob under the ray, -1 none. */
    int targetControlAt (const Ray& ray) const;
    Vec3 plugPosition (const Control& control, int k) const;
    bool isCableDragging() const noexcept { return cableDragging; }
    /** The 19 points a cable from one plug base to another is swept along. */
    static std::array<Vec3, 19> cablePath (Vec3 from, Vec3 to);

    /** First node and node count of the Digital (0), Transistor (1) and Tube (2) groups. */
    std::pair<int, int> getPowerGroup (int mode) const { return powerGroups[static_cast<size_t> (juce::jlimit (0, 2, mode))]; }
    std::array<int, 2> getGlowNodes() const noexcept { return glowNodes; }
    int getShownPowerMode() const noexcept { return shownPowerMode; }
    int powerMode() const;
    /** The anodes' glow step 0..8 for an output stage load. */
    static int glowLevelFor (float load) noexcept;
    static constexpr int lowestKey = 36;
    static constexpr int highestKey = 96;

    /** The note of the key under the ray, -1 none; a black key wins over the white one under it. */
    int keyAt (const Ray& ray) const noexcept;
    /** Holds the note (letting go of a held one) and plays it on channel 1, velocity 0.05 to 1. */
    void pressKey (int note, float velocity);
    void releaseKey();
    /** Shows every note that is on, from any source, on the keys. */
    void updateKeys();
    Vec3 getKeyCentre (int note) const noexcept;
    bool isKeyDown (int note) const noexcept;
    int getKeyNode (int note) const noexcept { return keyNode[static_cast<size_t> (juce::jlimit (0, 127, note))]; }
    float getWhiteKeyWidth() const noexcept { return whiteKeyWidth; }
    int getHeldKey() const noexcept { return heldKey; }
    static juce::String whiteKeyMeshKey (float width);
    static juce::String blackKeyMeshKey (float width);

    /** The largest base-colour channel among nodes whose material carries an image; 0 if none. */
    float getBrightestImageMaterial() const;

    /** A layout point raised by `height` above the panel surface, as a full placement. */
    Mat4 onPlate (float x, float y, float height) const noexcept;
    Vec3 pointOnPlate (float x, float y, float height) const noexcept;

    float getBodyWidth() const noexcept { return bodyWidth; }
    float getBodyHeight() const noexcept { return bodyHeight; }
    float getBodyDepth() const noexcept { return bodyDepth; }
    float getPlateCentreZ() const noexcept { return plateCentreZ; }
    int getPrintNode() const noexcept { return printNode; }
    int getStaticNodeCount() const noexcept { return staticNodeCount; }
    const std::vector<int>& getOutlineNodes() const noexcept { return outlineNodes; }
    int getPage() const noexcept { return page; }

    /** A framework picture as material pixels: straight alpha; an invalid image gives one
        near-black pixel so a material never loses its picture. */
    static std::shared_ptr<const ImageData> toImageData (const juce::Image& image);
    static juce::Font smallFont (float size, bool bold);

private:
    void build();
    void addBody();
    void addPanels();
    void updateSelection();
    void addKeyboard();
    float strikeVelocity() const noexcept;

    void addControl (const ui::LayoutControl& layoutControl);
    void parameterChanged (Control& control);
    void updateControl (Control& control);
    void updateValueImage (Control& control);
    void updateMatrixButton();
    void addDisplays();
    void updateDisplayImage (DisplayNode& display);
    void updateVisibility();
    bool isPageShown (ui::LayoutPage shownOn) const noexcept;
    /** A page-selecting jack whose source's page is shown. */
    bool jackLit (const Jack& jack) const noexcept;
    void setKnobLook (Control& control);

    void controlGesturePressed (Control& control);
    void controlGestureDragged (Control& control, const juce::MouseEvent& event);
    void controlGestureReleased (Control& control);
    void setAsGesture (Control& control, float normalised);

    void addPowerStage();
    void updatePowerStage();
    void updateGlow();

    void rebuildPrint();
    juce::String printSignatureNow() const;
    /** The knob's dial centre for rotary kinds, else the middle of its rectangle. */
    static juce::Point<float> centreOf (const Control& control);

    void addSources();
    void rebuildCables();
    void addCable (Vec3 from, Vec3 to, juce::Colour colour, bool dragged);
    const Jack* jackOf (engine::ModSource source) const;
    void jackOrCablePressed (int id, const juce::MouseEvent& event);
    void jackOrCableDragged (int id, const juce::MouseEvent& event);
    void jackOrCableReleased (int id);

    // What a pick id names, read through the pick ranges.
    bool isControlId (int id) const noexcept;
    bool isKeyId (int id) const noexcept;
    bool isJackId (int id) const noexcept;
    bool isCableId (int id) const noexcept;
    bool isMatrixButtonId (int id) const noexcept;
    /** The id's index inside its range: a control's index, a MIDI note, a source or a slot. */
    int indexOf (int id) const noexcept;

    void keyPressed (int note);
    void keyDragged (const juce::MouseEvent& event);

    WaveProcessor& processor;
    ui::PlayView& playView;
    ui::PanelLayout layout { ui::referenceWidth, ui::referenceHeight, {}, {}, {}, {}, {}, {}, {} };
    Scene scene;
    std::vector<std::unique_ptr<Control>> controls;
    std::vector<DisplayNode> displayNodes;
    std::vector<Jack> jacks;
    std::vector<Plug> plugs;
    std::vector<int> outlineNodes;
    Mat4 plateMatrix;
    float bodyWidth = 0.0f, bodyHeight = 0.0f, bodyDepth = 0.0f;
    float plateCentreZ = 0.0f;
    float whiteKeyWidth = 0.021f;
    int printNode = -1;
    std::shared_ptr<const ImageData> printImage;
    juce::String printSignature;
    int matrixButtonNode = -1;
    juce::String matrixSignature;
    int staticNodeCount = 0;
    double modulationKey = -1.0;
    int page = 0;
    std::array<juce::String, 4> macroNames;
    std::array<std::pair<int, int>, 3> powerGroups {};
    std::array<int, 2> glowNodes { -1, -1 };
    int shownPowerMode = -1;
    int glowLevel = -1;
    std::array<bool, 128> keyDown {};
    std::array<int, 128> keyNode {};
    std::array<Mat4, 128> keyRest {};
    std::array<Vec3, 128> keyTop {};
    std::array<bool, 128> isBlackKey {};
    float keyStartZ = 0.0f;
    int heldKey = -1;
    int selectedPanel = -1;
    Ray lastRay {};
    bool building = false, pendingGeometry = false, pendingChange = false, refreshing = false;
    bool cableDragging = false;
    engine::ModSource grabbedSource = engine::ModSource::None;
    int grabbedSlot = -1;
    Vec3 cableEnd;
    int dropTarget = -1;
    plugins::ui3d::PickRanges ownRanges;
    const plugins::ui3d::PickRanges* pickRanges = &ownRanges;
};
} // namespace ui3d
} // namespace nq::wave
