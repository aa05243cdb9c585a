/*
 * Opens the arrange view anew with one audio track each time the language sweep asks for it, and
 * hands the sweep the track's name.
 */
#include "ArrangeViewFixture.h"
#include "LanguageSweep.h"

namespace
{
using ViewLanguagesTest = nq::test::ArrangeViewTest;

TEST_F (ViewLanguagesTest, TheArrangementsTracksAndRulerSpeakTheInterfaceLanguage)
{
    audioTrack ("Bass");
    nq::test::expectBothLanguagesClean (
        [this]() -> juce::Component&
        {
            view.reset();
            openView();
            settle();
            return *view;
        },
        { "Bass" });
}
} // namespace
