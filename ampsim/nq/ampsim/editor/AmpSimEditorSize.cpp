// How large the rig editor makes itself: the heights of its parts, and the display's room less the
// window's frame.
#include "nq/ampsim/editor/AmpSimEditor.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/ui3d/DevicePanel.h"
#include "nq/ampsim/ui3d/StudioPanel.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"

namespace nq::ampsim
{
namespace
{
// 2^30 - 1 is about half of int's range, so adding or subtracting ordinary pixel heights cannot
// overflow.
constexpr int unlimitedHeight = 1073741823;
// A usual window manager's title bar and bottom border around a host's plug-in window.
constexpr int hostFrameAllowance = 44;
} // namespace

// Without a face view the face takes no height. Opening the device outranks the room when a cap is
// chosen: at width 900 an "amp-face/" asset is measured at 868 and capped at 340 on the device
// level, 190 with the room shown and 260 otherwise. Other flat faces take a fixed height instead.
int AmpSimEditor::faceHeight (int width) const
{
    if (faceView == nullptr)
        return 0;
    const int w = width - 32;
    if (shows3d())
        return devicePanel->heightForWidth (w, view == deviceLevel);
    const bool room = roomShown && roomPanel != nullptr;
    if (faceView->getDescription().assetId.startsWith ("amp-face/"))
    {
        const int cap = view == deviceLevel ? 340 : (room ? 190 : 260);
        return std::min (cap, faceView->getHeightForWidth (w));
    }
    return view == deviceLevel ? 360 : (room ? 210 : 300);
}

// The circuit level returns early, so neither face nor studio height counts there. On the device
// level with a builder the sum starts at 640 + 44 = 684, then adds both.
int AmpSimEditor::contentHeight (int width) const
{
    const int panel = detailView != nullptr ? detailView->getPreferredHeight() : 0;
    if (view == circuitLevel)
        return 636 + panel;
    int height = builder != nullptr ? 640 : (detailView != nullptr ? panel : 80);
    if (view != rigLevel)
        height += 44;
    height += faceHeight (width);
    height += studioHeight();
    return height;
}

int AmpSimEditor::maximumHeight() const
{
    auto* peer = getPeer();
    const auto* display =
        peer != nullptr ? juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()) : nullptr;
    // getDisplayForRect can return a display the editor does not touch, so the overlap is tested
    // too. Without a peer there is no limit yet.
    if (peer == nullptr || display == nullptr || !display->userArea.intersects (getScreenBounds()))
        return unlimitedHeight;
    int height = display->userArea.getHeight();
    // Whatever the top-level component adds around the editor is lost to it: a 700 pixel window
    // holding a 640 pixel editor costs 60.
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        height -= top->getHeight() - getHeight();
    if (const auto frame = peer->getFrameSizeIfPresent(); frame && frame->getTopAndBottom() > 0)
        height -= frame->getTopAndBottom();
    else if (!insideStandaloneApp())
        height -= hostFrameAllowance; // inside a host's window, whose frame this peer cannot see
    // In a host, with no reported frame and nothing around the editor, a 1080 pixel user area
    // leaves 1080 - 44 - 16 = 1020.
    return std::max (340, height - 16);
}

void AmpSimEditor::updateSize()
{
    int width = view == circuitLevel ? 1180 : 900;
    if (detailView != nullptr)
        width = std::max (width, detailView->getPreferredWidth());
    const int fixedTop = headerHeight + (recorder.isOpen() ? RecorderPanel::openHeight : RecorderPanel::closedHeight);
    // a host's window on a small screen may leave less than the display seems to
    const int maximum = hostRoom.limit (maximumHeight());
    int fixed = fixedTop, smallest = fixedTop + 60, tallest = fixedTop;
    if (view == rigLevel)
    {
        // Leaves 120 pixels for the content below, but gives the path at least 80 unless it needs
        // less. With fixedTop 100, maximum 700 and a 200 pixel path, the path gets all 200 and
        // fixed becomes 308.
        const int path = std::min (std::max (80, maximum - fixedTop - 120), signalPathHeight());
        fixed += path + 8;
        smallest += std::min (80, signalPathHeight()) + 8;
        tallest += signalPathHeight() + 8;
    }
    const int wanted = contentHeight (width);
    const int detail = std::max (60, std::min (maximum - fixed, wanted));
    // Content of 900 would then get 392 and scroll. The bar's thickness is added to the window so
    // that the content keeps the width it was measured at.
    if (wanted > detail)
        width += viewport.getScrollBarThickness();
    hostRoom.setSize (width, fixed + detail, smallest, tallest + std::max (60, wanted));
    // JUCE calls resized() just when the size changes, yet the parts may have changed inside an
    // equal total.
    resized();
    if (insideStandaloneApp())
        keepWindowOnScreen();
}

void AmpSimEditor::keepWindowOnScreen()
{
    if (!insideStandaloneApp())
        return;
    auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());
    if (window == nullptr || !window->isOnDesktop())
        return;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
    if (display == nullptr)
        return;
    const auto user = display->userArea;
    const auto b = window->getBounds();
    // The top edge wins over the bottom one: in a user area from 0 to 1040, a 900 pixel window at
    // 300 moves up to 140, while one of 1100 goes to 0 and is cut to 1040 below.
    const int y = b.getY() < user.getY()
                      ? user.getY()
                      : std::max (user.getY(), std::min (b.getY(), user.getBottom() - b.getHeight()));
    const int x = b.getX() < user.getX() ? user.getX()
                                         : std::max (user.getX(), std::min (b.getX(), user.getRight() - b.getWidth()));
    window->setBounds (x, y, std::min (user.getWidth(), b.getWidth()), std::min (user.getHeight(), b.getHeight()));
}

// Joining a window can supply the peer that maximumHeight() needs, so the size is worked out
// again.
void AmpSimEditor::parentHierarchyChanged() { updateSize(); }
} // namespace nq::ampsim
