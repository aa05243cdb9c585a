#pragma once

#include "nq/piano/ui3d/GrandScene.h"

#include "nq/plugins/ui/IconTextButton.h"
#include "nq/plugins/ui3d/SceneInteraction.h"
#include "nq/plugins/ui3d/SceneView.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace nq::piano
{
class PianoProcessor;
}

namespace nq::piano::ui3d
{
/** The parameter groups the studio's dock shows. */
enum class Group : int
{
    None = 0,
    Body = 1,
    Hammer = 2,
    Strings = 3,
    Action = 4,
    Microphone = 5,
    Room = 6
};

/** The order of the group buttons. */
inline constexpr std::array<Group, 6> groups { Group::Body,   Group::Hammer,     Group::Strings,
                                               Group::Action, Group::Microphone, Group::Room };

juce::Path iconOf (Group group);

/** Colours of the 3D interface. */
inline const juce::Colour grandColour { 0xFFEAB754 };
inline const juce::Colour struckColour { 0xFFFFE3A6 };
inline const juce::Colour resonatingColour { 0xFF7FB4FF };
inline const juce::Colour boardColour { 0xFFFF8F45 };
inline const juce::Colour frameColour { 0xFFFFE2A0 };

/** Target openness of the lid choices closed, half open and open. */
inline constexpr std::array<float, 3> lidOpenness { 0.0f, 0.55f, 1.0f };

/** Sostavo's 3D studio: the instrument in its room, drawn by a scene view, with view buttons, group
    buttons, a lid button and a dock of the selected group's controls. A 30 Hz timer turns parameters
    and the engine's activity into scene builds and motion. It is also the view's interaction: keys
    play, the lid steps, the microphone pair drags and widens, parts select their group.
    Message thread only. */
class GrandPanel
    : public juce::Component
    , public plugins::ui3d::SceneInteraction
    , private juce::Timer
{
public:
    class ParameterDock;
    class Overlay;

    explicit GrandPanel (PianoProcessor& processor);
    ~GrandPanel() override;

    /** Called after the scene view became ready or failed. */
    std::function<void()> onViewStatusChanged;

    void resized() override;

    /** Brings scene and motion up to date; force lets the lid jump and hands the scene over regardless. */
    void refresh (bool force);
    GrandState readState() const;
    void selectGroup (Group group);
    void showView (GrandScene::View view, bool animate);
    void updateButtons();
    /** Sets "lid" to the choice as one gesture. */
    void setLid (int choice);
    int lidState() const;
    static juce::String titleOf (Group group);
    static std::vector<juce::String> parametersOf (Group group);
    void paintOverlay (juce::Graphics&);

    int controlAt (const plugins::ui3d::Ray&) override;
    void controlPressed (int id, const juce::MouseEvent&) override;
    void controlDragged (int id, const juce::MouseEvent&) override;
    void controlReleased (int id, const juce::MouseEvent&) override;
    void controlDoubleClicked (int id) override;
    void controlWheel (int id, float delta) override;
    bool controlTakesWheel (int id) override;
    juce::String controlName (int id) override;
    juce::String controlValueText (int id) override;

    void playKey (int key, float position);
    void releaseKey();
    bool moveMicrophone (const plugins::ui3d::Ray&);

    static constexpr int lidControl = 200;
    static constexpr int microphoneControl = 201;
    static constexpr int partControls = 300;
    /** The pick ids: "key" (0..87), "lid", "microphone" and "part" (one per group, by Group). */
    static void addPickRanges (plugins::ui3d::PickRanges&);

    GrandScene& getScene() noexcept { return grandScene; }
    plugins::ui3d::SceneView& getView() noexcept { return sceneView; }
    const GrandMotion& getLiveMotion() const noexcept { return liveMotion; }
    ParameterDock* getDock() noexcept { return dock.get(); }
    Overlay& getOverlay() noexcept { return *overlay; }
    Group getSelectedGroup() const noexcept { return selectedGroup; }
    plugins::ui::IconTextButton& getViewButton (int index) noexcept { return viewButtons[(std::size_t)index]; }
    plugins::ui::IconTextButton& getGroupButton (int index) noexcept { return groupButtons[(std::size_t)index]; }
    plugins::ui::IconTextButton& getLidButton() noexcept { return lidButton; }
    int getPlayingKey() const noexcept { return playingKey; }
    bool isMicrophoneGestureActive() const noexcept { return micGestureActive; }
    bool isAnimating() const noexcept { return animating; }

private:
    void timerCallback() override;
    void styleButton (plugins::ui::IconTextButton& button, const juce::String& text, const juce::Path& icon,
                      const juce::String& tooltip);
    void setParameterAsGesture (juce::RangedAudioParameter* parameter, float normalised);
    plugins::ui3d::Ray rayAt (const juce::MouseEvent& e) const { return sceneView.rayAt (e.position); }
    // What a pick id names, read through the view's pick ranges.
    bool isKey (int id) const noexcept;
    int keyOf (int id) const noexcept;
    bool isLid (int id) const noexcept;
    bool isMicrophone (int id) const noexcept;
    bool isPart (int id) const noexcept;
    Group partGroup (int id) const noexcept;

    PianoProcessor& processor;
    GrandScene grandScene;
    plugins::ui3d::SceneView sceneView;
    std::unique_ptr<Overlay> overlay;
    std::unique_ptr<ParameterDock> dock;
    Group selectedGroup = Group::None;
    std::array<plugins::ui::IconTextButton, 5> viewButtons;
    std::array<plugins::ui::IconTextButton, 6> groupButtons;
    plugins::ui::IconTextButton lidButton;
    juce::RangedAudioParameter* micPositionParameter = nullptr;
    juce::RangedAudioParameter* micDistanceParameter = nullptr;
    juce::RangedAudioParameter* widthParameter = nullptr;
    juce::RangedAudioParameter* lidParameter = nullptr;
    GrandMotion liveMotion;
    std::array<float, 88> lastStrikes {};
    std::vector<float> keyNorms;
    const BoardData* normBoard = nullptr;
    bool animating = true;
    bool sceneBuilt = false;
    float spinnerAngle = 0.0f;
    int playingKey = -1;
    juce::Point<float> pressPosition;
    bool dragMoved = false;
    int lidAtPress = 0;
    bool micGestureActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrandPanel)
};

/** The card at the studio's right edge with the controls of one group. */
class GrandPanel::ParameterDock : public juce::Component
{
public:
    /** One parameter: the label is its name, and it owns a choice box or a slider bound to the parameter. */
    class Row : public juce::Label
    {
    public:
        Row (juce::AudioProcessorValueTreeState& state, juce::RangedAudioParameter& parameter,
             const juce::String& name);
        ~Row() override;

        std::unique_ptr<juce::ComboBox> choice;
        std::unique_ptr<juce::Slider> slider;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> choiceAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
    };

    ParameterDock (juce::AudioProcessorValueTreeState& state, Group group, const juce::String& title);
    ~ParameterDock() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The display name of a parameter id, translated. */
    static juce::String displayName (const juce::String& id);
    int getNumRows() const noexcept { return (int)rows.size(); }
    Row& getRow (int index) noexcept { return *rows[(std::size_t)index]; }

private:
    juce::Path icon;
    juce::String title;
    std::vector<std::unique_ptr<Row>> rows;
};

/** A transparent layer over the view on which the panel paints its legend and loading display. */
class GrandPanel::Overlay : public juce::Component
{
public:
    explicit Overlay (GrandPanel& owner) : panel (owner) {}
    void paint (juce::Graphics& g) override { panel.paintOverlay (g); }

private:
    GrandPanel& panel;
};
} // namespace nq::piano::ui3d
