#pragma once

#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/kit/NoteZones.h"
#include "nq/drums/ui3d/KitBrowser.h"
#include "nq/drums/ui3d/KitMotion.h"
#include "nq/drums/ui3d/KitScene.h"
#include "nq/drums/ui3d/StudioButtons.h"
#include "nq/drums/ui3d/StudioCamera.h"
#include "nq/drums/ui3d/StudioDock.h"
#include "nq/drums/ui3d/StudioPointer.h"
#include "nq/drums/ui3d/StudioStills.h"

#include "nq/plugins/ui3d/SceneView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace nq::drums::ui3d
{
/** Where a ray meets a piece: surface 0 top, 1 side, 2 bottom. */
struct KitHit
{
    Piece piece = Piece::snare;
    int surface = 0;
    float radial = 0.0f; ///< distance from the axis over the radius on a face; 1 on the side
    float axial = 0.0f; ///< metres along the axis: 0 on top, -depth at the bottom
    float distance = 0.0f;
};

/** Where a microphone slot stands; `direction` runs from the capsule into the body. */
struct MicPose
{
    Vec3 position {};
    Vec3 direction { 0.0f, 1.0f, 0.0f };
    bool valid = false;
};

/** The 3D studio: the kit, its stands, microphones and room built from the parameters and rendered
    by a scene view. The user orbits, pans and zooms, plays pieces by clicking them, drags
    microphones, opens a small parameter dock and picks models from the browser under it. A 30 Hz
    timer drives the animation; everything here runs on the message thread. The camera, the
    pointer state, the button row, the dock, the stills it renders and the pieces' motion are
    parts of their own. */
class Kit3DView
    : public juce::Component
    , public juce::SettableTooltipClient
    , public juce::Timer
{
public:
    enum class CameraPreset
    {
        overview = 0,
        drummer = 1,
        front = 2,
        top = 3,
        detail = 4,
        room = 5
    };

    /** The camera state: the 3D kit's orbit camera. */
    using Orbit = StudioCamera::Orbit;
    using Hit = KitHit;
    using HitLevel = std::function<float (Piece)>;

    Kit3DView (juce::AudioProcessorValueTreeState& state, HitLevel hitLevel);
    ~Kit3DView() override;

    std::function<void (Piece)> onPieceSelected;
    std::function<void (int note, float velocity)> onAudition;
    /** Called once, when the view has failed to render. */
    std::function<void()> onFailed;
    std::function<void()> onShow2D;
    /** Called after a camera preset or the quality changed. */
    std::function<void()> onViewChanged;

    // Camera.
    static Orbit roomOrbit (const Scene& kit) noexcept;
    void setCameraPreset (CameraPreset preset, bool animate);
    CameraPreset getCameraPreset() const noexcept { return cameraPreset; }
    void setSelected (Piece piece);
    Piece getSelected() const noexcept { return selected; }
    void setQuality (plugins::ui3d::Quality quality);
    plugins::ui3d::Quality getQuality() const noexcept { return quality; }
    plugins::ui3d::Mat4 projectionMatrix() const noexcept;
    StudioCamera& getCamera() noexcept { return camera; }

    // Picking and microphones.
    std::optional<Hit> hitAt (juce::Point<float> point) const noexcept;
    std::optional<Piece> pieceAt (juce::Point<float> point) const noexcept;
    std::optional<Zone> zoneFor (const Hit& hit, juce::ModifierKeys modifiers) const noexcept;
    std::optional<juce::Point<float>> getMicPosition (int slot) const noexcept;
    MicPose micPose (int slot, const Scene& kit) const noexcept;
    MicPose micPose (int slot) const noexcept;
    juce::String micName (int slot) const;
    juce::RangedAudioParameter* micDragParameter (int slot) const;
    int micAt (juce::Point<float> point) const noexcept;
    /** The raw value of a piece parameter, 0 when there is none. */
    float value (Piece piece, const char* name) const;
    const StudioPointer& getPointer() const noexcept { return pointer; }

    // Frame step, publishing and posing.
    void advance (double seconds);
    void requestRender() { publishFrame(); }
    float getMotion (Piece piece) const noexcept;
    const KitMotion& getKitMotion() const noexcept { return motion; }
    bool poseShared (const Scene& kit, plugins::ui3d::Scene& out, bool still) const;
    /** The renderer's scene for a kit scene at the view's quality. */
    void fillShared (const Scene& kit, plugins::ui3d::Scene& out) const;
    std::shared_ptr<const Scene> getKitScene() const noexcept { return kitScene; }
    const plugins::ui3d::Scene& getSharedScene() const noexcept { return shared; }

    // Dock, browser, stills.
    void openDock (int target);
    const StudioDock& getDock() const noexcept { return docked; }
    void rebuildBrowser();
    void choose (const KitBrowser::Entry& entry);
    /** Renders the thumbnail of a browser card off-screen. */
    void makeThumbnail (const juce::String& key);
    const StudioStills& getStills() const noexcept { return stills; }

    plugins::ui3d::SceneView& getSceneView() noexcept { return sceneView; }
    StudioButtons& getButtons() noexcept { return buttons; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void timerCallback() override;

    /** The model browser; the editor adds it to its own layout. */
    KitBrowser browser;

private:
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    Orbit orbitFor (CameraPreset preset) const noexcept;
    void constrain (Orbit& orbit) const noexcept;
    void updateButtons();
    void layoutButtons();
    plugins::ui3d::Ray rayThrough (juce::Point<float> point) const noexcept;
    std::optional<juce::Point<float>> getPiecePosition (Piece piece) const noexcept;
    void closeDock();
    void rebuildSceneIfNeeded();
    void publishFrame();
    /** The current look read from the parameters. */
    KitLook readLook() const;
    void runSnapshots();

    bool advanceMotion (double seconds);
    void pushCamera();
    Mat4 micNodeMatrix (const Scene& kit, const Node& node) const noexcept;
    void finishDrag();
    static plugins::ui3d::OrbitCamera toCamera (const Orbit& orbit) noexcept;

    juce::AudioProcessorValueTreeState& state;
    HitLevel hitLevel;
    plugins::ui3d::SceneView sceneView;
    bool failureReported = false;
    plugins::ui3d::Scene shared;
    bool sharedValid = false;
    std::shared_ptr<const Scene> kitScene;
    KitLook look;
    bool lookValid = false;
    StudioCamera camera;
    CameraPreset cameraPreset = CameraPreset::overview;
    plugins::ui3d::Quality quality = plugins::ui3d::Quality::medium;
    KitMotion motion;
    Piece selected = Piece::snare;
    StudioPointer pointer;
    StudioDock docked;
    juce::String browserSignature;
    StudioStills stills;
    bool needsPublish = true;
    float micSignature = 0.0f;
    int benchTicks = 0;
    double lastTickSeconds = 0.0;
    StudioButtons buttons;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Kit3DView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Kit3DView)
};
} // namespace nq::drums::ui3d
