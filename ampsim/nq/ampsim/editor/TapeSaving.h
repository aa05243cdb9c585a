#pragma once

#include "nq/ampsim/recorder/TapeRecorder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace nq::ampsim
{
/**
    Saves a tape of the recorder as a WAV file for the recorder strip: the save dialog, the ".wav"
    name, a question before replacing a file the dialog never showed, and a message when writing
    fails. It asks and tells through the dialogs it is given. Message thread.
*/
class TapeSaving
{
public:
    /** How saving asks and tells the user; message boxes unless replaced. */
    struct Dialogs
    {
        std::function<void (const juce::String& text)> tell;
        std::function<void (const juce::String& question, std::function<void (bool yes)> answer)> ask;

        /** Warning and question boxes titled "Save tape as WAV". */
        static Dialogs messageBoxes();
    };

    /** Saving of the recorder's tapes through the dialogs, which must outlive it. */
    TapeSaving (TapeRecorder& recorder, const Dialogs& dialogs);

    /** Stops the recorder and offers to save a tape that holds audio. */
    void offer (int tape);
    /** What the save dialog's answer does: nothing for no file, else writes the tape as ".wav",
        asking first when the changed name hits an existing file, and tells a failed write. */
    void saveChosenFile (int tape, const juce::File& chosen);

    juce::FileChooser* getChooser() const noexcept { return chooser.get(); }

    /** "Brasko Tape A.wav" or "Brasko Tape B.wav". */
    static juce::String tapeFileName (int tape);

private:
    void write (int tape, const juce::File& target);

    TapeRecorder& tapeRecorder;
    const Dialogs& dialogs;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TapeSaving)
    JUCE_DECLARE_NON_COPYABLE (TapeSaving)
};
} // namespace nq::ampsim
