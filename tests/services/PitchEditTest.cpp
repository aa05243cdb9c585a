/*
 * Tests pitch analysis and pitch editing of audio clips with synthetic melodies whose notes are
 * known beforehand. importMelody writes such a line to a file outside the project and imports it;
 * the tests then follow the clip through analysis, rendering, undo and removal. Applying edits
 * points the clip at a new file in the Audio folder and records the uncorrected file and the edit
 * numbers as two properties of its state. notePitches analyses the rendered files again, so the
 * audible result is checked along with the stored numbers. The last test stands apart and compares
 * German translations of the messages.
 */
#include "ServicesFixture.h"

#include <NqDawTranslations.h>
#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/Translator.h"

#include "nq/services/clips/AudioEditService.h"
#include "nq/services/clips/ClipService.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/te/model/WaveAudioClip.h"

using nq::dsp::pitch::NoteEdit;
using nq::services::AudioEditService;
using nq::services::ClipService;

namespace
{
constexpr double rate = 48000.0;
// Each note fills a slot of 0.4 + 0.1 = 0.5 s, so three notes last 1.5 s or 72000 samples at 48
// kHz. The generator, the measuring windows and the expected lengths all rest on these values and
// must change together.
constexpr double noteSeconds = 0.4, gapSeconds = 0.1;

/** A sung-like line: a harmonic tone per note (MIDI numbers), short silences between them. */
std::function<float (int, int)> melody (std::vector<double> midiNotes)
{
    // The channel argument is ignored, so a stereo file carries the same line on both sides.
    return [notes = std::move (midiNotes)] (int, int i)
    {
        const double t = i / rate;
        // The slot number, rounded down. At t = 0.75 s the index is 1 and the note has run for
        // 0.25 s, so it sounds; at t = 0.45 s the index is 0 and 0.45 is past the 0.4 s of the
        // note, so it is silent.
        const auto index = (size_t)(t / (noteSeconds + gapSeconds));
        const double inNote = t - (double)index * (noteSeconds + gapSeconds);
        if (index >= notes.size() || inNote >= noteSeconds)
            return 0.0f;
        // MIDI note 69 is 440 Hz and twelve semitones double the frequency, so note 57 gives 220
        // Hz.
        const double hz = 440.0 * std::pow (2.0, (notes[index] - 69.0) / 12.0);
        // Four partials, each with amplitude 1/k. Their sum cannot exceed 1 + 1/2 + 1/3 + 1/4 =
        // 2.08, so the factor 0.3 keeps the signal below 0.63 and leaves headroom. Time counts
        // from the note's start, so every note begins at phase zero.
        double sum = 0.0;
        for (int k = 1; k <= 4; ++k)
            sum += std::sin (2.0 * juce::MathConstants<double>::pi * hz * k * inNote) / k;
        return (float)(0.3 * sum);
    };
}

/** The median pitch of the middle of each note of a file, found by the library's own analysis. */
std::vector<float> notePitches (const juce::File& file, size_t count)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded here and an empty result returned.
    EXPECT_NE (reader, nullptr);
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    const auto mono = AudioEditService::monoOf (buffer);
    const auto curve = nq::dsp::pitch::analysePitch (mono, reader->sampleRate, {});
    std::vector<float> result;
    for (size_t n = 0; n < count; ++n)
    {
        // The window runs from 0.1 to 0.3 s within the 0.4 s note, clear of its onset and end. For
        // the second note that is 0.6 to 0.8 s, or about frames 120 to 160 at a hop of 0.005 s.
        const double start = (double)n * (noteSeconds + gapSeconds) + 0.1;
        result.push_back (nq::dsp::pitch::medianSemitones (curve, (size_t)(start / curve.hopSeconds),
                                                           (size_t)((start + 0.2) / curve.hopSeconds)));
    }
    return result;
}

// An edit that only moves the note; the other fields keep their defaults.
NoteEdit shiftBy (float semitones)
{
    NoteEdit edit;
    edit.shiftSemitones = semitones;
    return edit;
}
} // namespace

class PitchEditTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        clips = std::make_unique<ClipService> (*projectService);
        audioEdits = std::make_unique<AudioEditService> (*projectService);
        track = &addTrack ("Vocals");
    }
    void TearDown() override
    {
        audioEdits.reset();
        clips.reset();
        ServicesTest::TearDown();
    }

    nq::te::WaveAudioClip& importMelody (const juce::String& fileName, std::vector<double> notes, int channels = 1)
    {
        // The length has to be worked out before the notes are moved into the generator below,
        // which leaves the vector without its contents.
        const double seconds = (double)notes.size() * (noteSeconds + gapSeconds);
        auto file = folder / ("outside/" + fileName);
        nq::test::writeWav (file, seconds, rate, channels, melody (std::move (notes)));
        auto id = clips->importAudioFile (*track, file, 0.0);
        EXPECT_TRUE (id) << nq::test::messageOf (id);
        return *audioEdits->findAudioClip (*id);
    }

    juce::File audioFolder() const { return projectService->getProjectFolder().getChildFile ("Audio"); }

    std::unique_ptr<ClipService> clips;
    std::unique_ptr<AudioEditService> audioEdits;
    // Not owned: it points at the track that SetUp adds to the open project.
    nq::te::AudioTrack* track = nullptr;
};

TEST_F (PitchEditTest, AnalysisFindsTheNotesAndIsKeptPerFileVersion)
{
    auto& clip = importMelody ("Line.wav", { 57.0, 59.0, 62.0 });
    const auto id = clip.itemID.toString();
    auto analysis = audioEdits->analysePitch (id);
    ASSERT_TRUE (analysis) << nq::test::messageOf (analysis);
    // A reference into the analysis held by the variable above. It stays usable after the file is
    // analysed again, because that result is a separate object.
    const auto& notes = (*analysis)->notes;
    ASSERT_EQ (notes.size(), 3u);
    const float expected[] { 57.0f, 59.0f, 62.0f };
    for (size_t n = 0; n < 3; ++n)
        EXPECT_NEAR (notes[n].medianPitch, expected[n], 0.1f) << n;
    EXPECT_NEAR ((*analysis)->durationSeconds, 1.5, 1e-9);
    EXPECT_DOUBLE_EQ ((*analysis)->curve.hopSeconds, 0.005);

    // Compares addresses and not contents: the second call must hand out the very same result.
    EXPECT_EQ (audioEdits->analysePitch (id)->get(), analysis->get()) << "the same file version is analysed once";

    // A newer version of the file on disk is analysed again; the old analysis stays valid.
    const auto file = clip.getOriginalFile();
    nq::test::writeWav (file, 1.0, rate, 1, melody ({ 64.0, 65.0 }));
    // Rewriting the file may happen within one tick of the file clock. Moving its time on by ten
    // seconds makes the new version differ for certain.
    file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (10.0));
    auto newer = audioEdits->analysePitch (id);
    ASSERT_TRUE (newer);
    EXPECT_NE (newer->get(), analysis->get());
    EXPECT_EQ ((*newer)->notes.size(), 2u);
    EXPECT_EQ ((*analysis)->notes.size(), 3u);
}

TEST_F (PitchEditTest, StoredEditsAreReadInGroupsOfTenPerNote)
{
    auto& clip = importMelody ("Line.wav", { 57.0, 59.0, 62.0 });
    const auto id = clip.itemID.toString();
    // The number of edits returned follows the notes found, so the count of three is settled
    // first.
    ASSERT_EQ ((*audioEdits->analysePitch (id))->notes.size(), 3u);

    // Builds 25 numbers, "1.5" to "25.5", with the one at index 12 replaced by a word. Indices 0
    // to 9 belong to the first note and 10 to 19 to the second; only 20 to 24 are left for the
    // third. Within a group the shift comes first, straighten third and the volume last, so the
    // second note reads 11.5 as its shift and 20.5 as its volume.
    juce::StringArray numbers;
    for (int i = 0; i < 25; ++i)
        numbers.add (i == 12 ? "loud" : juce::String (i + 1) + ".5");
    clip.state.setProperty (AudioEditService::pitchEditsProperty, numbers.joinIntoString (" "), nullptr);

    auto edits = audioEdits->getPitchEdits (id);
    ASSERT_TRUE (edits);
    ASSERT_EQ (edits->size(), 3u);
    EXPECT_FLOAT_EQ ((*edits)[0].shiftSemitones, 1.5f);
    EXPECT_FLOAT_EQ ((*edits)[0].volumeDb, 10.5f);
    EXPECT_FLOAT_EQ ((*edits)[1].shiftSemitones, 11.5f);
    EXPECT_FLOAT_EQ ((*edits)[1].straighten, 0.0f) << "text that is no number reads as 0";
    EXPECT_FLOAT_EQ ((*edits)[1].volumeDb, 20.5f);
    // An incomplete group is dropped as a whole: the shift stays 0 although its number, 21.5, is
    // present in the text.
    EXPECT_FLOAT_EQ ((*edits)[2].shiftSemitones, 0.0f) << "only five numbers for the third note";
    EXPECT_FLOAT_EQ ((*edits)[2].quantize, 0.0f);

    EXPECT_EQ (nq::test::messageOf (audioEdits->getPitchEdits ("424242")), "This is not an audio clip.");
}

TEST_F (PitchEditTest, EditsRenderANewFileAndKeepTheUncorrectedOne)
{
    auto& clip = importMelody ("Line.wav", { 57.0, 59.0, 62.0 }, 2);
    const auto id = clip.itemID.toString();
    const auto uncorrected = clip.getOriginalFile();

    NoteEdit edit = shiftBy (2.0f);
    edit.tiltEndCents = -1.5f;
    // Four edits for three notes: the surplus one must neither fail nor disturb the others.
    ASSERT_TRUE (audioEdits->applyPitchEdits (id, { edit, NoteEdit {}, shiftBy (1.23456f), shiftBy (5.0f) }))
        << "one edit more than notes";
    EXPECT_EQ (undoNames().strings.getLast(), "Edit pitch");
    const auto first = clip.getOriginalFile();
    EXPECT_EQ (first, audioFolder().getChildFile ("Line Tonhoehe.wav"));
    // The source is stored relative to the project folder and not as a full path.
    EXPECT_EQ (clip.state[AudioEditService::pitchSourceProperty].toString(), "Audio/Line.wav");
    const auto zeros = juce::String ("0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000");
    // Ten numbers per edit with four decimals each, so 1.23456 is rounded to 1.2346 and the tilt
    // of -1.5 stands seventh. substring (7) cuts one "0.0000 " from the ten zeros, which leaves
    // the nine that follow the 5.0000 of the last edit.
    EXPECT_EQ (clip.state[AudioEditService::pitchEditsProperty].toString(),
               "2.0000 0.0000 0.0000 0.0000 0.0000 0.0000 -1.5000 0.0000 0.0000 0.0000 " + zeros +
                   " 1.2346 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 5.0000 " +
                   zeros.substring (7));

    // The notes were 57, 59 and 62. With shifts of 2, 0 and 1.2346 they should be measured as 59,
    // 59 and 63.2346.
    const auto pitches = notePitches (first, 3);
    ASSERT_EQ (pitches.size(), 3u);
    EXPECT_NEAR (pitches[0], 59.0f, 0.15f) << "moved up two semitones";
    EXPECT_NEAR (pitches[1], 59.0f, 0.15f) << "left as sung";
    EXPECT_NEAR (pitches[2], 63.2346f, 0.15f);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (first));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    // 1.5 s at 48 kHz: changing the pitch must not change the length. The file also keeps both
    // channels and is written in floating point.
    EXPECT_EQ (reader->lengthInSamples, 72000);
    EXPECT_TRUE (reader->usesFloatingPointData);

    auto stored = audioEdits->getPitchEdits (id);
    ASSERT_TRUE (stored);
    ASSERT_EQ (stored->size(), 3u) << "the fourth edit is written but has no note";
    // What is read back is the rounded number from the text, not the 1.23456 that was passed in.
    EXPECT_FLOAT_EQ ((*stored)[2].shiftSemitones, 1.2346f);
    EXPECT_FLOAT_EQ ((*stored)[0].tiltEndCents, -1.5f);

    // Again: the next free name, still based on the uncorrected file.
    ASSERT_TRUE (audioEdits->applyPitchEdits (id, { shiftBy (-1.0f) }));
    EXPECT_EQ (clip.getOriginalFile(), audioFolder().getChildFile ("Line Tonhoehe2.wav"));
    EXPECT_EQ (clip.state[AudioEditService::pitchSourceProperty].toString(), "Audio/Line.wav");
    EXPECT_NEAR (notePitches (clip.getOriginalFile(), 1)[0], 56.0f, 0.15f) << "computed from the uncorrected audio";
    // The first render must stay on disk, because the undo below points the clip back at it.
    EXPECT_TRUE (first.existsAsFile());

    // Each application is one undo step that covers the file and both properties. The first undo
    // returns to the first render with its numbers, the second to the imported file with neither
    // property set.
    ASSERT_TRUE (projectService->undo());
    EXPECT_EQ (clip.getOriginalFile(), first);
    EXPECT_TRUE (clip.state[AudioEditService::pitchEditsProperty].toString().startsWith ("2.0000"));
    ASSERT_TRUE (projectService->undo());
    EXPECT_EQ (clip.getOriginalFile(), uncorrected);
    EXPECT_FALSE (clip.state.hasProperty (AudioEditService::pitchSourceProperty));
    EXPECT_FALSE (clip.state.hasProperty (AudioEditService::pitchEditsProperty));
}

TEST_F (PitchEditTest, NeutralEditsRemovePitchEditing)
{
    auto& clip = importMelody ("Line.wav", { 57.0, 59.0 });
    const auto id = clip.itemID.toString();
    const auto uncorrected = clip.getOriginalFile();
    // Values for keeping the start and end change nothing by themselves, so an edit holding only
    // these counts as neutral.
    NoteEdit shapeOnly;
    shapeOnly.keepStart = 0.3f;
    shapeOnly.keepEnd = 0.5f;

    // Both ways of saying "no change": no edits at all, and edits that have no effect. Each pass
    // first applies a real shift, so that there is something to remove.
    for (const auto& neutral : { std::vector<NoteEdit> {}, std::vector<NoteEdit> { shapeOnly, NoteEdit {} } })
    {
        ASSERT_TRUE (audioEdits->applyPitchEdits (id, { shiftBy (1.0f) }));
        const auto corrected = clip.getOriginalFile();
        ASSERT_NE (corrected, uncorrected);
        ASSERT_TRUE (audioEdits->applyPitchEdits (id, neutral));
        EXPECT_EQ (undoNames().strings.getLast(), "Remove pitch editing");
        EXPECT_EQ (clip.getOriginalFile(), uncorrected);
        EXPECT_FALSE (clip.state.hasProperty (AudioEditService::pitchSourceProperty));
        EXPECT_FALSE (clip.state.hasProperty (AudioEditService::pitchEditsProperty));
        // Removing the editing only repoints the clip; the rendered file is not deleted.
        EXPECT_TRUE (corrected.existsAsFile());
    }

    auto& plain = importMelody ("Other.wav", { 60.0 });
    // Taken after the import, so a difference could only come from the call under test.
    const auto before = undoNames();
    ASSERT_TRUE (audioEdits->applyPitchEdits (plain.itemID.toString(), {})) << "also on a clip that never had any";
    EXPECT_EQ (undoNames(), before) << "a step that changes nothing is not listed";
    EXPECT_FALSE (plain.state.hasProperty (AudioEditService::pitchEditsProperty));
}

TEST_F (PitchEditTest, ADeletedUncorrectedFileMakesTheCurrentOneTheBase)
{
    auto& clip = importMelody ("Line.wav", { 57.0, 59.0 });
    const auto id = clip.itemID.toString();
    ASSERT_TRUE (audioEdits->applyPitchEdits (id, { shiftBy (2.0f) }));
    const auto corrected = clip.getOriginalFile();
    // Only the file is deleted; the clip's state still names it as the source.
    ASSERT_TRUE (audioFolder().getChildFile ("Line.wav").deleteFile());

    EXPECT_EQ (audioEdits->getOriginalFile (id), corrected);
    ASSERT_TRUE (audioEdits->applyPitchEdits (id, { NoteEdit {}, shiftBy (1.0f) }));
    // The new name is built from the base's name. The base is now "Line Tonhoehe", hence the
    // doubled suffix.
    EXPECT_EQ (clip.getOriginalFile(), audioFolder().getChildFile ("Line Tonhoehe Tonhoehe.wav"));
    EXPECT_EQ (clip.state[AudioEditService::pitchSourceProperty].toString(), "Audio/Line Tonhoehe.wav");
    const auto pitches = notePitches (clip.getOriginalFile(), 2);
    // The first note stays at 57 + 2 = 59 from the earlier render, and the second goes from 59 to
    // 60. The missing file cannot be computed from, so the earlier shift can no longer be taken
    // out.
    EXPECT_NEAR (pitches[0], 59.0f, 0.15f) << "the earlier correction is the base now";
    EXPECT_NEAR (pitches[1], 60.0f, 0.15f);
}

TEST_F (PitchEditTest, RefusalsLeaveTheClipAlone)
{
    auto& clip = importMelody ("Line.wav", { 57.0, 59.0 });
    const auto id = clip.itemID.toString();
    const auto noise = folder / "outside/Noise.wav";
    // Noise between -0.1 and 0.1 has no pitch to find. The fixed seed makes each run the same, and
    // the lambda is mutable because drawing a number changes the captured generator.
    nq::test::writeWav (noise, 1.0, rate, 1,
                        [random = juce::Random (7)] (int, int) mutable { return random.nextFloat() * 0.2f - 0.1f; });
    const auto silentId = *clips->importAudioFile (*track, noise, 2.0);
    auto& broken = importMelody ("Broken.wav", { 60.0 });
    // Spoiled only after the import, so that the import succeeds and the failure shows when the
    // edits are applied.
    ASSERT_TRUE (broken.getOriginalFile().replaceWithText ("not audio"));
    // Recorded once the clips are in place; none of the refusals that follow may add an undo step.
    const auto before = undoNames();

    auto silentAnalysis = audioEdits->analysePitch (silentId);
    ASSERT_TRUE (silentAnalysis) << "no notes is a result, not an error";
    EXPECT_TRUE ((*silentAnalysis)->notes.empty());

    // Reversal stops only the applying of edits. The clip stays reversed while the table below
    // runs, since its first entry expects exactly that refusal.
    clip.setIsReversed (true);
    EXPECT_TRUE (audioEdits->analysePitch (id)) << "reversed clips can be analysed";
    const std::pair<juce::String, juce::String> refused[] {
        { id, "Not possible on reversed clips. Turn off \"Reverse\" first." },
        { silentId, "No notes found. Pitch editing needs a single voice or instrument, not chords." },
        { broken.itemID.toString(), "The audio file is not readable: " + broken.getOriginalFile().getFullPathName() },
        { "424242", "This is not an audio clip." },
    };
    for (const auto& [clipId, message] : refused)
        EXPECT_EQ (nq::test::messageOf (audioEdits->applyPitchEdits (clipId, { shiftBy (1.0f) })), message);
    // Turned off again, so that the next refusal comes from the baked track and not from the
    // reversal.
    clip.setIsReversed (false);

    nq::te::setFrozen (*track, true, nq::te::FreezeType::individualFreeze, nullptr);
    EXPECT_EQ (nq::test::messageOf (audioEdits->applyPitchEdits (id, { shiftBy (1.0f) })),
               "\"Vocals\" is baked. To edit it, unbake it first (track header or inspector).");
    EXPECT_EQ (undoNames(), before);
    EXPECT_FALSE (clip.state.hasProperty (AudioEditService::pitchEditsProperty));
    // A refusal must not leave a rendered file behind either.
    EXPECT_FALSE (audioFolder().getChildFile ("Line Tonhoehe.wav").exists());
}

TEST_F (PitchEditTest, ProcessingAPitchEditedClipEndsItsPitchEditing)
{
    auto& clip = importMelody ("Line.wav", { 57.0, 59.0 });
    const auto id = clip.itemID.toString();
    ASSERT_TRUE (audioEdits->applyPitchEdits (id, { shiftBy (2.0f) }));
    // Inverting the phase processes the clip into different audio. The recorded source would no
    // longer match what is heard, so both properties have to go and the edits read as neutral.
    ASSERT_TRUE (clips->invertPhase ({ id }));
    EXPECT_FALSE (clip.state.hasProperty (AudioEditService::pitchSourceProperty));
    EXPECT_FALSE (clip.state.hasProperty (AudioEditService::pitchEditsProperty));
    EXPECT_EQ (audioEdits->getOriginalFile (id), clip.getOriginalFile())
        << "the processed file is the base from now on";
    auto edits = audioEdits->getPitchEdits (id);
    ASSERT_TRUE (edits);
    for (const auto& e : *edits)
        EXPECT_FLOAT_EQ (e.shiftSemitones, 0.0f);
}

TEST (PitchEditTexts, GermanEntriesAreTheGivenOnes)
{
    // The app's own table is added to the foundation's, so texts from either can be found.
    auto tables = nq::plugins::i18n::foundationTranslations();
    tables.push_back (
        { nq::plugins::i18n::Language::German, NqDawTranslations::de_txtSize, NqDawTranslations::de_txt });
    nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::German, tables);
    // Placeholders such as {path} must stand unchanged in the translation, because they are filled
    // in by name.
    const std::pair<const char*, const char*> quoted[] {
        { "This is not an audio clip.", "Das ist kein Audio-Clip." },
        { "No notes found. Pitch editing needs a single voice or instrument, not chords.",
          "Keine Noten gefunden. Die Tonhöhenbearbeitung braucht eine einzelne "
          "Stimme oder ein einstimmiges Instrument, keine Akkorde." },
        { "The Audio/ folder is missing.", "Ordner Audio/ fehlt." },
        { "Could not write the file: {path}", "Datei konnte nicht geschrieben werden: {path}" },
        { "Edit pitch", "Tonhöhe bearbeiten" },
        { "Remove pitch editing", "Tonhöhenbearbeitung entfernen" },
    };
    // The translations contain umlauts, so they have to be read as UTF-8. The checks are not
    // fatal, so the loop runs to its end and the reset below is reached.
    for (auto [english, translated] : quoted)
        EXPECT_EQ (TRANS (english), juce::String::fromUTF8 (translated)) << english;
    // The mapping is global to the process. Left in place it would turn the messages German for
    // later tests, which compare English texts.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
