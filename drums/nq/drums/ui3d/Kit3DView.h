#pragma once

#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/kit/NoteZones.h"
#include "nq/drums/ui3d/KitBrowser.h"
#include "nq/drums/ui3d/KitScene.h"

#include "nq/plugins/ui/IconTextButton.h"

#include "nq/plugins/ui3d/SceneView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace nq::drums::ui3d
{
/** The 3D studio: the kit, its stands, microphones and room built from the parameters and rendered
    by a scene view. The user orbits, pans and zooms, plays pieces by clicking them, drags
    microphones, opens a small parameter dock and picks models from the browser under it. A 30 Hz
    timer drives the animation; everything here runs on the message thread. */
class Kit3DView : public juce::Component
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
    using Orbit = plugins::ui3d::OrbitCamera;

    /** Where a ray meets a piece: surface 0 top, 1 side, 2 bottom. */
    struct Hit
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

    /** The animation state of one piece. */
    struct PieceMotion
    {
        float strike = 0.0f;
        float age = 10.0f;
        float swingA = 0.0f;
        float swingAVelocity = 0.0f;
        float swingB = 0.0f;
        float swingBVelocity = 0.0f;
        float beater = 0.0f;
        float glow = 0.0f;
    };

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
    Orbit orbitFor (CameraPreset preset) const noexcept;
    static Orbit roomOrbit (const Scene& kit) noexcept;
    void constrain (Orbit& orbit) const noexcept;
    void setCameraPreset (CameraPreset preset, bool animate);
    CameraPreset getCameraPreset() const noexcept { return cameraPreset; }
    void setSelected (Piece piece);
    Piece getSelected() const noexcept { return selected; }
    void setQuality (plugins::ui3d::Quality quality);
    plugins::ui3d::Quality getQuality() const noexcept { return quality; }
    plugins::ui3d::Mat4 projectionMatrix() const noexcept;
    const Orbit& getOrbit() const noexcept { return orbit; }
    /** Moves the camera as a drag would, without a transition (tests and automation). */
    void setOrbit (const Orbit& newOrbit) noexcept { orbit = newOrbit; }
    bool isFreeCamera() const noexcept { return freeCamera; }
    float getTransition() const noexcept { return transition; }

    // Picking and microphones.
    plugins::ui3d::Ray rayThrough (juce::Point<float> point) const noexcept;
    std::optional<Hit> hitAt (juce::Point<float> point) const noexcept;
    std::optional<Piece> pieceAt (juce::Point<float> point) const noexcept;
    std::optional<Zone> zoneFor (const Hit& hit, juce::ModifierKeys modifiers) const noexcept;
    std::optional<juce::Point<float>> getPiecePosition (Piece piece) const noexcept;
    std::optional<juce::Point<float>> getMicPosition (int slot) const noexcept;
    MicPose micPose (int slot, const Scene& kit) const noexcept;
    MicPose micPose (int slot) const noexcept;
    juce::String micName (int slot) const;
    juce::RangedAudioParameter* micDragParameter (int slot) const;
    int micAt (juce::Point<float> point) const noexcept;
    /** The raw value of a piece parameter, 0 when there is none. */
    float value (Piece piece, const char* name) const;
    void closeDock();

    // Frame step, publishing and posing.
    void rebuildSceneIfNeeded();
    void advance (double seconds);
    void publishFrame();
    void requestRender() { publishFrame(); }
    float getMotion (Piece piece) const noexcept;
    const PieceMotion& getPieceMotion (Piece piece) const noexcept { return motion[static_cast<std::size_t> (piece)]; }
    bool poseShared (const Scene& kit, plugins::ui3d::Scene& out, bool still) const;
    /** The current look read from the parameters. */
    KitLook readLook() const;
    /** The renderer's scene for a kit scene at the view's quality. */
    void fillShared (const Scene& kit, plugins::ui3d::Scene& out) const;
    std::shared_ptr<const Scene> getKitScene() const noexcept { return kitScene; }
    const plugins::ui3d::Scene& getSharedScene() const noexcept { return shared; }

    // Dock, browser, snapshot runs.
    void openDock (int target);
    int getDockTarget() const noexcept { return dockTarget; }
    juce::Component* getDock() const noexcept;
    void rebuildBrowser();
    void choose (const KitBrowser::Entry& entry);
    void makeThumbnail (const juce::String& key);
    const juce::StringArray& getThumbnailQueue() const noexcept { return thumbnailQueue; }
    void runSnapshots();
    int getShotIndex() const noexcept { return shotIndex; }
    int getHoverMic() const noexcept { return hoverMic; }
    std::optional<Piece> getHoverPiece() const noexcept { return hoverValid ? std::optional<Piece> (hoverPiece) : std::nullopt; }
    int getHoverNote() const noexcept { return hoverNote; }
    bool hasFailedForGood() const noexcept { return failureReported; }

    plugins::ui3d::SceneView& getSceneView() noexcept { return sceneView; }
    plugins::ui::IconTextButton& getCameraButton (CameraPreset preset) noexcept { return cameraButtons[static_cast<std::size_t> (preset)]; }
    juce::TextButton& getQualityButton() noexcept { return qualityButton; }
    juce::TextButton& getTwoDButton() noexcept { return twoDButton; }

    void updateButtons();
    void layoutButtons();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** The model browser; the editor adds it to its own layout. */
    KitBrowser browser;

private:
    bool advanceMotion (double seconds);
    void advanceSwing (Piece piece, PieceMotion& m, float level, double seconds, bool& moving) const;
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
    Orbit orbit { { 0.0f, 0.0f, 0.0f }, 0.0f, 0.2f, 3.0f, 0.5934120f };
    Orbit orbitFrom { {}, 0.0f, 0.0f, 0.0f, 0.0f };
    Orbit orbitTo = orbit;
    float transition = 1.0f;
    CameraPreset cameraPreset = CameraPreset::overview;
    bool freeCamera = false;
    plugins::ui3d::Quality quality = plugins::ui3d::Quality::medium;
    std::array<PieceMotion, pieceCount> motion {};
    Piece selected = Piece::snare;
    Piece hoverPiece = Piece::snare;
    bool hoverValid = false;
    int hoverNote = -1;
    int hoverMic = -1;
    int pressMic = -1;
    int dockTarget = -1;
    juce::AudioProcessorParameter* dragParameter = nullptr;
    float dragStartValue = 0.0f;
    std::unique_ptr<juce::Component> dock;
    juce::String browserSignature;
    juce::StringArray thumbnailQueue;
    mutable int thumbnailPattern = -1;
    bool needsPublish = true;
    bool dragging = false;
    juce::Point<float> pressPosition;
    Orbit pressOrbit = orbit;
    float micSignature = 0.0f;
    int benchTicks = 0;
    double lastTickSeconds = 0.0;
    std::array<plugins::ui::IconTextButton, 6> cameraButtons;
    juce::TextButton qualityButton;
    juce::TextButton twoDButton { "2D" };
    juce::File shotDir;
    int shotIndex = -1;
    int shotWait = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Kit3DView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Kit3DView)
};
} // namespace nq::drums::ui3d
