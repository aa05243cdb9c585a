/*
 * Exercises the generic product window: its layout, the language box with its status text, the
 * start card that covers it at first, and the about call-out. Tests of layout and language drive
 * the editor without putting it on screen; the start card and about tests need a real X display,
 * because the card opens when its editor gets a window. A language choice runs from the box
 * through the settings file to the status text. Where the message loop would normally deliver
 * events, the tests either call the handlers themselves or run the loop for a bounded time.
 */
#include "LanguageFixture.h"
#include "TestProduct.h"

#include "nq/products/AboutPanel.h"
#include "nq/products/ProductEditor.h"
#include "nq/products/ProductStartCard.h"
#include "nq/test/XDisplayAvailable.h"

#include "nq/test/WaitUntil.h"

#include <gtest/gtest.h>

namespace
{
using nq::products::ProductEditor;
using nq::products::ProductStartCard;

class ProductWindow : public nq::test::LanguageFixture
{
protected:
    // The factory's result is wrapped at once, so the test owns the product. Tests that change the
    // language while the editor is open use it in place of a plainly constructed product.
    std::unique_ptr<nq::test::TestProduct> followingProduct()
    {
        return std::unique_ptr<nq::test::TestProduct> (
            nq::products::createFollowingSharedLanguage<nq::test::TestProduct> ({}));
    }
};

TEST_F (ProductWindow, TheStripTakesTheBottomAndTheGenericEditorTheRest)
{
    nq::test::TestProduct product;
    ProductEditor editor (product);

    // The height is 360 for the generic editor plus 104 for the strip.
    EXPECT_EQ (editor.getWidth(), 520);
    EXPECT_EQ (editor.getHeight(), 464);
    EXPECT_EQ (editor.getStrip().getBounds(), juce::Rectangle<int> (0, 360, 520, 104));
    EXPECT_EQ (editor.getGenericEditor().getBounds(), juce::Rectangle<int> (0, 0, 520, 360));

    // At 60 the window is lower than the strip's 104, so the strip takes what there is and the
    // generic editor shrinks to a height of 0.
    editor.setSize (300, 60);
    EXPECT_EQ (editor.getStrip().getBounds(), juce::Rectangle<int> (0, 0, 300, 60));
    EXPECT_EQ (editor.getGenericEditor().getHeight(), 0);

    EXPECT_EQ (editor.getAboutButton().getButtonText(), "About");
    EXPECT_EQ (editor.getLanguageBox().getNumItems(), 2);
    EXPECT_EQ (editor.getLanguageBox().getItemText (0), "English");
    EXPECT_EQ (editor.getLanguageBox().getItemText (1), "Deutsch");
}

TEST_F (ProductWindow, TheLanguageBoxShowsTheSharedChoice)
{
    // The choice is stored before the editor is built, which then has to select it unprompted. Id
    // 2 is "Deutsch", the second entry.
    storeLanguage ("de");
    nq::test::TestProduct product;
    ProductEditor editor (product);

    EXPECT_EQ (editor.getLanguageBox().getSelectedId(), 2);
}

TEST_F (ProductWindow, ChoosingDeutschConfirmsInGermanAtOnce)
{
    auto product = followingProduct();
    ProductEditor editor (*product);

    // The synchronous notification runs the box's handler before this call returns, so the status
    // text and the saved file can be checked straight away.
    editor.getLanguageBox().setSelectedId (2, juce::sendNotificationSync);

    EXPECT_EQ (editor.getStatusText().getText(),
               juce::String::fromUTF8 ("Sprache gespeichert. Sie gilt für alle NQ-Programme, sobald deren Fenster das "
                                       "nächste Mal geöffnet wird."));
    EXPECT_EQ (nq::plugins::i18n::SharedSettings (settingsFile()).getValue ("language"), "de");
}

TEST_F (ProductWindow, AChoiceThatCannotBeSavedShowsWhy)
{
    auto product = followingProduct();
    ProductEditor editor (*product);
    // Puts a plain file at the path of the settings folder, so the settings file cannot be created
    // beneath it. This has to happen before a language is chosen.
    ASSERT_TRUE (settingsFile().getParentDirectory().replaceWithText ("a file where the folder should be"));

    editor.languageChosen (2);
    EXPECT_EQ (editor.getStatusText().getText(), "Could not save settings: " + settingsFile().getFullPathName() +
                                                     " (a part of the path is not a folder)");

    // The ids 3 and 0 match no entry in the box. The folder is still blocked, so an attempt to
    // save would bring the error text back; an empty status shows that they are ignored.
    editor.getStatusText().setText ({}, juce::dontSendNotification);
    editor.languageChosen (3);
    editor.languageChosen (0);
    EXPECT_TRUE (editor.getStatusText().getText().isEmpty());
    ASSERT_TRUE (settingsFile().getParentDirectory().deleteFile());
}

class StartCardOnScreen : public ProductWindow
{
protected:
    void SetUp() override
    {
        ProductWindow::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing tries to open a
        // window without a display.
        ASSERT_TRUE (nq::test::xDisplayAvailable());
    }
};

TEST_F (StartCardOnScreen, OpensByItselfOnceWhenItsEditorFirstGetsAWindow)
{
    nq::test::TestProduct product;
    juce::Component editor;
    editor.setSize (640, 480);
    ProductStartCard startCard (editor, product);
    auto& card = startCard.getCard();

    EXPECT_EQ (card.getParentComponent(), &editor);
    EXPECT_FALSE (card.isOpen());

    editor.addToDesktop (0);
    editor.setVisible (true);
    EXPECT_TRUE (card.isOpen());
    EXPECT_TRUE (card.isAnimated());
    EXPECT_EQ (card.getBounds(), editor.getLocalBounds());

    editor.setSize (500, 700);
    EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (0, 0, 500, 700));

    // Moved into another window: no second automatic opening.
    card.close();
    editor.removeFromDesktop();
    juce::Component otherWindow;
    otherWindow.setSize (800, 800);
    otherWindow.addToDesktop (0);
    otherWindow.addAndMakeVisible (editor);
    EXPECT_FALSE (card.isOpen());

    // An explicit request still opens the card after its one automatic opening, and passing false
    // opens it without the animation.
    startCard.show (false);
    EXPECT_TRUE (card.isOpen());
    EXPECT_FALSE (card.isAnimated());
    // otherWindow is declared later and so destroyed before the editor, which is therefore taken
    // out of it first.
    otherWindow.removeChildComponent (&editor);
}

TEST_F (StartCardOnScreen, TheProductWindowShowsItsCardUntilItFades)
{
    nq::test::TestProduct product;
    std::unique_ptr<juce::AudioProcessorEditor> created (product.createEditor());
    auto& editor = dynamic_cast<ProductEditor&> (*created);
    auto& card = editor.getStartCard().getCard();
    EXPECT_FALSE (card.isOpen());

    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (card.isOpen());
    EXPECT_EQ (card.getBounds(), editor.getLocalBounds());
    // JUCE paints children in order, so the last child lies in front of the others.
    EXPECT_EQ (editor.getChildren().getLast(), &card);

    // The card counts timer ticks (30 Hz): 72 of countdown, then 11 of fading. Driving the ticks
    // here keeps the test independent of how busy the machine is.
    int ticks = 0;
    // The limit of 1000 ends the loop if the card never closes; the tick count below then fails.
    while (card.isOpen() && ticks < 1000)
    {
        card.timerCallback();
        ++ticks;
        // Tick 71 is one short of the countdown's 72, so fading must not have begun. The card
        // closes on tick 72 + 11 = 83, about 2.8 seconds at 30 Hz.
        if (ticks == 71)
        {
            EXPECT_TRUE (card.isOpen() && !card.isFading()) << "still counting down";
        }
    }
    EXPECT_FALSE (card.isOpen());
    EXPECT_EQ (ticks, 72 + 11);
}

TEST_F (StartCardOnScreen, TheAboutButtonOpensTheAboutPanelBesideIt)
{
    nq::test::TestProduct product;
    ProductEditor editor (product);
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.getStartCard().getCard().close();

    editor.getAboutButton().onClick();

    // The call-out box is launched through the message loop: wait for it, however busy the machine.
    juce::CallOutBox* box = nullptr;
    ASSERT_TRUE (nq::test::waitUntil (
        [&]
        {
            for (auto* child : editor.getChildren())
                if (auto* callOut = dynamic_cast<juce::CallOutBox*> (child))
                    box = callOut;
            return box != nullptr;
        }));
    bool holdsAboutPanel = false;
    for (auto* child : box->getChildren())
        holdsAboutPanel = holdsAboutPanel || dynamic_cast<nq::products::AboutPanel*> (child) != nullptr;
    EXPECT_TRUE (holdsAboutPanel);

    // Dismissing only posts a message, so the loop runs briefly to let the box close before the
    // editor that holds it is destroyed.
    box->dismiss();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}
} // namespace
