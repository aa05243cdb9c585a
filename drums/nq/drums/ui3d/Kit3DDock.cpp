// The small panel the studio docks in its top right corner for a clicked microphone, microphone
// pair or the room: its controls are attached to the parameters, so they follow automation.
#include "nq/drums/ui3d/Kit3DView.h"

#include "nq/drums/processor/ParameterIds.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::drums::ui3d
{
namespace
{
struct ParameterRow
{
    juce::Label name;
    juce::ComboBox choice;
    juce::Slider value;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> choiceAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> valueAttachment;
};

class ParameterDock : public juce::Component
{
public:
    ParameterDock (juce::AudioProcessorValueTreeState& state, const juce::String& heading, const juce::StringArray& ids)
    {
        title.setText (heading, juce::dontSendNotification);
        title.setFont (juce::Font (14.0f, juce::Font::bold));
        addAndMakeVisible (title);
        closeButton.setButtonText ("x");
        closeButton.setTooltip (juce::translate ("Close"));
        addAndMakeVisible (closeButton);

        for (const auto& id : ids)
        {
            auto* parameter = state.getParameter (id);
            if (parameter == nullptr)
                continue;
            auto row = std::make_unique<ParameterRow>();
            row->name.setText (parameter->getName (40), juce::dontSendNotification);
            row->name.setFont (juce::Font (12.0f));
            addAndMakeVisible (row->name);
            const auto strings = parameter->getAllValueStrings();
            if (!strings.isEmpty())
            {
                for (int i = 0; i < strings.size(); ++i)
                    row->choice.addItem (juce::translate (strings[i]), i + 1);
                addAndMakeVisible (row->choice);
                row->choiceAttachment =
                    std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, id, row->choice);
            }
            else
            {
                row->value.setSliderStyle (juce::Slider::LinearHorizontal);
                row->value.setTextBoxStyle (juce::Slider::TextBoxRight, false, 58, 18);
                addAndMakeVisible (row->value);
                row->valueAttachment =
                    std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, id, row->value);
            }
            rows.push_back (std::move (row));
        }
    }

    void paint (juce::Graphics& g) override
    {
        const auto bounds = getLocalBounds().toFloat();
        g.setColour (juce::Colours::black.withAlpha (0.78f));
        g.fillRoundedRectangle (bounds, 8.0f);
        g.setColour (juce::Colour (plugins::ui::theme::accent).withAlpha (0.7f));
        g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, std::max (0.0f, bounds.getWidth() - 1.0f),
                                std::max (0.0f, bounds.getHeight() - 1.0f), 8.0f, 1.0f);
    }

    void resized() override
    {
        const int w = std::max (0, getWidth() - 20), h = std::max (0, getHeight() - 12);
        const int hh = std::min (26, h);
        const int cw = std::min (26, w);
        closeButton.setBounds (10 + w - cw, 6, cw, hh);
        title.setBounds (10, 6, w - cw, hh);
        int y = 6 + hh, rest = h - hh;
        const int nw = std::min (110, w);
        for (auto& row : rows)
        {
            const int rh = std::min (30, rest);
            rest -= rh;
            const int inner = std::max (0, rh - 6);
            row->name.setBounds (10, y + 3, nw, inner);
            row->choice.setBounds (10 + nw, y + 3, w - nw, inner);
            row->value.setBounds (10 + nw, y + 3, w - nw, inner);
            y += rh;
        }
    }

    int rowCount() const noexcept { return static_cast<int> (rows.size()); }

    juce::Label title;
    juce::TextButton closeButton;
    std::vector<std::unique_ptr<ParameterRow>> rows;
};

struct DockContent
{
    juce::String title;
    juce::StringArray ids;
    int category = 1;
    int stored = 0;
};

juce::StringArray channelIds (Channel channel, std::initializer_list<const char*> names)
{
    juce::StringArray ids;
    for (const auto* name : names)
        ids.add (parameterIds::channel (channel, name));
    return ids;
}
} // namespace

void Kit3DView::openDock (int target)
{
    docked.close();
    needsPublish = true;
    if (target < 0)
        return;

    DockContent content;
    if (target < pieceCount)
    {
        const auto piece = static_cast<Piece> (target);
        content = { micName (target),
                    { parameterIds::piece (piece, "micType"), parameterIds::piece (piece, "micDistance"),
                      parameterIds::piece (piece, "micPosition"),
                      parameterIds::channel (pieceInfo (piece).channel, "level"), "mics.bleed" },
                    1,
                    target };
    }
    else if (target == 12 || target == 13)
        content = { micName (target),
                    channelIds (target == 12 ? Channel::kickOut : Channel::snareBottom,
                                { "level", "pan", "phase", "mute" }),
                    1, target };
    else if (target == 14 || target == 15)
        content = { micName (target),
                    { "oh.pattern", "oh.height", "oh.spacing", "room.ohAmbience",
                      parameterIds::channel (Channel::overheads, "level") },
                    2,
                    14 };
    else
        content = { juce::translate ("Room"),
                    { "room.type", "room.size", "room.damping", "room.distance", "room.compression",
                      parameterIds::channel (Channel::room, "level") },
                    3,
                    target == 1000 ? 1000 : 16 };
    browser.setCategory (content.category);

    auto next = std::make_unique<ParameterDock> (state, content.title, content.ids);
    next->closeButton.onClick = [this]
    {
        // Deleting the dock from its own button's click: defer, the button is still in use.
        juce::MessageManager::callAsync (
            [weak = juce::WeakReference<Kit3DView> (this)]
            {
                if (weak != nullptr)
                    weak->closeDock();
            });
    };
    const int rows = next->rowCount();
    docked.show (*this, content.stored, std::move (next), std::min (rows * 30 + 44, std::max (60, getHeight() - 54)));
}
} // namespace nq::drums::ui3d
