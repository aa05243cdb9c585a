/*
 * Hands each editor to the same two-language check as a callback that builds, fills and returns
 * it, with the words to pass beside it, among them the sample clip's own name.
 */
#include "KeyEditorTestSupport.h"
#include "LanguageSweep.h"
#include "SampleEditorFixture.h"

namespace
{
using KeyEditorLanguagesTest = nq::test::KeyEditorTest;
using SampleEditorLanguagesTest = nq::test::SampleEditorTest;

TEST_F (KeyEditorLanguagesTest, TheKeyEditorSpeaksTheInterfaceLanguage)
{
    nq::test::expectBothLanguagesClean (
        [this]() -> juce::Component&
        {
            makeEditor();
            editor->setClip (clipId);
            return *editor;
        },
        { "Keys" });
}

TEST_F (SampleEditorLanguagesTest, TheSampleEditorSpeaksTheInterfaceLanguage)
{
    // Imported outside the callback, so each editor built inside shows the same clip.
    const auto clipId = importClip ("take.wav", 1.0, [] (int, int) { return 0.25f; });
    nq::test::expectBothLanguagesClean (
        [&, this]() -> juce::Component&
        {
            editor = std::make_unique<nq::ui::SampleEditor> (services->forEditor());
            editor->setSize (1008, 400);
            show (clipId);
            return *editor;
        },
        { "Audio", "take", "take.wav" });
}
} // namespace
