/*
 * Hands readEditFile input that normal saving would not produce and checks that it comes back as
 * an error value or as a usable edit. The files go into the fixture's folder and are read with its
 * engine; the error's code or message then tells why one was refused. One test leaves files out
 * and puts extreme numbers straight into a clip's state. The last one damages a real saved edit
 * many times over, so both outcomes are allowed there.
 */
#include "ModelTestSupport.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Clip.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/test/Fuzz.h"

#include <cmath>
#include <sys/stat.h>

namespace nq::te
{
namespace
{
using EditFileHostileInputTest = test::ModelTest;

// A counter that took the hidden closing tags at face value would start the real part at 1 - 3 *
// maxEditNesting and peak at 1, although the true depth is 3 * maxEditNesting + 1.
juce::String deeplyNested (const juce::String& hiding)
{
    // Closing tags hidden in markup the parser skips must not cancel the real ones.
    const int levels = maxEditNesting * 3;
    return "<EDIT>" + hiding + juce::String::repeatedString ("<a>", levels) +
           juce::String::repeatedString ("</a>", levels) + "</EDIT>";
}
} // namespace

TEST_F (EditFileHostileInputTest, ClosingTagsHiddenInSkippedMarkupCannotHideDeepNesting)
{
    const auto closing = juce::String::repeatedString ("</a>", maxEditNesting * 3);
    const std::pair<const char*, juce::String> cases[] = {
        { "comment", "<!--" + closing + "-->" },
        { "cdata", "<![CDATA[" + closing + "]]>" },
    };
    for (const auto& [name, hiding] : cases)
    {
        SCOPED_TRACE (name);
        auto file = folder.getChildFile (juce::String (name) + ".tracktionedit");
        ASSERT_TRUE (file.replaceWithText (deeplyNested (hiding)));
        auto result = readEditFile (*engine, file);
        ASSERT_FALSE (result.has_value());
        // Other refusals share this code, such as the one for a FIFO, so the message is checked
        // too to prove that depth was the reason.
        EXPECT_EQ (result.error().code, core::ErrorCode::unsupportedContent);
        EXPECT_NE (result.error().message.find ("nested too deeply"), std::string::npos) << result.error().message;
    }
}

TEST_F (EditFileHostileInputTest, DoctypesAndBrokenUtf8AreRefusedBeforeParsing)
{
    // Entities could expand into themselves or into deep markup; a broken UTF-8 sequence in
    // an instruction made the framework's parser loop forever.
    const std::pair<const char*, std::string> cases[] = {
        { "entity", "<!DOCTYPE EDIT [<!ENTITY a \"&a;\">]><EDIT>&a;</EDIT>" },
        { "utf8", "<EDIT><?pi \xe8T> ?>text</EDIT>" },
        { "quote after a tag name", "<EDIT><T\"<?x?> =x\"/></EDIT>" },
        { "illegal character in a tag", "<EDIT><T p=\"1\"!b=\"<?x?>\"/></EDIT>" },
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        auto file = folder.getChildFile (juce::String (name) + ".tracktionedit");
        // Written as raw bytes: \xe8 announces a three-byte UTF-8 character, which the T and >
        // after it cannot continue, and a detour through juce::String could alter that.
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        auto result = readEditFile (*engine, file);
        ASSERT_FALSE (result.has_value());
        EXPECT_NE (result.error().message.find ("damaged"), std::string::npos) << result.error().message;
    }
}

TEST_F (EditFileHostileInputTest, FifosAndDevicesAreRefusedWithoutWaitingOrReading)
{
    auto fifo = folder.getChildFile ("fifo.tracktionedit");
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, while
    // /dev/zero delivers bytes without end. A reader that skipped the file type check would hang
    // this test.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& file : { fifo, juce::File ("/dev/zero") })
    {
        SCOPED_TRACE (file.getFullPathName());
        auto result = readEditFile (*engine, file);
        ASSERT_FALSE (result.has_value());
        EXPECT_EQ (result.error().code, core::ErrorCode::unsupportedContent);
        EXPECT_NE (result.error().message.find ("is not a regular file"), std::string::npos) << result.error().message;
    }
}

TEST_F (EditFileHostileInputTest, ClipPositionsFromAFileStayFinite)
{
    auto* track = getAudioTracks (*edit).getFirst();
    auto* clip = track->insertMIDIClip ("Far", { 0.0, 1.0 }, nullptr);
    ASSERT_NE (clip, nullptr);

    const double values[] = { 1e308, std::numeric_limits<double>::infinity(), -1e308, std::nan ("") };
    for (auto start : values)
        for (auto length : values)
        {
            // Written to the state directly, so no setter gets to limit the numbers first. The 16
            // pairs include 1e308 + 1e308, which overflows a double to infinity, and NaN, for
            // which every ordered comparison is false, so a plain min or max can let it through.
            clip->state.setProperty (IDs::start, start, nullptr);
            clip->state.setProperty (IDs::length, length, nullptr);
            auto position = clip->getPosition();
            // Needed beside the upper limit below, which an end of minus infinity would also meet.
            EXPECT_TRUE (std::isfinite (position.getEnd()));
            EXPECT_LE (position.getEnd(), Clip::maximumTime);
            EXPECT_GE (position.getLength(), 0.0);
            EXPECT_TRUE (std::isfinite (track->getLength()));
            EXPECT_TRUE (std::isfinite (edit->getLength()));
        }
}

TEST_F (EditFileHostileInputTest, DamagedEditFilesGiveAnEditOrAnErrorNeverACrash)
{
    auto* track = getAudioTracks (*edit).getFirst();
    track->insertMIDIClip ("Clip", { 1.0, 3.0 }, nullptr);
    edit->getTempoSequence().insertTempo (4.0, 90.0, 0.0f);
    auto good = folder.getChildFile ("good.tracktionedit");
    ASSERT_TRUE (EditFileOperations (*edit).saveAs (good));
    const auto text = good.loadFileAsString().toStdString();

    nq::test::TextDamage damage (1217);
    auto file = folder.getChildFile ("damaged.tracktionedit");
    int opened = 0;
    for (int i = 0; i < 500; ++i)
    {
        // Each round starts from the undamaged text, so the damage does not pile up until no file
        // opens.
        auto damaged = damage.damage (text);
        ASSERT_TRUE (file.replaceWithData (damaged.data(), damaged.size()));
        auto result = readEditFile (*engine, file);
        if (!result)
        {
            EXPECT_FALSE (result.error().message.empty());
            continue;
        }
        ++opened;
        auto& loaded = **result;
        EXPECT_TRUE (std::isfinite (loaded.getLength()));
        EXPECT_TRUE (std::isfinite (loaded.getTempoSequence().toTime (16.0)));
    }
    // Without one opened file the checks on the loaded edit would not have run at all, and the
    // test would pass on errors alone.
    EXPECT_GT (opened, 0);
}
} // namespace nq::te
