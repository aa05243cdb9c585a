/*
 * Takes a tape from the save dialog to a WAV file in steps that each wait for the user: offer
 * opens the chooser, saveChosenFile settles the name and may ask about replacing, and write stores
 * the track. The dialogs answer asynchronously, so the callbacks hold a weak reference and do
 * nothing once the object is gone. A cancelled step ends the path silently; only a failed write is
 * told.
 */
#include "nq/ampsim/editor/TapeSaving.h"

namespace nq::ampsim
{
TapeSaving::Dialogs TapeSaving::Dialogs::messageBoxes()
{
    Dialogs boxes;
    boxes.tell = [] (const juce::String& text)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (TRANS ("Save tape as WAV"))
                                          .withMessage (text)
                                          .withButton (TRANS ("OK")),
                                      nullptr);
    };
    boxes.ask = [] (const juce::String& question, std::function<void (bool)> answer)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                          .withTitle (TRANS ("Save tape as WAV"))
                                          .withMessage (question)
                                          .withButton (TRANS ("Replace"))
                                          .withButton (TRANS ("Cancel")),
                                      [answer] (int result) { answer (result == 1); });
    };
    return boxes;
}

TapeSaving::TapeSaving (TapeRecorder& recorder, const Dialogs& d) : tapeRecorder (recorder), dialogs (d) {}

// Only 1 gives B; every other number gives A.
juce::String TapeSaving::tapeFileName (int tape)
{
    return juce::String ("Brasko Tape ") + (tape == 1 ? "B" : "A") + ".wav";
}

void TapeSaving::offer (int tape)
{
    // Checked before stopping, so asking for an empty tape does not interrupt the recorder.
    if (!tapeRecorder.hasAudio (tape))
        return;
    tapeRecorder.stop();
    const auto initial =
        juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile (tapeFileName (tape));
    // Held as a member because the chooser has to stay alive until its asynchronous dialog has
    // answered.
    chooser = std::make_unique<juce::FileChooser> (TRANS ("Save tape as WAV"), initial, "*.wav", true);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting,
                          [weak = juce::WeakReference<TapeSaving> (this), tape] (const juce::FileChooser& fc)
                          {
                              if (auto* saving = weak.get())
                                  saving->saveChosenFile (tape, fc.getResult());
                          });
}

void TapeSaving::saveChosenFile (int tape, const juce::File& chosen)
{
    // An empty File is what the chooser returns when it is cancelled.
    if (chosen == juce::File())
        return;
    // Replaces any other extension: "take.txt" becomes "take.wav", which the dialog did not check.
    // A typed "take.wav" stays equal to chosen and is written without a second question.
    const auto target = chosen.withFileExtension (".wav");
    // The dialog warned about the name typed only; a name it never showed must not be replaced unasked.
    if (target != chosen && target.exists())
    {
        dialogs.ask (
            TRANS ("{file} already exists. Do you want to replace it?").replace ("{file}", target.getFullPathName()),
            [weak = juce::WeakReference<TapeSaving> (this), tape, target] (bool yes)
            {
                if (auto* saving = weak.get(); saving != nullptr && yes)
                    saving->write (tape, target);
            });
        return;
    }
    write (tape, target);
}

void TapeSaving::write (int tape, const juce::File& target)
{
    if (!tapeRecorder.saveTrack (tape, target))
        dialogs.tell (TRANS ("The tape could not be saved: {file}").replace ("{file}", target.getFullPathName()));
}
} // namespace nq::ampsim
