/*
 * Turns a window's place into one line of text and back. Reading splits the text into tokens,
 * passes each number through one range check, and then takes the optional frame. Writing uses the
 * same token order, so the two must change together.
 */
#include "nq/ui/window/StoredWindowState.h"

namespace nq::ui
{
namespace
{
// Far beyond any desktop, yet small enough that sums of them stay in range.
constexpr int farthest = 1 << 20;

// Takes plain decimal digits with at most one leading minus. The limit of seven digits, enough for
// 1048576, keeps getIntValue from overflowing before the range check: "1048577" is refused by
// range, "99999999" by length.
std::optional<int> number (const juce::String& token, int lowest)
{
    const auto text = token.startsWithChar ('-') ? token.substring (1) : token;
    if (text.isEmpty() || text.length() > 7 || !text.containsOnly ("0123456789"))
        return std::nullopt;
    const auto value = token.getIntValue();
    if (value < lowest || value > farthest)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<StoredWindowState> StoredWindowState::parse (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, false);
    tokens.trim();
    tokens.removeEmptyStrings();
    StoredWindowState state;
    int next = 0;
    // StringArray gives an empty string for an index out of range, so this needs no size check,
    // and neither does the "frame" test below.
    if (tokens[0].equalsIgnoreCase ("fs"))
    {
        state.maximised = true;
        ++next;
    }
    if (tokens.size() < next + 4)
        return std::nullopt;
    // Position may be negative, as on a monitor left of the main one, but width and height start
    // at 1, which rules out an empty area.
    const auto x = number (tokens[next], -farthest), y = number (tokens[next + 1], -farthest),
               w = number (tokens[next + 2], 1), h = number (tokens[next + 3], 1);
    if (!x || !y || !w || !h)
        return std::nullopt;
    state.client = { *x, *y, *w, *h };
    next += 4;
    // The frame counts only with exactly four numbers after the word: "10 20 800 600 frame 30 5 5
    // 5" has it, while one number fewer leaves just the client area.
    if (tokens[next] == "frame" && tokens.size() == next + 5)
    {
        int sides[4] {};
        for (int i = 0; i < 4; ++i)
        {
            const auto side = number (tokens[next + 1 + i], 0);
            if (!side || *side > 1000)
                return state; // a damaged frame alone: the place still holds
            sides[i] = *side;
        }
        state.frame = juce::BorderSize<int> (sides[0], sides[1], sides[2], sides[3]);
    }
    return state;
}

juce::String StoredWindowState::toString() const
{
    auto text = (maximised ? juce::String ("fs ") : juce::String()) + client.toString();
    if (frame)
        text << " frame " << frame->getTop() << ' ' << frame->getLeft() << ' ' << frame->getBottom() << ' '
             << frame->getRight();
    return text;
}

// With the client at 105, 130 and a frame 5 wide at the left and 30 high at the top, the request
// is 100, 100; the size stays that of the client area.
juce::Rectangle<int> StoredWindowState::requestBeforeMapping() const
{
    const auto sides = frame.value_or (juce::BorderSize<int>());
    return client.translated (-sides.getLeft(), -sides.getTop());
}
} // namespace nq::ui
