#pragma once

#include "nq/piano/board/BoardData.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace nq::piano
{
class PianoProcessor;
}

namespace nq::piano::ui
{
/** The case's depth at board x: the deepest point where the outline crosses x, 0 when it never does. */
float depthAt (const std::vector<BoardData::ViewPoint>& outline, float x);

/** The piano seen from above, drawn live from the engine's activity: keys to play, a microphone to drag
    and a lid to cycle. Binds the board of the model in effect when it is built; the editor builds a new
    one when the model changes. Message thread only. */
class InstrumentView
    : public juce::Component
    , public juce::TooltipClient
    , private juce::Timer
{
public:
    struct KeyVisual
    {
        juce::Rectangle<float> bounds;
        juce::Point<float> stringStart, stringEnd;
        bool black = false;
        bool onFirstBridge = false;
        bool damped = false;
        int strings = 1;
        float strikeRatio = 0.0f;
        float level = 0.0f;
        float resonance = 0.0f;
        float boardLevel = 0.0f;
        float damperLift = 0.0f;
        float keyDown = 0.0f;
        float strikeFlash = 0.0f;
        int strikeCount = 0;
    };

    /** Target openness of the lid choices closed, half open and open. */
    static constexpr std::array<float, 3> lidOpenness { 0.0f, 0.55f, 1.0f };

    explicit InstrumentView (PianoProcessor& processor);
    ~InstrumentView() override;

    void paint (juce::Graphics&) override;
    void resized() override { layout(); }
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

    void layout();
    /** Reads the engine and the lid and updates what is drawn; immediate lets the lid jump to its target. */
    void refresh (bool immediate);

    int keyAt (juce::Point<float> point) const;
    juce::Rectangle<float> getKeyBounds (int note) const;
    float getStringGlow (int note) const;
    juce::Point<float> toScreen (float x, float y) const noexcept
    {
        return { scaleX * x + offsetX, scaleY * y + offsetY };
    }
    juce::Point<float> microphoneCentre() const;
    int lidState() const;
    bool isOpen() const { return lidState() > 0; }
    void setLid (int choice);
    void setOpen (bool open) { setLid (open ? 2 : 0); }
    void playKey (int index, juce::Point<float> position);
    void releaseKey();

    juce::Rectangle<float> getHeaderArea() const noexcept { return headerArea; }
    juce::Rectangle<float> getInstrumentArea() const noexcept { return instrumentArea; }
    juce::Rectangle<float> getKeyboardArea() const noexcept { return keyboardArea; }
    juce::Rectangle<float> getPedalArea() const noexcept { return pedalArea; }
    juce::Rectangle<float> getLidButtonArea() const noexcept { return lidButtonArea; }
    float getOpenness() const noexcept { return openness; }
    bool isDraggingMicrophone() const noexcept { return draggingMicrophone; }
    int getPlayingKey() const noexcept { return playingKey; }
    /** The cached drawing of everything inside the case that never moves. */
    const juce::Image& getInsideLayer() const noexcept { return insideLayer; }

private:
    void timerCallback() override { refresh (false); }
    void cycleLid();
    bool onMicrophone (juce::Point<float> point) const;
    float nearLine() const noexcept { return instrumentArea.getY() + 0.7f * instrumentArea.getHeight(); }
    void renderInsideLayer (float scale);
    void paintInsideStatic (juce::Graphics&) const;
    void paintInsideDynamic (juce::Graphics&) const;
    void paintCover (juce::Graphics&) const;
    void paintKeyboard (juce::Graphics&) const;
    void paintMicrophone (juce::Graphics&) const;
    void paintHeader (juce::Graphics&) const;
    juce::Path frameBar (int index) const;

    PianoProcessor& processor;
    const BoardData* board = nullptr;
    std::array<KeyVisual, 88> keys {};
    std::vector<float> keyNorms;
    juce::Rectangle<float> headerArea, instrumentArea, keyboardArea, pedalArea, lidButtonArea;
    juce::Path caseOutline, boardOutline;
    float scaleX = 1.0f, offsetX = 0.0f, scaleY = 1.0f, offsetY = 0.0f;
    float maxDepth = 0.0f;
    juce::RangedAudioParameter* micPositionParameter = nullptr;
    juce::RangedAudioParameter* micDistanceParameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> micPositionAttachment, micDistanceAttachment;
    float micPositionNorm = 0.0f, micDistanceNorm = 0.0f;
    bool lidOpen = false;
    float openness = 0.0f;
    float frameLevel = 0.0f;
    float sustainShown = 0.0f;
    bool unaCordaShown = false, sostenutoShown = false;
    float phase = 0.0f;
    bool draggingMicrophone = false;
    int playingKey = -1;
    juce::Point<float> hoverPoint { -1.0f, -1.0f };
    bool repaintPending = true;
    juce::Image insideLayer;
    float layerScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentView)
};
} // namespace nq::piano::ui
