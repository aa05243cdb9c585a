/*
 * Turns section descriptions into a component tree once, in the constructor, and afterwards only
 * moves the pieces. buildControl picks a widget for each control and fixes its width at that
 * moment; widthOf and heightOf derive a section's size from such stored numbers. planLayout turns
 * the sizes into rectangles without touching a component, so the size queries and resized share
 * the same arithmetic and a parent can ask for a height before setting bounds. resized applies the
 * plan, and layOutControls then places the controls inside each panel.
 */
#include "nq/plugins/ui/PanelView.h"

#include "nq/plugins/ui/Choice.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Knob.h"
#include "nq/plugins/ui/Lcd.h"
#include "nq/plugins/ui/Meter.h"
#include "nq/plugins/ui/StatusText.h"
#include "nq/plugins/ui/Switch.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::ui
{

namespace
{
constexpr int margin = 8;
constexpr int gap = 8;
constexpr int maxNaturalRowWidth = 900;
constexpr int minContentWidth = 600;
constexpr int emptyContentWidth = 240;
constexpr int buttonHeight = 26;

// JUCE asks the component directly under the mouse for its tooltip, and in a composite widget that
// can be an inner slider or button. Setting the text on the whole subtree covers those too;
// children added after this call do not get it.
void setTooltipRecursively (juce::Component& component, const juce::String& tooltip)
{
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&component))
        client->setTooltip (tooltip);

    for (auto* child : component.getChildren())
        setTooltipRecursively (*child, tooltip);
}
}

PanelView::PanelView (juce::AudioProcessorValueTreeState& state, PanelDescription description)
    : title (std::move (description.title)), sections (std::move (description.sections))
{
    for (const auto& section : sections)
    {
        BuiltSection built;
        built.panel = std::make_unique<ModulePanel> (section.title);

        if (section.customView != nullptr)
        {
            built.customView = section.customView();
            built.customViewHeight = section.customViewHeight;
            built.coveredParameterIds = section.coveredParameterIds;

            // A factory that returns null leaves the section without a custom view. The layout
            // tests this pointer, so such a section is sized and flowed like an ordinary one.
            if (built.customView != nullptr)
                built.panel->addAndMakeVisible (*built.customView);
        }

        for (const auto& control : section.controls)
        {
            auto builtControl = buildControl (state, control);
            built.panel->addAndMakeVisible (*builtControl.component);
            // The component is already a child of the panel here. Moving a unique_ptr leaves the
            // object where it is, so the child pointer held by JUCE stays valid when the vectors
            // grow.
            built.controls.push_back (std::move (builtControl));
        }

        addAndMakeVisible (*built.panel);
        builtSections.push_back (std::move (built));
    }
}

PanelView::~PanelView() = default;

PanelView::BuiltControl PanelView::buildControl (juce::AudioProcessorValueTreeState& state, const Control& control)
{
    BuiltControl built;
    built.parameterId = control.parameterId;

    switch (control.kind)
    {
        case Control::Kind::parameter:
        {
            auto* parameter = state.getParameter (control.parameterId);

            // An id that the parameter tree does not know must not stop the panel from being
            // built. The entry is counted and shown as an Lcd, and the break leaves the whole
            // switch, which also skips the tooltip code that reads the parameter's name.
            if (parameter == nullptr)
            {
                ++unresolvedCount;
                built.component = std::make_unique<Lcd> ("? " + control.parameterId);
                break;
            }

            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            {
                auto box = std::make_unique<Choice> (*choice);
                if (control.text.isNotEmpty())
                    box->setDisplayName (control.text);
                built.component = std::move (box);
            }
            else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            {
                auto toggle = std::make_unique<Switch> (*parameter);
                if (control.text.isNotEmpty())
                    toggle->getButton().setButtonText (control.text);
                built.component = std::move (toggle);
            }
            else
            {
                auto knob = std::make_unique<Knob> (*parameter);
                if (control.text.isNotEmpty())
                    knob->setDisplayName (control.text);
                built.component = std::move (knob);
            }

            if (control.tooltip.isNotEmpty())
                setTooltipRecursively (*built.component, parameter->getName (64) + ": " + control.tooltip);
            break;
        }

        case Control::Kind::meter:
            built.component = std::make_unique<Meter> (Meter::Style::level, control.meterValue, control.text);
            break;

        case Control::Kind::reductionMeter:
            built.component = std::make_unique<Meter> (Meter::Style::reduction, control.meterValue, control.text);
            break;

        case Control::Kind::display: built.component = std::make_unique<Lcd> (control.text); break;

        case Control::Kind::button:
        {
            auto button = std::make_unique<juce::TextButton> (control.text);
            button->onClick = control.onClick;
            built.component = std::move (button);
            break;
        }

        case Control::Kind::status: built.component = std::make_unique<StatusText> (control.statusText); break;
    }

    // A kind outside the list still gets a component, so the layout never meets a hole.
    if (built.component == nullptr)
        built.component = std::make_unique<Lcd>();

    // The width is taken once, here, and the layout reads only the stored number. wholeText swaps
    // the fixed 72 of a knob or 104 of a choice for the width the widget asks for; other widget
    // types keep what widthFor gave them.
    built.width = widthFor (*built.component);
    if (control.wholeText)
    {
        if (auto* knob = dynamic_cast<Knob*> (built.component.get()))
            built.width = knob->getPreferredWidth();
        else if (auto* choice = dynamic_cast<Choice*> (built.component.get()))
            built.width = choice->getPreferredWidth();
    }
    return built;
}

int PanelView::widthFor (const juce::Component& control)
{
    if (dynamic_cast<const Choice*> (&control) != nullptr)
        return 104;
    if (auto* toggle = dynamic_cast<const Switch*> (&control))
        return toggle->getPreferredWidth();
    if (dynamic_cast<const Meter*> (&control) != nullptr)
        return 52;
    if (dynamic_cast<const Lcd*> (&control) != nullptr)
        return 104;
    if (dynamic_cast<const juce::TextButton*> (&control) != nullptr)
        return 104;
    if (dynamic_cast<const StatusText*> (&control) != nullptr)
        return 312;
    return 72;
}

int PanelView::widthOf (const BuiltSection& section) const
{
    auto width = 16;
    for (const auto& control : section.controls)
        width += control.width;
    return width;
}

int PanelView::heightOf (const BuiltSection& section) const
{
    return section.customView != nullptr ? section.customViewHeight + 30 : sectionHeight();
}

// The first pass finds the content width, the second places the sections in rows of that width,
// and justification then widens what was placed. The result has exactly one rectangle per built
// section, in the same order, which resized relies on when it indexes both lists together.
PanelView::Plan PanelView::planLayout (int fitWidth) const
{
    // Natural width: greedy rows of the ordinary sections, no wider than 900 where possible.
    auto contentWidth = builtSections.empty() ? emptyContentWidth : minContentWidth;
    // Also the lower limit for a fitted width, so that no ordinary section is planned wider than
    // its row: a fit width of 500 gives 484, or more if one section needs more.
    auto widest = 0;
    {
        // rowRunning counts a gap after every section and decides the breaks; rowWidth counts gaps
        // only between sections and is the width really used. Three sections of 290 bring
        // rowRunning to 894, which stays within 900, and make a row 886 wide.
        int rowRunning = 0, rowWidth = 0, members = 0;
        for (const auto& section : builtSections)
        {
            if (section.customView != nullptr)
                continue;

            const auto width = widthOf (section);
            if (members > 0 && rowRunning + width + gap > maxNaturalRowWidth)
            {
                rowRunning = rowWidth = members = 0;
            }
            rowRunning += width + gap;
            rowWidth += (members > 0 ? gap : 0) + width;
            ++members;
            contentWidth = juce::jmax (contentWidth, rowWidth);
            widest = juce::jmax (widest, width);
        }
    }

    // Fitted to a width, the rows break at that width, so a view narrower than the natural
    // layout grows downwards instead of hiding its right-hand groups.
    if (fitWidth >= 0)
        contentWidth = juce::jmax (widest, fitWidth - 2 * margin);

    Plan plan;
    int x = 0, y = 0, rowHeight = 0;
    bool rowEmpty = true;

    for (const auto& section : builtSections)
    {
        const auto height = heightOf (section);

        if (section.customView != nullptr)
        {
            // A custom view stands alone on a full-width row, so a row still open above it is
            // closed first.
            if (!rowEmpty)
                y += rowHeight + gap;

            plan.sections.emplace_back (0, y, contentWidth, height);
            y += height + gap;
            x = rowHeight = 0;
            rowEmpty = true;
            continue;
        }

        const auto width = widthOf (section);
        // x already includes the gap after the previous section, so the sum is the right edge this
        // section would have.
        if (!rowEmpty && x + width > contentWidth)
        {
            y += rowHeight + gap;
            x = rowHeight = 0;
            rowEmpty = true;
        }

        plan.sections.emplace_back (x, y, width, height);
        x += width + gap;
        rowHeight = juce::jmax (rowHeight, height);
        rowEmpty = false;
    }

    // An open last row has no gap behind it, so both margins are added. After a custom view, y
    // already ends with a gap that serves as one margin: a section 130 high leaves y at 138 and
    // gives 146, which is 8 + 130 + 8. This holds only while gap equals margin.
    plan.height = !rowEmpty ? y + rowHeight + 2 * margin : (y > 0 ? y + margin : 2 * margin);
    plan.width = contentWidth + 2 * margin;

    if (justified)
    {
        for (size_t first = 0; first < plan.sections.size();)
        {
            auto last = first;
            while (last + 1 < plan.sections.size() && plan.sections[last + 1].getY() == plan.sections[first].getY())
                ++last;

            const auto slack = contentWidth - plan.sections[last].getRight();
            int total = 0;
            for (auto i = first; i <= last; ++i)
                total += plan.sections[i].getWidth();

            if (slack > 0 && total > 0)
            {
                int shift = 0;
                for (auto i = first; i <= last; ++i)
                {
                    auto& rect = plan.sections[i];
                    // Each section grows in proportion to its width, and the last takes what
                    // integer division left over, so the row ends exactly at the content width.
                    // Widths 100 and 200 in 600 leave a slack of 292: they grow by 97 and 195,
                    // giving 197 + 8 + 395 = 600.
                    const auto growth = i < last ? slack * rect.getWidth() / total : slack - shift;
                    rect = rect.withX (rect.getX() + shift).withWidth (rect.getWidth() + growth);
                    shift += growth;
                }
            }

            first = last + 1;
        }
    }

    return plan;
}

int PanelView::getPreferredWidth() const { return planLayout (-1).width; }

int PanelView::getPreferredHeight() const { return planLayout (-1).height; }

int PanelView::getWidestGroupWidth() const
{
    int widest = 0;
    for (const auto& section : builtSections)
        if (section.customView == nullptr)
            widest = juce::jmax (widest, widthOf (section));
    return widest + 2 * margin;
}

int PanelView::getHeightForWidth (int width) const
{
    // Raising the width to the widest group also keeps a negative argument from selecting the
    // natural layout.
    return planLayout (juce::jmax (width, getWidestGroupWidth())).height;
}

void PanelView::setJustified (bool shouldBeJustified)
{
    justified = shouldBeJustified;
    // Changing the flag does not change the bounds, so JUCE would not call resized by itself.
    resized();
}

void PanelView::resized()
{
    const auto plan = planLayout (justified ? getWidth() : -1);

    for (size_t i = 0; i < builtSections.size(); ++i)
    {
        auto& section = builtSections[i];
        section.panel->setBounds (plan.sections[i].translated (margin, margin));
        layOutControls (section);
    }
}

void PanelView::layOutControls (BuiltSection& section) const
{
    const auto content = section.panel->getContentArea();

    if (section.customView != nullptr)
    {
        section.customView->setBounds (content);
        return;
    }

    int sum = 0;
    for (const auto& control : section.controls)
        sum += control.width;

    const auto count = static_cast<int> (section.controls.size());
    // Spare width is split into equal spaces before, between and after the controls, hence count +
    // 1, which also avoids a division by zero in a section with no controls. Controls of 72 and
    // 104 in a content width of 400 leave 224, so the spacing is 74.
    const auto spacing = justified ? juce::jmax (0, (content.getWidth() - sum) / (count + 1)) : 0;

    auto x = content.getX();
    for (auto& control : section.controls)
    {
        x += juce::jmin (spacing, content.getRight() - x);
        // A control that reaches past the content area is cut at the right edge, and those after
        // it get a width of 0.
        const auto width = juce::jmin (control.width, content.getRight() - x);

        if (dynamic_cast<juce::TextButton*> (control.component.get()) != nullptr)
            control.component->setBounds (x + 4, content.getY() + (content.getHeight() - buttonHeight) / 2,
                                          juce::jmax (0, width - 8), buttonHeight);
        else
            control.component->setBounds (x, content.getY(), width, content.getHeight());

        x += width;
    }
}

// Direct controls win over custom views that cover the same id, and the first match in section
// order is returned. The view keeps ownership of the result.
juce::Component* PanelView::findControl (const juce::String& parameterId) const
{
    for (const auto& section : builtSections)
        for (const auto& control : section.controls)
            if (control.parameterId == parameterId)
                return control.component.get();

    for (const auto& section : builtSections)
        if (section.customView != nullptr && section.coveredParameterIds.contains (parameterId))
            return section.customView.get();

    return nullptr;
}

int PanelView::getNumControls() const
{
    int count = 0;
    for (const auto& section : builtSections)
        count += static_cast<int> (section.controls.size());
    return count;
}

const ModulePanel& PanelView::getSectionPanel (int index) const
{
    // at() throws std::out_of_range for an index past the end; a negative index turns into a huge
    // size_t and throws as well.
    return *builtSections.at (static_cast<size_t> (index)).panel;
}

void PanelView::paint (juce::Graphics& g)
{
    if (!builtSections.empty())
        return;

    g.setColour (theme::textSecondary);
    g.setFont (makeFont (13.0f));
    g.drawFittedText (juce::translate ("No parameters."), getLocalBounds(), juce::Justification::centred, 2);
}

} // namespace nq::plugins::ui
