#pragma once

#include "nq/ampsim/editor/TapeSaving.h"
#include "nq/ampsim/recorder/TapeRecorder.h"

#include "nq/plugins/player/Metronome.h"
#include "nq/plugins/ui/IconTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace nq::ampsim
{
/** The editor's strip for the rig's two-track tape recorder and its metronome: transport and
    metronome controls in a header row and, when open, a loop strip with a bar grid and a row per
    tape. It owns no audio state; a 15 Hz timer reads the recorder and the metronome back into the
    controls. Message thread only. */
class RecorderPanel
    : public juce::Component
    , private juce::Timer
{
public:
    struct Track
    {
        plugins::ui::IconTextButton recordButton, muteButton, eraseButton, saveButton;
        juce::Slider volumeSlider;
    };

    /** How the panel asks and tells the user about saving; message boxes unless replaced. */
    using Dialogs = TapeSaving::Dialogs;

    static constexpr int closedHeight = 38;
    static constexpr int openHeight = 156;

    std::function<void()> onOpenChanged;
    Dialogs dialogs;

    RecorderPanel (TapeRecorder& recorder, plugins::player::Metronome& metronome);
    ~RecorderPanel() override;

    void setOpen (bool shouldBeOpen);
    bool isOpen() const noexcept { return open; }
    /** 0 record tape A, 1 record tape B, 2 play, 3 stop, 4 loop; others are ignored. */
    void pressKey (int key);
    void startRecording (int tape);
    void setCountIn (bool shouldCountIn);
    void setLoopBars (int firstBar, int barCount);
    void refresh();
    /** Offers to save the tape as a WAV file. */
    void saveTrack (int tape);
    /** What the save dialog's answer does: nothing for no file, else writes the tape as ".wav",
        asking first when the changed name hits an existing file, and tells a failed write. */
    void saveChosenFile (int tape, const juce::File& chosen);

    double barSeconds() const;
    double viewSeconds() const;
    int barAt (int x) const;
    juce::Rectangle<int> loopStripBounds() const;
    juce::Rectangle<int> overviewBounds (int tape) const;
    /** "Brasko Tape A.wav" or "Brasko Tape B.wav". */
    static juce::String tapeFileName (int tape);
    /** "1:05" for 65.7 seconds. */
    static juce::String timeText (double seconds);

    plugins::ui::IconTextButton& getRecorderButton() noexcept { return recorderButton; }
    plugins::ui::IconTextButton& getPlayButton() noexcept { return playButton; }
    plugins::ui::IconTextButton& getLoopButton() noexcept { return loopButton; }
    juce::Slider& getTempoSlider() noexcept { return tempoSlider; }
    juce::ComboBox& getSignatureBox() noexcept { return signatureBox; }
    juce::Label& getTimeLabel() noexcept { return timeLabel; }
    juce::Label& getDawLabel() noexcept { return dawLabel; }
    Track& getTrack (int tape) noexcept { return tracks[(size_t)tape]; }
    juce::FileChooser* getChooser() const noexcept { return saving.getChooser(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;
    void setUpButton (plugins::ui::IconTextButton& button, const juce::String& tooltip);
    bool inLoopStrip (juce::Point<int> position) const;
    void paintTape (juce::Graphics& g, int tape, int recording);

    TapeRecorder& tapeRecorder;
    plugins::player::Metronome& metronome;
    plugins::ui::IconTextButton recorderButton, playButton, stopButton, loopButton, metronomeButton, countInButton;
    juce::Slider tempoSlider, volumeSlider;
    juce::ComboBox signatureBox;
    juce::Label timeLabel, dawLabel;
    std::array<Track, 2> tracks;
    std::array<std::vector<float>, 2> overviews;
    TapeSaving saving;
    bool open = false;
    bool hostTimeShown = false;
    bool countIn = true;
    int lastRecordedTrack = 0;
    int dragAnchorBar = -1;
    bool dragging = false;
    int refreshCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderPanel)
};
} // namespace nq::ampsim
