/*
 * Connects one send's controls to two callbacks and keeps a list of such rows in step with a
 * track's sends. User input leaves through onLevelChange and onPreFaderChange, while setSend()
 * brings values in silently, so the two directions do not feed each other. showSends() reuses the
 * rows or replaces them all.
 */
#include "nq/ui/mixer/SendRow.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

SendRow::SendRow()
{
    name.setFont (11.0f);
    name.setColour (juce::Label::textColourId, theme::textSecondary);
    name.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (name);

    level.setSliderStyle (juce::Slider::LinearHorizontal);
    level.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    level.setRange (-60.0, 6.0, 0.1);
    level.setSkewFactorFromMidPoint (-12.0);
    level.setDoubleClickReturnValue (true, -60.0);
    level.setTooltip (TRANS ("Send level; fully left = off"));
    level.setValue (-60.0, juce::dontSendNotification);
    level.onValueChange = [this]
    {
        const auto db = (float)level.getValue();
        // The left end is sent as -100, which means off, and not as -60 dB.
        if (onLevelChange)
            onLevelChange (db <= -60.0f ? -100.0f : db);
    };
    addAndMakeVisible (level);

    preFader.setButtonText (TRANS ("Pre"));
    preFader.setClickingTogglesState (true);
    preFader.setTooltip (TRANS ("Pre fader: send independent of the track fader"));
    // Stays disabled until setSend() shows a send that exists.
    preFader.setEnabled (false);
    preFader.onClick = [this]
    {
        if (onPreFaderChange)
            onPreFaderChange (preFader.getToggleState());
    };
    addAndMakeVisible (preFader);
}

void SendRow::setSend (const services::SendInfo& newSend)
{
    send = newSend;
    name.setText (send.fxTrackName, juce::dontSendNotification);
    // A missing send shows at the left end, and so does one at -100 dB, which is limited to -60.
    level.setValue (send.hasSend ? juce::jlimit (-60.0, 6.0, (double)send.levelDb) : -60.0, juce::dontSendNotification);
    preFader.setToggleState (send.preFader, juce::dontSendNotification);
    preFader.setEnabled (send.hasSend);
}

void SendRow::resized()
{
    auto area = getLocalBounds();
    // At 180 px the name gets 60, the switch 34, the gap 4 and the slider 82.
    name.setBounds (area.removeFromLeft (juce::jmin (70, area.getWidth() / 3)));
    preFader.setBounds (area.removeFromRight (34));
    area.removeFromRight (4);
    level.setBounds (area);
}

void showSends (std::vector<std::unique_ptr<SendRow>>& rows, const juce::Array<services::SendInfo>& sends,
                juce::Component& parent, const std::function<void (SendRow&, const juce::String& fxTrackId)>& wire)
{
    // Compares the number first, then the ids in order, stopping at the first difference. The same
    // FX tracks in another order therefore also mean new rows.
    bool sameTargets = (int)rows.size() == sends.size();
    for (int i = 0; sameTargets && i < sends.size(); ++i)
        sameTargets = rows[(size_t)i]->getSend().fxTrackId == sends[i].fxTrackId;
    if (sameTargets)
    {
        for (int i = 0; i < sends.size(); ++i)
            rows[(size_t)i]->setSend (sends[i]);
        return;
    }

    // Deleting a row also removes it from its parent component.
    rows.clear();
    for (const auto& send : sends)
    {
        auto row = std::make_unique<SendRow>();
        wire (*row, send.fxTrackId);
        row->setSend (send);
        // New rows get no bounds here; the parent has to lay them out.
        parent.addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }
}
} // namespace nq::ui
