/*
 * Builds one strip per channel plus a master and lays them out in a row. The constructor fills
 * strips in channel order with the master last, so a position in the vector doubles as the number
 * passed to the effects callbacks and to setEffectsShown. Strips get their data through bindings:
 * parameter pointers from the state and closures that call the functions handed in.
 */
#include "nq/drums/ui/MixerView.h"

#include "nq/drums/processor/ParameterIds.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::drums
{
namespace
{
namespace theme = plugins::ui::theme;

const char* tooltipFor (Channel channel) noexcept
{
    switch (channel)
    {
        case Channel::kickIn: return "Kick in: beater click and batter head";
        case Channel::kickOut: return "Kick out: body, resonant head and port hole";
        case Channel::snareTop: return "Snare top: head, crack, rim";
        case Channel::snareBottom: return "Snare bottom: wires (polarity inverted)";
        case Channel::overheads: return "Overheads: the whole kit from above, with room";
        case Channel::room: return "Room mics: kit in the room, with reverb tail";
        default: return "Close mic with bleed from the other pieces";
    }
}

// Looks the parameter up by the ID built from channel and name; getParameter returns null for an
// unknown ID.
juce::RangedAudioParameter* parameter (juce::AudioProcessorValueTreeState& state, Channel channel, const char* name)
{
    return state.getParameter (parameterIds::channel (channel, name));
}
} // namespace

std::unique_ptr<ChannelStrip> MixerView::makeStrip (juce::AudioProcessorValueTreeState& state, Channel channel,
                                                    ChannelLevel level, ShowEffects showEffects,
                                                    EffectsActive effectsActive)
{
    ChannelStrip::Bindings b;
    b.name = juce::translate (channelName (channel));
    b.level = parameter (state, channel, "level");
    b.pan = parameter (state, channel, "pan");
    b.mute = parameter (state, channel, "mute");
    b.solo = parameter (state, channel, "solo");
    b.phase = parameter (state, channel, "phase");
    // The closure owns its copy of level and captures the channel by value, so it stays valid
    // after makeStrip returns.
    b.meter = [level = std::move (level), channel] { return level (channel); };
    b.tooltip = juce::translate (tooltipFor (channel));
    // Both effects bindings stay unset without showEffects; with it, a missing effectsActive reads
    // as inactive.
    if (showEffects)
    {
        const auto strip = static_cast<std::size_t> (channel);
        b.onEffects = [showEffects, strip] { showEffects (strip); };
        b.effectsActive = [effectsActive = std::move (effectsActive), strip]
        { return effectsActive ? effectsActive (strip) : false; };
    }
    return std::make_unique<ChannelStrip> (std::move (b));
}

MixerView::MixerView (juce::AudioProcessorValueTreeState& state, ChannelLevel level, std::function<float()> masterLevel,
                      ShowEffects showEffects, EffectsActive effectsActive)
{
    for (int c = 0; c < channelCount; ++c)
    {
        strips.push_back (makeStrip (state, static_cast<Channel> (c), level, showEffects, effectsActive));
        addAndMakeVisible (*strips.back());
    }

    ChannelStrip::Bindings master;
    master.name = juce::translate ("Master");
    // The master binds only its level to a parameter; pan, mute, solo and phase are left unset.
    master.level = state.getParameter ("master.volume");
    master.meter = std::move (masterLevel);
    master.tooltip = juce::translate ("Stereo master of all channels");
    if (showEffects)
    {
        master.onEffects = [showEffects] { showEffects (16); };
        master.effectsActive = [effectsActive] { return effectsActive ? effectsActive (16) : false; };
    }
    strips.push_back (std::make_unique<ChannelStrip> (std::move (master)));
    addAndMakeVisible (*strips.back());
}

// A number past the last strip clears every outline.
void MixerView::setEffectsShown (std::size_t strip)
{
    for (std::size_t i = 0; i < strips.size(); ++i)
        strips[i]->setEffectsShown (i == strip);
}

// Places the strips left to right and takes each width and gap out of left, so in a narrow window
// the strips at the right end shrink, down to zero width, instead of overflowing. Seventeen strips
// at full width need 17 * 66 + 16 * 2 + 3 * 2 = 1160 pixels plus 16 of margin.
void MixerView::resized()
{
    int x = 8;
    int left = std::max (0, getWidth() - 16);
    for (std::size_t i = 0; i < strips.size(); ++i)
    {
        if (i == 8 || i == 14 || i == 16)
        {
            const int gap = std::min (left, 2);
            x += gap;
            left -= gap;
        }
        const int width = std::min (left, 66);
        strips[i]->setBounds (x, 20, width, std::max (0, getHeight() - 28));
        x += width;
        left -= width;
        const int gap = std::min (left, 2);
        x += gap;
        left -= gap;
    }
}

void MixerView::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundBase);
    g.setColour (theme::textSecondary);
    g.setFont (juce::Font (11.0f));
    // Headings sit at fixed positions, counting 68 pixels a strip: 8 * 68 = 544, 6 * 68 = 408, 2 *
    // 68 = 136.
    g.drawText (juce::translate ("Drums"), 8, 4, 544, 14, juce::Justification::centred, true);
    g.drawText (juce::translate ("Cymbals and Perc"), 552, 4, 408, 14, juce::Justification::centred, true);
    g.drawText (juce::translate ("Room"), 960, 4, 136, 14, juce::Justification::centred, true);
    g.drawText (juce::translate ("Master"), 1096, 4, 68, 14, juce::Justification::centred, true);
}
} // namespace nq::drums
