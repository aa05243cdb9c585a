#pragma once

#include "nq/wave/ui/ModKnob.h"
#include "nq/wave/ui/PanelLayout.h"
#include "nq/wave/ui/WaveLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace nq::wave::ui
{
/** Ondrel's 2D front panel: every control, the modulation source handles and the meters, placed by the
    front panel layout. It is also the container in which sources are dragged onto knobs. */
class PlayView
    : public juce::Component
    , public juce::DragAndDropContainer
    , private juce::Timer
{
public:
    enum class Tab : int
    {
        envelope1 = 0,
        envelope2 = 1,
        lfo1 = 2,
        lfo2 = 3,
        matrix = 4
    };

    /** A value field in linear-bar style: caption, a space and the parameter's value text. */
    class Field : public juce::Slider
    {
    public:
        Field (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& caption);
        ~Field() override;
        juce::String getTextFromValue (double value) override;

    private:
        juce::RangedAudioParameter* parameter;
        juce::String caption;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    /** A drop-down bound to a choice parameter. */
    class Choice : public juce::ComboBox
    {
    public:
        Choice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
        ~Choice() override;

    private:
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
    };

    /** The small labelled tab a modulation source is dragged by; a short click may show its page. */
    class SourceHandle
        : public juce::Component
        , public juce::SettableTooltipClient
    {
    public:
        SourceHandle (engine::ModSource source, const juce::String& label);
        engine::ModSource getSource() const noexcept { return source; }
        const juce::String& getLabel() const noexcept { return label; }
        bool isSelected() const noexcept { return selected; }
        void setSelected (bool isNowSelected);
        std::function<void()> onClick;

        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        engine::ModSource source;
        juce::String label;
        bool selected = false;
    };

    /** A graph in a well: what it draws and a cheap number that changes whenever that does. */
    class Graph : public juce::Component
    {
    public:
        Graph();
        std::function<void (juce::Graphics&, juce::Rectangle<float>)> draw;
        std::function<double()> signature;
        double lastSignature = -1.0;
        /** Stores and repaints when the signature moved; true when it did. */
        bool check();
        void paint (juce::Graphics&) override;
    };

    /** The filter's live response curve. */
    class FilterDisplay : public juce::Component
    {
    public:
        explicit FilterDisplay (WaveProcessor& processor);
        float live (engine::ModTarget target, const juce::String& parameterId) const;
        double signature() const;
        double lastSignature = -1.0;
        void paint (juce::Graphics&) override;

    private:
        WaveProcessor& processor;
    };

    /** One row per active modulation slot in two columns; drag a row to set its amount, the x removes it. */
    class MatrixList : public juce::Component
    {
    public:
        explicit MatrixList (WaveProcessor& processor);
        std::vector<int> slots() const;
        double signature() const;
        double lastSignature = -1.0;
        juce::Rectangle<int> rowBounds (int position) const;
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        WaveProcessor& processor;
        int draggedSlot = -1;
        float dragStartAmount = 0.0f;
    };

    explicit PlayView (WaveProcessor& processor);
    ~PlayView() override;

    ModKnob* addKnob (const juce::String& parameterId);
    Field* addField (const juce::String& parameterId);
    Choice* addChoice (const juce::String& parameterId);
    SourceHandle* addHandle (engine::ModSource source);

    void showTab (Tab tab);
    Tab getTab() const noexcept { return tab; }
    void updateTabs();

    ModKnob* getKnob (const juce::String& parameterId) const;
    SourceHandle* getSourceHandle (engine::ModSource source) const;
    juce::Component* getControl (const juce::String& parameterId) const;
    const PanelLayout& getLayout() const noexcept { return layout; }
    juce::StringArray getBoundParameterIds() const;
    juce::TextButton& getMatrixButton() noexcept { return matrixButton; }
    juce::Slider& getMassSlider() noexcept { return massSlider; }
    const juce::Image& getBackdrop() const noexcept { return backdrop; }

    /** Assigns a source to a knob as a drop does; true when the assignment exists afterwards. */
    bool dropSource (engine::ModSource source, const juce::String& parameterId);

    juce::Component* displayComponent (LayoutDisplay::Kind kind, int index) const;
    juce::Image renderDisplay (LayoutDisplay::Kind kind, int index, float scale);
    double getDisplayState (LayoutDisplay::Kind kind, int index) const;
    juce::StringArray getMatrixRows() const;
    Graph& getGraph (int position) noexcept { return *graphs[static_cast<size_t> (position)]; }
    FilterDisplay& getFilterDisplay() noexcept { return filterDisplay; }
    MatrixList& getMatrixList() noexcept { return matrixList; }

    /** Shows the power-amp selector of the current mode and enables the drive knob unless Digital. */
    void showPowerMode();

    /** Runs one refresh tick as the timer does. */
    void tick() { timerCallback(); }

    /** The meters' smoothed values. */
    float getOutputPeak (int channel) const noexcept { return outputPeak[static_cast<size_t> (channel & 1)]; }
    float getStageLoad() const noexcept { return stageLoad; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void paintBackdrop();

    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;

    static constexpr int meterOutset = 4;

private:
    void timerCallback() override;
    void updateMacroCaptions();
    void updateMeters();
    void paintMeters (juce::Graphics&);
    std::vector<juce::Component*> pageComponents (Tab page) const;
    Graph& addWavetableGraph (int oscillator);
    Graph& addEnvelopeGraph (int envelope);
    Graph& addLfoGraph (int lfo);

    WaveProcessor& processor;
    WaveLookAndFeel lookAndFeel;
    juce::Image backdrop;
    PanelLayout layout;
    std::vector<std::unique_ptr<ModKnob>> knobs;
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<Choice>> choices;
    std::vector<std::unique_ptr<Graph>> graphs; // wavetables 1-3, envelopes 1-2, LFOs 1-2
    std::vector<std::unique_ptr<SourceHandle>> handles;
    std::map<juce::String, juce::Component*> controlMap;
    juce::ToggleButton pingPong;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> pingPongAttachment;
    FilterDisplay filterDisplay;
    juce::Slider massSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> massAttachment;
    juce::Rectangle<int> massMeterBounds;
    float dizoBoost = 0.0f;
    MatrixList matrixList;
    juce::TextButton matrixButton;
    juce::Label hint;
    Tab tab = Tab::envelope1;
    juce::Rectangle<int> outputMeterBounds;
    std::array<float, 2> outputPeak {};
    juce::Rectangle<int> powerMeterBounds;
    float stageLoad = 0.0f;
    int powerModeShown = -1;
    int modulationCountSeen = -1;
    juce::String macroTextSeen;
};

/** A channel's output level for its peak: 0 at -48 dBFS and below, 1 at 0 dBFS and above. */
float outputLevel (float peak);

/** A sunken display well. */
void drawWell (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius);
juce::Font smallFont (float height);

inline const juce::Colour wellBottom { 0xff11151a };
} // namespace nq::wave::ui
