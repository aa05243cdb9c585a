#pragma once

#include "nq/plugins/ui3d/Scene.h"
#include "nq/plugins/ui3d/SceneController.h"
#include "nq/plugins/ui3d/SceneInteraction.h"
#include "nq/wave/ui/PanelLayout.h"
#include "nq/wave/ui3d/PanelOutlines.h"
#include "nq/wave/ui3d/PanelPrint.h"
#include "nq/wave/ui3d/PatchCables.h"
#include "nq/wave/ui3d/PlateFrame.h"
#include "nq/wave/ui3d/WaveControl.h"
#include "nq/wave/ui3d/WaveKeyboard.h"
#include "nq/wave/ui3d/WavePicks.h"
#include "nq/wave/ui3d/WavePowerStage.h"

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
    modulation assignments and the display states, and reports a burst of changes once.
    The roles it shows are parts of their own: the plate frame (where things stand), the pick ids,
    the keyboard, the patch cables, the printed pictures and the output stage. */
class WaveScene : public plugins::ui3d::SceneInteraction
{
public:
    enum class View : int
    {
        wholeDevice = 0,
        fromAbove = 1,
        keyboard = 2
    };

    using Control = WaveControl;
    using DisplayNode = PanelPrint::DisplayNode;

    WaveScene (WaveProcessor& processor, ui::PlayView& playView);
    ~WaveScene() override;

    /** Told when the scene changed; true when nodes were added, removed, moved, shown or hidden. */
    std::function<void (bool geometryChanged)> onChanged;
    std::function<Ray (juce::Point<float>)> rayForPoint;
    std::function<void (int panelIndex)> onPanelChosen;

    const Scene& getScene() const noexcept { return scene; }
    const ui::PanelLayout& getLayout() const noexcept { return layout; }
    /** The page of the play view the scene shows. */
    int getPage() const noexcept { return page; }

    void refresh();
    /** The one path by which the scene's pieces report a change (see the class comment). */
    void changed (bool geometryChanged);
    /** Changes with a modulation assignment or the page; amounts take no part. */
    double modulationSignature() const;
    /** The largest base-colour channel among nodes whose material carries an image; 0 if none. */
    float getBrightestImageMaterial() const;

    // Where things stand on the plate.
    const PlateFrame& getPlate() const noexcept { return plate; }
    Vec3 pointOnPlate (float x, float y, float height) const noexcept;
    bool layoutPointAt (const Ray& ray, juce::Point<float>& point) const noexcept;
    static Ray rayOnto (Vec3 point) noexcept;

    // Panels and camera.
    int panelAt (const Ray& ray) const noexcept;
    /** Lights the chosen panel's outline; -1 or an index past the panels selects none. */
    void selectPanel (int index);
    const PanelOutlines& getOutlines() const noexcept { return outlines; }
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

    /** Adds the scene's pick ranges to a view's and reads picks through them from then on. */
    void usePickRanges (plugins::ui3d::PickRanges& viewRanges);
    const WavePicks& getPicks() const noexcept { return picks; }

    // The panel's controls and screens.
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
    const PanelPrint& getPrint() const noexcept { return print; }

    // Jacks and cables.
    const PatchCables& getCables() const noexcept { return cables; }
    /** The first jack of the source; zero when it has none. */
    Vec3 getJackCentre (engine::ModSource source) const;
    bool getPlugCentre (int slot, Vec3& position) const;
    /** Assigns the source to a shown, enabled control as a drop on its 2D knob would. */
    bool connect (engine::ModSource source, int controlIndex);

    const WavePowerStage& getPowerStage() const noexcept { return powerStage; }

    // The keyboard.
    const WaveKeyboard& getKeyboard() const noexcept { return keyboard; }
    int keyAt (const Ray& ray) const noexcept;
    void pressKey (int note, float velocity);
    void releaseKey();
    Vec3 getKeyCentre (int note) const noexcept;
    bool isKeyDown (int note) const noexcept;

private:
    using Jack = PatchCables::Jack;
    using Plug = PatchCables::Plug;
    static constexpr float layoutScale = PlateFrame::layoutScale;

    Mat4 onPlate (float x, float y, float height) const noexcept;

    void build();
    void addBody();
    void addPanels();
    void updateSelection();
    void addKeyboard();
    /** Shows every note that is on, from any source, on the keys. */
    void updateKeys();

    void addControl (const ui::LayoutControl& layoutControl);
    void parameterChanged (Control& control);
    void updateControl (Control& control);
    void updateValueImage (Control& control);
    void updateMatrixButton();
    void addDisplays();
    void updateDisplayImage (DisplayNode& display);
    std::shared_ptr<const ImageData> getDisplayImage (ui::LayoutDisplay::Kind kind, int index) const;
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
    int powerMode() const;

    void rebuildPrint();
    juce::String printSignatureNow() const;
    /** The knob's dial centre for rotary kinds, else the middle of its rectangle. */
    static juce::Point<float> centreOf (const Control& control);

    void addSources();
    void rebuildCables();
    void addCable (Vec3 from, Vec3 to, juce::Colour colour, bool dragged);
    const Jack* jackOf (engine::ModSource source) const;
    /** The modulatable knob under the ray, -1 none. */
    int targetControlAt (const Ray& ray) const;
    Vec3 plugPosition (const Control& control, int k) const;
    void jackOrCablePressed (int id, const juce::MouseEvent& event);
    void jackOrCableDragged (int id, const juce::MouseEvent& event);
    void jackOrCableReleased (int id);

    void keyPressed (int note);
    void keyDragged (const juce::MouseEvent& event);

    WaveProcessor& processor;
    ui::PlayView& playView;
    ui::PanelLayout layout { ui::referenceWidth, ui::referenceHeight, {}, {}, {}, {}, {}, {}, {} };
    Scene scene;
    std::vector<std::unique_ptr<Control>> controls;
    PlateFrame plate;
    WavePicks picks;
    WaveKeyboard keyboard;
    PatchCables cables;
    PanelOutlines outlines;
    PanelPrint print;
    WavePowerStage powerStage;
    double modulationKey = -1.0;
    int page = 0;
    Ray lastRay {};
    bool building = false, pendingGeometry = false, pendingChange = false, refreshing = false;

    JUCE_DECLARE_NON_COPYABLE (WaveScene)
};
} // namespace ui3d
} // namespace nq::wave
