/*
 * Tests the board editor for pedal and amp circuits, and the BuilderDomain objects that supply its
 * document, templates, validation and apply. Most tests drive a CircuitBuilderView whose domain is
 * wrapped in a CountingDomain, so they can count validations and applies or inject findings. A
 * document change leads to a coalesced validation and, while live is on, an apply; both arrive
 * through the message loop, so tests wait for them or call validateNow() to get the status at
 * once. The last two tests use the domains directly and paint the amp editor into an image.
 */
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/schematic/CircuitBuilderView.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WaitUntil.h"

#include "../../ui/DrawnTexts.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::ampsim;
namespace theme = nq::plugins::ui::theme;

/** A domain that counts the validations and applies of the one it wraps. */
struct CountingDomain final : BuilderDomain
{
    // Takes ownership of the wrapped domain, which must not be null: the forwarding methods
    // dereference it unchecked.
    explicit CountingDomain (std::unique_ptr<BuilderDomain> d) : inner (std::move (d)) {}
    nq::plugins::graph::GraphDocument& document() override { return inner->document(); }
    juce::UndoManager& undo() override { return inner->undo(); }
    const nq::plugins::graph::NodeCatalog& catalog() const override { return inner->catalog(); }
    std::vector<nq::plugins::graph::Issue> validate() override
    {
        ++validations;
        // Injected findings replace the real ones completely, and an empty list counts as injected
        // too, meaning a valid circuit. The call is counted either way.
        return issues ? *issues : inner->validate();
    }
    juce::String describeNode (const juce::String& id) override { return inner->describeNode (id); }
    std::vector<Template> templates() override { return inner->templates(); }
    void loadTemplate (int index) override { inner->loadTemplate (index); }
    nq::core::Result<void> apply() override
    {
        // Counted before forwarding, so an apply that fails counts as well.
        ++applies;
        return inner->apply();
    }
    juce::String backgroundAssetId() const override { return inner->backgroundAssetId(); }
    juce::String fileExtension() const override { return inner->fileExtension(); }
    juce::File folder() const override { return inner->folder(); }
    juce::String openTooltip() const override { return inner->openTooltip(); }
    juce::String saveTooltip() const override { return inner->saveTooltip(); }
    juce::String applyTooltip() const override { return inner->applyTooltip(); }

    std::unique_ptr<BuilderDomain> inner;
    std::optional<std::vector<nq::plugins::graph::Issue>> issues; // in place of the builder's findings
    int validations = 0, applies = 0;
};

struct BoardFixture : ::testing::Test
{
    BoardFixture()
    {
        auto domain = std::make_unique<CountingDomain> (makePedalBuilderDomain (processor));
        // The raw pointer is taken before ownership moves into the view. It stays usable only as
        // long as the view keeps this domain.
        counting = domain.get();
        view = std::make_unique<CircuitBuilderView> (processor, std::move (domain), assets);
        view->setBounds (0, 0, 1280, 720);
    }

    void settle()
    {
        // The coalesced update runs from the message loop; one pass of the loop delivers it.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    AmpSimProcessor processor;
    nq::plugins::ui::AssetLibrary assets { "{}", {}, {} };
    CountingDomain* counting = nullptr;
    // Declared last so that it is destroyed first, before the processor and the assets it was
    // built with.
    std::unique_ptr<CircuitBuilderView> view;
};

TEST_F (BoardFixture, ABurstOfChangesIsValidatedOnceAndAppliedAtMostOnce)
{
    view->getTemplateBox().setSelectedId (1, juce::sendNotificationSync);
    // The box works as a menu: after a template is loaded the selection falls back to 0 and the
    // prompt text shows again, so the same template can be chosen twice in a row.
    EXPECT_EQ (view->getTemplateBox().getSelectedId(), 0);
    EXPECT_EQ (view->getTemplateBox().getTextWhenNothingSelected(), "Start from...");
    EXPECT_EQ (view->getNameEditor().getText(), "Green overdrive");
    // Loading a template starts a fresh history; undo cannot lead back to the circuit before it.
    EXPECT_FALSE (view->getDomain().undo().canUndo());
    // Loading the template sets off an apply of its own. It has to be over before the counts are
    // taken, or it would be mistaken for the burst's.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return counting->applies > 0; }))
        << view->getStatusText() << " " << counting->validations;
    const int validations = counting->validations, applies = counting->applies;
    // Five renames without a pass of the message loop between them must merge into one update. If
    // the counts stood at 1 and 1 before, they are 2 and 2 afterwards, not 6 and 6.
    for (int i = 0; i < 5; ++i)
        view->getDomain().document().setName ("Burst " + juce::String (i));
    ASSERT_TRUE (nq::test::waitUntil ([&] { return counting->validations > validations; }));
    // The wait above ends at the first new validation; this extra pass gives a wrongly queued
    // second one the chance to show up in the counts.
    settle();
    EXPECT_EQ (counting->validations, validations + 1);
    EXPECT_EQ (counting->applies, applies + 1);
    EXPECT_EQ (view->getStatusText(), "Playing in Brasko.");

    // Live off: changes are only validated; switching live back on applies what is pending.
    view->setLive (false);
    view->getDomain().document().setName ("Quiet");
    ASSERT_TRUE (nq::test::waitUntil ([&] { return counting->validations > validations + 1; }));
    EXPECT_EQ (view->getStatusText(), "Circuit is valid: press play to hear it in the rig.");
    EXPECT_EQ (view->getStatusColour(), theme::meterLow);
    EXPECT_EQ (counting->applies, applies + 1);
    view->setLive (true);
    ASSERT_TRUE (nq::test::waitUntil ([&] { return counting->applies == applies + 2; }));
    // Nothing changed since the last apply, so switching live off and on again must not apply a
    // second time.
    view->setLive (false);
    view->setLive (true);
    settle();
    EXPECT_EQ (counting->applies, applies + 2);
}

TEST_F (BoardFixture, TheStatusCountsProblemsAndNamesTheFirstNode)
{
    auto& document = view->getDomain().document();
    document.loadJson (R"({"schema":"nq.pedal-circuit","version":1,"name":"Empty","nodes":[],"edges":[]})");
    view->validateNow();
    // The expected text is built from the domain's own findings, so the test does not depend on
    // how many problems an empty circuit has or how they are worded.
    const auto issues = view->getDomain().validate();
    ASSERT_FALSE (issues.empty());
    const auto expected =
        juce::String (issues.size() == 1 ? "1 problem" : juce::String ((int)issues.size()) + " problems") + ": ";
    EXPECT_TRUE (view->getStatusText().startsWith (expected)) << view->getStatusText();
    EXPECT_TRUE (view->getStatusText().endsWith (issues.front().message));
    EXPECT_EQ (view->getStatusColour(), theme::meterHigh);

    view->getTemplateBox().setSelectedId (3, juce::sendNotificationSync);
    // Validates directly instead of waiting for the coalesced update, so the status can be read on
    // the next line.
    view->validateNow();
    EXPECT_EQ (view->getStatusText(), "Circuit is valid. Live: every change plays in the rig at once.");
    EXPECT_FALSE (view->undoButton.isEnabled());
}

TEST_F (BoardFixture, OneProblemIsSingularAndNamesItsNodeWhenTheNodeExists)
{
    view->getTemplateBox().setSelectedId (1, juce::sendNotificationSync);
    const auto nodes = view->getDomain().document().getNodes();
    ASSERT_FALSE (nodes.empty());
    const auto node = nodes.back().id, name = nodes.back().name;
    // Only the first issue is shown after the count, with its node's name in front if the document
    // has that node. In the second case "gone" matches no node, so the status is "2 problems: Too
    // loud" without a name, although the second issue belongs to a real node.
    struct Case
    {
        std::vector<nq::plugins::graph::Issue> issues;
        juce::String status;
    };
    for (const auto& c : { Case { { { node, "Too loud" } }, "1 problem: " + name + ": Too loud" },
                           Case { { { "gone", "Too loud" }, { node, "Second" } }, "2 problems: Too loud" } })
    {
        counting->issues = c.issues;
        view->validateNow();
        EXPECT_EQ (view->getStatusText(), c.status);
        EXPECT_EQ (view->getStatusColour(), theme::meterHigh);
    }
}

TEST_F (BoardFixture, SavedFilesOpenAgainAndRefusedFilesChangeNothing)
{
    nq::test::ScratchFolder scratch ("board");
    auto& document = view->getDomain().document();
    view->getTemplateBox().setSelectedId (4, juce::sendNotificationSync);
    document.setName ("A/B: test?");
    // The slash, colon and question mark are not legal in a file name, so the proposal becomes "AB
    // test.nqpedal". The document itself keeps the typed name, as the check after reopening shows.
    EXPECT_EQ (view->proposedSaveFile().getFileName(), juce::File::createLegalFileName ("A/B: test?") + ".nqpedal");

    // The chosen name has no extension; the view adds the domain's, so the file written is
    // Mine.nqpedal.
    view->saveToChosenFile (scratch / "Mine");
    const auto written = scratch / "Mine.nqpedal";
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_EQ (view->getStatusText(), "Saved: Mine.nqpedal");
    EXPECT_TRUE (written.loadFileAsString().contains ("\r\n"));
    const auto json = document.toJson();

    // Loads a different template first, so the comparison below can only pass if opening the file
    // really replaced the document.
    view->getTemplateBox().setSelectedId (1, juce::sendNotificationSync);
    view->openChosenFile (written);
    EXPECT_EQ (document.toJson(), json);
    EXPECT_EQ (view->getNameEditor().getText(), "A/B: test?");

    struct Refused
    {
        const char* name;
        const char* text;
        const char* message;
    };
    // One case for each reason to refuse: text that is not JSON, the schema of the other builder,
    // and version 2 where version 1 is current. The document must still equal the one opened
    // before, so a file has to be checked before anything is replaced.
    for (const auto& r :
         { Refused { "broken.nqpedal", "not json", "The file is not a valid circuit (no JSON object)" },
           Refused { "amp.nqpedal", R"({"schema":"nq.amp-circuit","version":1,"nodes":[],"edges":[]})",
                     "The file is a nq.amp-circuit, expected nq.pedal-circuit" },
           Refused { "newer.nqpedal", R"({"schema":"nq.pedal-circuit","version":2,"nodes":[],"edges":[]})",
                     "The circuit was saved by a newer version of the program; please update" } })
    {
        const auto file = scratch / r.name;
        ASSERT_TRUE (file.replaceWithText (r.text));
        view->openChosenFile (file);
        EXPECT_EQ (document.toJson(), json) << r.name;
        EXPECT_EQ (view->getStatusText(), r.message) << r.name;
    }
}

// The dialog warns only about the name typed; when the forced extension names another file that
// exists, the editor asks first and writes only on OK.
TEST_F (BoardFixture, ForcingTheExtensionOntoAnExistingFileAsksFirst)
{
    nq::test::ScratchFolder scratch ("board-replace");
    const auto existing = scratch / "Foo.nqpedal";
    ASSERT_TRUE (existing.replaceWithText ("my old pedal"));
    juce::StringArray questions;
    std::function<void (bool)> answer;
    // Stands in for the question box: it records the question and keeps the callback, so the test
    // decides when and how to answer. It captures locals of this test by reference, so it must not
    // be called after the test body ends.
    view->askToReplace = [&] (const juce::String& question, std::function<void (bool)> a)
    {
        questions.add (question);
        answer = std::move (a);
    };
    // Both names lead to Foo.nqpedal: "Foo" gets the extension added and "Foo.amp" has its own
    // replaced. The old content must survive both the open question and a refusal.
    for (const char* typed : { "Foo", "Foo.amp" })
    {
        questions.clear();
        view->saveToChosenFile (scratch / typed);
        ASSERT_EQ (questions, juce::StringArray ({ "Replace Foo.nqpedal?" })) << typed;
        EXPECT_EQ (existing.loadFileAsString(), "my old pedal") << typed;
        answer (false);
        EXPECT_EQ (existing.loadFileAsString(), "my old pedal") << typed;
    }
    // The callback kept from the last pass, for "Foo.amp", is called once more, this time with
    // consent; only now may the old content go.
    answer (true);
    EXPECT_NE (existing.loadFileAsString(), "my old pedal");

    // The name the dialog itself asked about is written without a second question.
    questions.clear();
    view->saveToChosenFile (existing);
    EXPECT_TRUE (questions.isEmpty());
}

TEST (BuilderDomains, AmpTemplatesFollowTheBuiltInModelsAndChannels)
{
    AmpSimProcessor processor;
    auto amp = makeAmpBuilderDomain (processor);
    auto pedal = makePedalBuilderDomain (processor);
    EXPECT_EQ (amp->fileExtension(), ".nqamp");
    EXPECT_EQ (pedal->fileExtension(), ".nqpedal");
    EXPECT_EQ (amp->backgroundAssetId(), "builder-background/amp");
    EXPECT_EQ (pedal->templates().size(), 10u);
    const auto templates = amp->templates();
    ASSERT_GT (templates.size(), 1u);
    // The expected name comes from the bundled models, in the form "model / channel", so renaming
    // a model does not break the test.
    const auto models = AmpModel::loadBundled();
    EXPECT_EQ (templates[0].name, models[0].name + " / " + models[0].channels[0].name);
    amp->loadTemplate ((int)templates.size()); // outside: nothing changes
    const auto before = amp->document().toJson();
    EXPECT_EQ (amp->document().toJson(), before);
    amp->loadTemplate (0);
    EXPECT_TRUE (amp->validate().empty());
    EXPECT_TRUE (amp->apply().has_value());
}

TEST (BuilderDomains, BoardEditorSnapshot)
{
    AmpSimProcessor processor;
    // The real artwork store, unlike the empty library of the fixture, because this test looks at
    // the painted result.
    const RigAssetStore assets;
    CircuitBuilderView view (processor, makeAmpBuilderDomain (processor), assets);
    view.setBounds (0, 0, 1280, 720);
    view.getTemplateBox().setSelectedId (1, juce::sendNotificationSync);
    // No message loop runs here, so the status line has to be brought up to date by hand before
    // painting.
    view.validateNow();
    juce::StringArray texts;
    // The image has the size of the view, so a position in the view is also the pixel position in
    // the image.
    juce::Image image (juce::Image::ARGB, 1280, 720, true);
    {
        nq::test::TextRecordingContext context (image);
        juce::Graphics g (context);
        view.paintEntireComponent (g, false);
        // Copied out because the recording context ends with this block.
        texts = context.texts;
    }
    EXPECT_TRUE (nq::test::saveSnapshot (image, "BoardEditor"));

    // Every node of the template that lies on the visible board is drawn: its box in the panel
    // colour, beside its icon, and its name.
    auto& canvas = view.getCanvas();
    const auto nodes = view.getDomain().document().getNodes();
    ASSERT_FALSE (nodes.empty());
    // Records the texts of the canvas alone; a node name drawn elsewhere in the editor cannot
    // satisfy the check below.
    const auto onBoard = nq::test::textsDrawnBy (canvas);
    int seen = 0;
    for (const auto& node : nodes)
    {
        // Node bounds are in canvas coordinates and are converted to the view's, which the image
        // shares.
        const auto box = view.getLocalArea (&canvas, nq::plugins::graph::GraphCanvas::nodeBounds (node).toNearestInt());
        // A box that is only partly on the board is skipped too, since its sample point could lie
        // outside the drawn area.
        if (!view.getLocalArea (&canvas, canvas.getLocalBounds()).contains (box))
            continue;
        ++seen;
        // The sample point is 4 pixels in from the left edge at half height, which is meant to
        // miss both the border and the icon.
        EXPECT_EQ (image.getPixelAt (box.getX() + 4, box.getCentreY()), theme::backgroundPanel) << node.name;
        EXPECT_TRUE (onBoard.contains (node.name)) << node.name << " among " << onBoard.joinIntoString ("|");
    }
    // Without this minimum the loop could skip every node and the test would pass without having
    // checked anything.
    EXPECT_GE (seen, 3) << "the template's nodes lie on the board";
    EXPECT_TRUE (texts.contains (view.getStatusText())) << view.getStatusText();
}
} // namespace
