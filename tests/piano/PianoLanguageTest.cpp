/*
 * Checks that a language chosen in one piano is in force when the next one is created, so that
 * parameter names and units are translated from the start. The test chooses German, destroys that
 * piano, reads the parameters of a second one, and then goes back to English the same way.
 */
#include "nq/piano/PianoProcessor.h"

#include <gtest/gtest.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
std::unique_ptr<nq::piano::PianoProcessor> createPiano()
{
    // The factory returns a bare pointer that the caller has to own. If the cast fails, the result
    // is empty, which the test checks on its first piano.
    return std::unique_ptr<nq::piano::PianoProcessor> (dynamic_cast<nq::piano::PianoProcessor*> (createPluginFilter()));
}
} // namespace

TEST (PianoLanguage, GermanLabelsFromTheFirstMomentAndEnglishChoiceTexts)
{
    auto first = createPiano();
    ASSERT_NE (first, nullptr);
    ASSERT_TRUE (first->chooseLanguage (nq::plugins::i18n::Language::German).has_value());
    // The first piano is gone before the second is made, so the German texts can only come from
    // the stored choice.
    first.reset();

    auto german = createPiano();
    auto& state = german->getParameterState();
    EXPECT_EQ (state.getParameter ("unison")->getLabel(), "Cent");
    EXPECT_EQ (state.getParameter ("transpose")->getLabel(), juce::String::fromUTF8 ("Halbtöne"));
    EXPECT_EQ (state.getParameter ("compAttack")->getLabel(), "ms");
    // The argument is the longest name allowed; 100 leaves it uncut.
    EXPECT_EQ (state.getParameter ("hammerWidth")->getName (100), "Filzbreite");
    // The choice texts stay English in the parameter itself. Views translate them for display,
    // which is why both the short and the full name of the concert grand need an entry in the
    // table.
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (state.getParameter ("model"))->choices,
               (juce::StringArray { "Small grand", "Upright", "Concert grand" }));
    EXPECT_EQ (juce::translate ("Concert"), juce::String::fromUTF8 ("Konzertflügel"));
    EXPECT_EQ (juce::translate ("Concert grand"), juce::String::fromUTF8 ("Konzertflügel"));

    ASSERT_TRUE (german->chooseLanguage (nq::plugins::i18n::Language::English).has_value());
    german.reset();
    // A new piano is needed here too, and it shows that English is stored again for the tests that
    // follow.
    EXPECT_EQ (createPiano()->getParameterState().getParameter ("unison")->getLabel(), "cents");
}
