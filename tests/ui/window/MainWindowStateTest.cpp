#include "WindowFixture.h"

namespace
{
class MainWindowStateTest : public nq::test::WindowTest
{
protected:
    /** The window closed and made again, as at the next start. */
    void reopen()
    {
        window.reset();
        window = std::make_unique<nq::ui::ProjectWindow> ("Tolvane", windowServices->ui());
        window->getStartCard().close();
        nq::test::deliverPendingMessages();
    }
};

TEST_F (MainWindowStateTest, TheWindowComesBackMaximisedOrWhereAndAsLargeAsItWas)
{
    window->setFullScreen (true);
    nq::test::deliverPendingMessages();
    ASSERT_TRUE (window->isFullScreen());
    reopen();
    EXPECT_TRUE (window->isFullScreen()) << "maximised again";

    window->setFullScreen (false);
    window->setBounds (120, 80, 1100, 650);
    nq::test::deliverPendingMessages();
    reopen();
    EXPECT_FALSE (window->isFullScreen());
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (120, 80, 1100, 650));
}
} // namespace
