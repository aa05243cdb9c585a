/*
 * Lays out and draws the strip with a back button, breadcrumb trail and two tabs, and turns clicks
 * into two callbacks. Setting the trail recomputes the crumb rectangles, which painting, hovering
 * and clicking then share, so text and hit areas agree. The back button reports level 0, the same
 * as the first crumb. The last crumb is the current place and does not react. A click changes
 * neither trail nor tabs here; the owner answers by calling the setters.
 */
#include "nq/ampsim/editor/DeviceBar.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ampsim
{
namespace theme = plugins::ui::theme;

namespace
{
juce::Path backIcon()
{
    juce::Path p;
    p.startNewSubPath (0.65f, 0.15f);
    p.lineTo (0.3f, 0.5f);
    p.lineTo (0.65f, 0.85f);
    return p;
}

// Points lie in a unit square, and Tab::paintButton scales them to the tab's icon area.
juce::Path frontIcon()
{
    juce::Path p;
    p.addRoundedRectangle (0.04f, 0.24f, 0.92f, 0.52f, 0.08f);
    p.addEllipse (0.2f, 0.38f, 0.22f, 0.22f);
    p.addEllipse (0.58f, 0.38f, 0.22f, 0.22f);
    return p;
}

juce::Path circuitIcon()
{
    juce::Path p;
    const float points[][2] = { { 0.02f, 0.5f },  { 0.2f, 0.5f },   { 0.27f, 0.28f },
                                { 0.39f, 0.72f }, { 0.51f, 0.28f }, { 0.63f, 0.72f },
                                { 0.73f, 0.28f }, { 0.8f, 0.5f },   { 0.98f, 0.5f } };
    p.startNewSubPath (points[0][0], points[0][1]);
    for (size_t i = 1; i < std::size (points); ++i)
        p.lineTo (points[i][0], points[i][1]);
    return p;
}

juce::Font crumbFont (bool bold) { return juce::Font (13.5f, bold ? juce::Font::bold : juce::Font::plain); }

int crumbTextWidth (const juce::Font& font, const juce::String& text)
{
    return (int)std::ceil (font.getStringWidthFloat (text));
}
} // namespace

const juce::String DeviceBar::separator = juce::String ("  ") + juce::String::charToString (0x203A) + "  ";

DeviceBar::Tab::Tab (juce::Path iconPath, const juce::String& text, const juce::String& tooltip)
    : juce::Button (text), icon (std::move (iconPath))
{
    setTooltip (tooltip);
}

int DeviceBar::Tab::getPreferredWidth() const
{
    // The 44 covers the icon and margins: the outline box is 1 pixel narrower than the tab and the
    // text gets 40 less than the box, which leaves 3 pixels beyond the measured text. Change it
    // together with the offsets in paintButton.
    return crumbTextWidth (juce::Font (13.0f, juce::Font::bold), getButtonText()) + 44;
}

void DeviceBar::Tab::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto b = getLocalBounds().toFloat();
    // The half-pixel inset puts a 1 pixel outline on whole pixels and keeps it inside the tab. The
    // clamps stop a squeezed tab from getting a negative size.
    const juce::Rectangle<float> box (b.getX() + 0.5f, b.getY() + 0.5f, std::max (0.0f, b.getWidth() - 1.0f),
                                      std::max (0.0f, b.getHeight() - 1.0f));
    juce::Colour ink;
    if (getToggleState())
    {
        g.setColour (theme::accent.withAlpha (0.22f));
        g.fillRoundedRectangle (box, 6.0f);
        g.setColour (theme::accent);
        g.drawRoundedRectangle (box, 6.0f, 1.4f);
        ink = theme::accent;
    }
    else
    {
        g.setColour (highlighted ? theme::backgroundElevated.brighter (0.06f) : theme::backgroundElevated);
        g.fillRoundedRectangle (box, 6.0f);
        g.setColour (theme::borderStrong);
        g.drawRoundedRectangle (box, 6.0f, 1.0f);
        ink = theme::textPrimary;
    }
    g.setColour (ink);
    // A 28 pixel tab has a 27 pixel box, so the icon is 16 wide and 15 high, 6 below the box's
    // top.
    const auto iconHeight = std::max (0.0f, box.getHeight() - 12.0f);
    g.strokePath (icon, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::scale (16.0f, iconHeight).translated (box.getX() + 11.0f, box.getY() + 6.0f));
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (getButtonText(),
                juce::Rectangle<float> (box.getX() + 34.0f, box.getY(), std::max (0.0f, box.getWidth() - 40.0f),
                                        box.getHeight()),
                juce::Justification::centredLeft, false);
}

DeviceBar::DeviceBar()
    : backButton (backIcon(), TRANS ("Back to the rig (Esc)"), false),
      frontTab (frontIcon(), TRANS ("Front panel"), TRANS ("Front panel: the device with its controls")),
      circuitTab (circuitIcon(), TRANS ("Look inside"),
                  TRANS ("Circuit: the parts inside the device; change them while you play"))
{
    backButton.onClick = [this]
    {
        if (onTrailClick)
            onTrailClick (0);
    };
    frontTab.onClick = [this]
    {
        if (onShowCircuit)
            onShowCircuit (false);
    };
    circuitTab.onClick = [this]
    {
        if (onShowCircuit)
            onShowCircuit (true);
    };
    addAndMakeVisible (backButton);
    addAndMakeVisible (frontTab);
    addAndMakeVisible (circuitTab);
    // Starts on the front panel, before any owner has set a callback.
    setCircuitShown (false);
}

DeviceBar::~DeviceBar() = default;

void DeviceBar::setTrail (const juce::StringArray& entries)
{
    trail.clearQuick();
    trail.add (TRANS ("Rig"));
    for (const auto& entry : entries)
    {
        // An empty entry ends the trail: "Amp", "", "Tube" gives Rig and Amp, so a deeper level
        // cannot appear without its parent.
        if (entry.isEmpty())
            break;
        trail.add (entry);
    }
    // crumbBounds must be rebuilt along with the trail, since levelAt() and paint() match the two
    // by index.
    resized();
    repaint();
}

void DeviceBar::setCircuitShown (bool circuitShown)
{
    // The two tabs are set as a pair so that exactly one is lit. No notification is sent, so this
    // cannot loop back into a click handler.
    frontTab.setToggleState (!circuitShown, juce::dontSendNotification);
    circuitTab.setToggleState (circuitShown, juce::dontSendNotification);
}

int DeviceBar::levelAt (juce::Point<int> point) const
{
    // A crumb squeezed to zero width contains no point and so cannot be clicked.
    for (int i = 0; i < crumbBounds.size(); ++i)
        if (crumbBounds.getReference (i).contains (point))
            return i;
    return -1;
}

void DeviceBar::resized()
{
    const auto bounds = getLocalBounds();
    const int h = std::max (0, bounds.getHeight() - 8);
    const int top = bounds.getY() + 4;
    int left = std::max (0, bounds.getWidth() - 16);
    int x = bounds.getX() + 8;
    int right = x + left;
    // Hands out width from what is left and gives less when it runs out. The order of calls is
    // therefore the priority: back button, circuit tab, front tab, then the trail with the
    // remainder.
    auto take = [&left] (int wanted)
    {
        const int width = std::min (wanted, left);
        left -= width;
        return width;
    };

    const int backWidth = take (28);
    backButton.setBounds (x, top, backWidth, h);
    x += backWidth + take (6);
    const int circuitWidth = take (circuitTab.getPreferredWidth());
    circuitTab.setBounds (right - circuitWidth, top, circuitWidth, h);
    right -= circuitWidth + take (4);
    const int frontWidth = take (frontTab.getPreferredWidth());
    frontTab.setBounds (right - frontWidth, top, frontWidth, h);
    right -= frontWidth + take (10);
    // With a 400 pixel bar and tabs of 110 and 108, x is 42 and 118 pixels remain, so the trail
    // ends at 160, which is also where right has arrived.
    const int trailRight = x + left;

    crumbBounds.clearQuick();
    const int sw = crumbTextWidth (crumbFont (false), separator);
    int cursor = x;
    for (int j = 0; j < trail.size(); ++j)
    {
        // The last crumb is measured in bold because paint() draws it so; the fonts must match or
        // the text is cut.
        const int tw = crumbTextWidth (crumbFont (j == trail.size() - 1), trail[j]);
        // The cursor moves on by the full width even when a crumb is clipped. Later ones then
        // start past trailRight and get width 0.
        crumbBounds.add ({ cursor, top, std::min (tw + 6, std::max (0, trailRight - cursor)), h });
        cursor += tw + 6 + sw;
    }
}

void DeviceBar::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    g.setColour (theme::borderSubtle);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
    for (int j = 0; j < trail.size() && j < crumbBounds.size(); ++j)
    {
        const auto r = crumbBounds.getReference (j);
        const bool last = j == trail.size() - 1;
        g.setFont (crumbFont (last));
        g.setColour (last ? theme::textPrimary : (j == hovered ? theme::accent : theme::textSecondary));
        g.drawText (trail[j], r, juce::Justification::centredLeft, true);
        if (!last)
        {
            g.setFont (crumbFont (false));
            g.setColour (theme::textDisabled);
            // Steps back over the crumb's 6 spare pixels, so the separator starts right after the
            // text.
            g.drawText (separator, juce::Rectangle<int> (r.getRight() - 6, r.getY(), 60, r.getHeight()),
                        juce::Justification::centredLeft, false);
        }
    }
}

void DeviceBar::mouseMove (const juce::MouseEvent& e)
{
    const int index = levelAt (e.getPosition());
    const int now = index >= 0 && index != trail.size() - 1 ? index : -1;
    setMouseCursor (now >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // Repaints on a change of crumb, not on each mouse move.
    if (now != hovered)
    {
        hovered = now;
        repaint();
    }
}

void DeviceBar::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

void DeviceBar::mouseUp (const juce::MouseEvent& e)
{
    const int index = levelAt (e.getPosition());
    // The release point decides. The callback comes last because it may call setTrail() and
    // replace the crumbs.
    if (index >= 0 && index != trail.size() - 1 && onTrailClick)
        onTrailClick (index);
}
} // namespace nq::ampsim
