#pragma once

#include "nq/ui3d/Scene.h"
#include "nq/ui3d/SceneInteraction.h"
#include "nq/wave/ui/PanelLayout.h"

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
    bool controlTakesWheel (int id) override;
    bool backgroundDoubleClicked() override;
    juce::String controlName (int id) override;
    juce::String controlValueText (int id) override;

    /** Identifiers of what can be hit: keys are keyIdBase + MIDI note. */
    static constexpr int keyIdBase = 1000;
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

    WaveProcessor& processor;
    ui::PlayView& playView;
    ui::PanelLayout layout { ui::referenceWidth, ui::referenceHeight, {}, {}, {}, {}, {}, {}, {} };
    Scene scene;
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
};
} // namespace ui3d
} // namespace nq::wave
