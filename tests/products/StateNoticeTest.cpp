/*
 * Feeds refused, shortened and newer saved states to the products and checks what becomes of the
 * settings, the notice for the user and the log. A test saves a good state from a processor,
 * damages or edits its bytes or XML, and restores the result into the same processor or a fresh
 * one. The processor keeps the latest notice, with a serial number and a text, and the editor's
 * banner displays it. The log is caught by a logger that lives only as long as the check needs it.
 */
#include "nq/test/Snapshots.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/drums/DrumsProcessor.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/products/StateNoticeBanner.h"
#include "nq/wave/WaveProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
using nq::products::ProductProcessor;

// The factories return ProductProcessor and not the plain JUCE base, because the tests need
// getStateNotice() and getParameterState().
struct StateProduct
{
    const char* name;
    std::function<std::unique_ptr<ProductProcessor>()> make;
};

const StateProduct stateProducts[] = {
    { "Brasko", [] { return std::make_unique<nq::ampsim::AmpSimProcessor>(); } },
    { "Ondrel", [] { return std::make_unique<nq::wave::WaveProcessor>(); } },
    { "Kettavo", [] { return std::make_unique<nq::drums::DrumsProcessor>(); } },
    { "Sostavo", [] { return std::make_unique<nq::piano::PianoProcessor>(); } },
};

/** Keeps the log lines written while it lives. */
struct StateLog : juce::Logger
{
    // JUCE's current logger is global and not owned by JUCE, so the object must unregister itself
    // before it dies. It resets to null, not to the logger before it, so two of these must not
    // overlap: the end of the inner one would silence the outer.
    StateLog() { juce::Logger::setCurrentLogger (this); }
    ~StateLog() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

juce::MemoryBlock savedStateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Values are the normalised ones from 0 to 1, in the processor's own parameter order, so two
// results from one processor can be compared index by index.
std::vector<float> parameterValuesOf (juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Looks at direct children only; a banner nested in another component gives null.
nq::products::StateNoticeBanner* findNoticeBanner (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* banner = dynamic_cast<nq::products::StateNoticeBanner*> (child))
            return banner;
    return nullptr;
}

class EachProductsState : public testing::TestWithParam<StateProduct>
{
};

TEST_P (EachProductsState, ARefusedStateKeepsTheSettingsAndSaysSoInTheWindowAndTheLog)
{
    const auto processor = GetParam().make();
    // Away from the defaults, so that a fall-back to them would show.
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.8f : 0.2f);
    // The values and the good state are taken from the same settings, so both stand for what must
    // survive the refusals below.
    const auto kept = parameterValuesOf (*processor);
    const auto good = savedStateOf (*processor);

    juce::MemoryBlock random (1500);
    // The fixed seed gives the same 1500 bytes on every run, so a failure can be repeated.
    juce::Random noise (83);
    for (size_t i = 0; i < random.getSize(); ++i)
        random[i] = static_cast<char> (noise.nextInt (256));
    // The text of a saved state follows 8 bytes of mark and length, so 14 bytes keep just six
    // characters of XML, less than a complete root tag.
    const std::pair<const char*, juce::MemoryBlock> refused[] {
        { "cut in its first tag", juce::MemoryBlock (good.getData(), 14) },
        { "random bytes", random },
    };
    for (const auto& [what, block] : refused)
    {
        // A new log for each state, so that the single line expected below belongs to this refusal
        // alone.
        StateLog log;
        const auto before = processor->getStateNotice().serial;
        processor->setStateInformation (block.getData(), (int)block.getSize());
        const auto notice = processor->getStateNotice();
        // The serial is compared because two refusals in a row may give the same text; only a
        // higher number proves that a new notice was made.
        EXPECT_GT (notice.serial, before) << what;
        EXPECT_TRUE (notice.text.contains ("could not be read")) << what << ": " << notice.text;
        EXPECT_TRUE (notice.text.contains ("current settings were kept")) << what << ": " << notice.text;
        // Compared exactly, without a tolerance: a refused state must not write any parameter, not
        // even with nearly the same value.
        EXPECT_EQ (parameterValuesOf (*processor), kept) << what;
        ASSERT_EQ (log.lines.size(), 1) << what;
        EXPECT_TRUE (log.lines[0].contains ("Zustand abgelehnt")) << log.lines[0];
    }

    // The window opened afterwards shows it; a good state then clears it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto* banner = findNoticeBanner (*editor);
    ASSERT_NE (banner, nullptr);
    EXPECT_TRUE (banner->isVisible());
    EXPECT_EQ (banner->getText(), processor->getStateNotice().text);
    EXPECT_EQ (banner->getBottom(), editor->getHeight());
    const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
    nq::test::saveSnapshot (shot, juce::String ("state-notice-") + GetParam().name);
    // The text's own room: right of the coloured edge, left of the close button (both drawn without it).
    auto textArea = banner->getBounds().withTrimmedLeft (8);
    // A child's position is relative to the banner, so the banner's own x is added to get editor
    // coordinates, in which the snapshot is measured. With the banner at 10 and a child at 300,
    // the text area ends at 310 at the latest.
    for (auto* child : banner->getChildren())
        textArea.setRight (std::min (textArea.getRight(), banner->getX() + child->getX()));
    EXPECT_GT (nq::test::inkShare (shot, textArea), 0.02) << "the notice is written in the window";
    // A good state empties the notice in the processor. The banner is then refreshed by hand, as
    // the test runs no message loop that could do it.
    processor->setStateInformation (good.getData(), (int)good.getSize());
    EXPECT_TRUE (processor->getStateNotice().text.isEmpty());
    banner->refresh();
    EXPECT_FALSE (banner->isVisible());
}

TEST_P (EachProductsState, AStateCutShortLoadsTheSettingsThatArrivedWholeAndSaysSo)
{
    const auto processor = GetParam().make();
    // Moves each setting at least 0.3 away from its default, before any snapping to steps: 0.5
    // goes to 0.2 and 0.0 goes to 0.8. The fresh processor below starts from defaults, so a
    // setting that was not loaded stands out.
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.8f : 0.2f);
    const auto good = savedStateOf (*processor);

    // Cut halfway through the settings, after the root's own tag.
    const std::string text (static_cast<const char*> (good.getData()), good.getSize());
    const auto firstSetting = text.find ("<PARAM ");
    ASSERT_NE (firstSetting, std::string::npos);
    // Offsets count from the start of the whole block, header included, so the result serves
    // directly as the length of the cut block. With the first setting at 200 in 1000 bytes, the
    // cut is at 200 + 400 = 600.
    const auto cutAt = firstSetting + (text.size() - firstSetting) / 2;
    const juce::MemoryBlock cut (good.getData(), cutAt);

    const auto fresh = GetParam().make();
    StateLog log;
    fresh->setStateInformation (cut.getData(), (int)cut.getSize());
    const auto notice = fresh->getStateNotice().text;
    EXPECT_TRUE (notice.contains ("cut short")) << notice;
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains (juce::String::fromUTF8 ("Zustand unvollständig")))
        << log.lines.joinIntoString ("\n");

    // Every setting whose entry ends before the cut is loaded as the whole state loads it.
    const auto reference = GetParam().make();
    // The reference loads the uncut state, so any rounding on the way through text affects both
    // sides alike.
    reference->setStateInformation (good.getData(), (int)good.getSize());
    int whole = 0;
    const auto& parameters = processor->getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);
        const auto entry = text.find ("id=\"" + ranged->getParameterID().toStdString() + "\"");
        const auto entryEnd = entry == std::string::npos ? entry : text.find ("/>", entry);
        // Skips a parameter that has no entry, or whose closing "/>" does not fit before the cut.
        // With the cut at 600, an entry closing at 598 ends at 600 and counts; one closing at 599
        // ends at 601 and does not.
        if (entryEnd == std::string::npos || entryEnd + 2 > cutAt)
            continue;
        ++whole;
        EXPECT_NEAR (fresh->getParameters()[i]->getValue(), reference->getParameters()[i]->getValue(), 1.0e-4f)
            << ranged->getParameterID();
    }
    // Without this, a cut that left no whole entry would let the loop pass without comparing
    // anything.
    EXPECT_GT (whole, 0);
    // The number in the notice must agree with the count made here from the text itself.
    EXPECT_TRUE (notice.contains (juce::String (whole))) << whole << ": " << notice;
}

// Found by fuzzing: the framework writes an element that follows text with a line break, even when it
// writes on one line (its break is then a null string), once the element's attributes run long.
TEST_P (EachProductsState, AStateCutShortWithTextBeforeALongElementLoadsWithoutHarm)
{
    const auto processor = GetParam().make();
    const auto good = savedStateOf (*processor);
    std::string text (static_cast<const char*> (good.getData()), good.getSize());
    const auto firstSetting = text.find ("<PARAM ");
    ASSERT_NE (firstSetting, std::string::npos);
    // The insert is 109 characters long and stands before the settings. The cut is taken from the
    // lengthened text, so it falls behind the insert as long as the settings make up at least as
    // many characters.
    text.insert (firstSetting, "text<EXTRA a=\"" + std::string (80, 'a') + "\" b=\"1\" c=\"2\"/>");
    const juce::MemoryBlock cut (text.data(), firstSetting + (text.size() - firstSetting) / 2);

    const auto fresh = GetParam().make();
    StateLog log;
    fresh->setStateInformation (cut.getData(), (int)cut.getSize());
    EXPECT_TRUE (fresh->getStateNotice().text.contains ("cut short")) << fresh->getStateNotice().text;
}

TEST_P (EachProductsState, AStateFromANewerVersionKeepsWhatItCanAndNamesWhatItLeftOut)
{
    const auto processor = GetParam().make();
    const auto good = savedStateOf (*processor);
    auto xml = juce::AudioProcessor::getXmlFromBinary (good.getData(), (int)good.getSize());
    ASSERT_NE (xml, nullptr);

    // One known value moved within its range, one at 1e30, and an entry this version does not have.
    auto params = xml->getChildWithTagNameIterator ("PARAM");
    auto it = params.begin();
    ASSERT_NE (it, params.end());
    // The elements stay owned by the XML tree; these pointers only serve to edit it before it is
    // written back. Two separate entries are needed, hence the second check against the end.
    auto* moved = *it;
    ASSERT_NE (++it, params.end());
    auto* huge = *it;
    auto* movedParameter = processor->getParameterState().getParameter (moved->getStringAttribute ("id"));
    ASSERT_NE (movedParameter, nullptr);
    // Picks a target at least 0.25 from the default, on the far side: a default of 0.5 gives 0.25,
    // one of 0.2 gives 0.75.
    const auto target = movedParameter->getDefaultValue() < 0.5f ? 0.75f : 0.25f;
    // The state holds values in the parameter's own units, so the normalised target is converted
    // first; in a linear range from 0 to 10, 0.75 is written as 7.5.
    moved->setAttribute ("value", movedParameter->convertFrom0to1 (target));
    huge->setAttribute ("value", 1.0e30);
    auto* future = xml->createNewChildElement ("PARAM");
    future->setAttribute ("id", "nqFromTheFuture");
    future->setAttribute ("value", 0.5);
    juce::MemoryBlock newer;
    juce::AudioProcessor::copyXmlToBinary (*xml, newer);

    StateLog log;
    processor->setStateInformation (newer.getData(), (int)newer.getSize());
    const auto notice = processor->getStateNotice().text;
    // Counts the two causes apart: the made-up id is the unknown entry, and 1e30 is the value that
    // could not be taken as it stands.
    EXPECT_TRUE (notice.contains ("newer version: 1 unknown entries were left out and 1 values")) << notice;
    EXPECT_NEAR (movedParameter->getValue(), target, 1.0e-3f) << "what it could read, it keeps";
    ASSERT_FALSE (log.lines.isEmpty());
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("neuerer Version")) << log.lines.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (AllProducts, EachProductsState, testing::ValuesIn (stateProducts),
                          [] (const auto& test) { return std::string (test.param.name); });
} // namespace
