/*
 * Lays out the instrument and its keyboard, turns the mouse into notes, lid steps and microphone
 * moves, and follows the engine's activity. The constructor takes fixed data per key from the
 * current model, layout turns the board's geometry into pixels, and refresh reads the activity
 * into decaying levels and asks for a repaint when something visible changed. The hit tests use
 * the areas and key bounds that layout stores, so layout has to run first. The microphone's place
 * comes back through the parameter attachments, also while the view itself is dragging it.
 */
#include "nq/piano/ui/InstrumentView.h"

#include "nq/plugins/i18n/NoteName.h"

#include "nq/piano/board/BoardFile.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/piano/board/ScaleDesign.h"
#include "nq/plugins/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace nq::piano::ui
{
namespace
{
constexpr int firstNote = 21;
// Takes a strip of up to the nominal height from what is left, so earlier callers are served first
// when space is short. With 30 left, a request for 26 gets 26 and the next for 14 gets 4.
constexpr float strip (float& left, float nominal)
{
    const float taken = std::min (left, nominal);
    left -= taken;
    return taken;
}

/** Rises at once to a higher target, otherwise falls 0.045 per tick but not below it. */
void fallToward (float& value, float target) noexcept
{
    // A full fall from 1 to 0 takes 23 ticks, about 0.8 s at 30 ticks a second.
    value = target > value ? target : std::max (target, value - 0.045f);
}

// Maps a level to 0..1 on a decibel scale. With reference 30 and 50 for both floor and range, a
// value of 0.3 lies 40 dB below the reference and gives (-40 + 50) / 50 = 0.2. Zero and negative
// values skip the logarithm and give 0.
float decibelScale (float value, float reference, float floorDb, float rangeDb, float factor = 20.0f) noexcept
{
    return value > 0.0f ? juce::jlimit (0.0f, 1.0f, (factor * std::log10 (value / reference) + floorDb) / rangeDb)
                        : 0.0f;
}

bool inside (juce::Rectangle<float> r, juce::Point<float> p) noexcept
{
    // The right and bottom edges are outside, so a point on the border of two white keys belongs
    // to just one.
    return p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom();
}

} // namespace

InstrumentView::InstrumentView (PianoProcessor& owner) : processor (owner)
{
    auto& state = processor.getParameterState();
    micPositionParameter = state.getParameter ("micPosition");
    micDistanceParameter = state.getParameter ("micDistance");
    micPositionAttachment =
        std::make_unique<juce::ParameterAttachment> (*micPositionParameter,
                                                     [this] (float value)
                                                     {
                                                         micPositionNorm = micPositionParameter->convertTo0to1 (value);
                                                         repaint();
                                                     });
    micDistanceAttachment =
        std::make_unique<juce::ParameterAttachment> (*micDistanceParameter,
                                                     [this] (float value)
                                                     {
                                                         micDistanceNorm = micDistanceParameter->convertTo0to1 (value);
                                                         repaint();
                                                     });

    const auto model = processor.getEffectiveModel();
    board = &boardData (model);
    const auto& design = scaleDesign (model);
    for (int k = 0; k < 88; ++k)
    {
        const int note = k + firstNote;
        const auto nd = computeNote (design, note, 440.0);
        auto& key = keys[(std::size_t)k];
        key.strings = (int)nd.strings;
        key.strikeRatio = (float)nd.strikePosition;
        key.damped = nd.hasDamper;
        // The mask has bits 1, 3, 6, 8 and 10 set, the black keys counted from C. Note 22 leaves
        // 10 and is black, note 21 leaves 9 and is white.
        key.black = ((0x54A >> (note % 12)) & 1) != 0;
        key.onFirstBridge = !board->bridgeLastKey.empty() && board->bridgeLastKey.front() >= note;
    }

    keyNorms.assign (88, 1e-9f);
    for (std::size_t k = 0; k < 88; ++k)
    {
        float sum = 0.0f;
        for (std::size_t m = 0; m < board->modeCount; ++m)
            sum += std::abs (board->keyShape[k * board->modeCount + m]);
        // refresh divides a key's board level by this sum; the lower limit keeps that division
        // valid for a key whose shape is all zero.
        keyNorms[k] = std::max (sum, 1e-9f);
    }

    const int lid = lidState();
    lidOpen = lid > 0;
    // Starts at the target, so a rebuilt view shows the lid in place and does not move it there.
    openness = lidOpenness[(std::size_t)lid];

    micPositionAttachment->sendInitialUpdate();
    micDistanceAttachment->sendInitialUpdate();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    startTimerHz (30);
}

InstrumentView::~InstrumentView()
{
    // The panel is rebuilt whenever the model changes, possibly in the middle of a drag: the host must not
    // be left with a touched parameter or a hanging note.
    if (draggingMicrophone)
    {
        micPositionAttachment->endGesture();
        micDistanceAttachment->endGesture();
        draggingMicrophone = false;
    }
    releaseKey();
}

int InstrumentView::lidState() const
{
    const auto* raw = processor.getParameterState().getRawParameterValue ("lid");
    // The raw value is the choice index as a float. A missing parameter counts as closed.
    return juce::jlimit (0, 2, raw != nullptr ? juce::roundToInt (raw->load()) : 0);
}

void InstrumentView::setLid (int choice)
{
    choice = juce::jlimit (0, 2, choice);
    if (auto* lid = processor.getParameterState().getParameter ("lid"))
    {
        lid->beginChangeGesture();
        lid->setValueNotifyingHost (lid->convertTo0to1 ((float)choice));
        lid->endChangeGesture();
    }
    // The flag changes at once, while openness follows step by step in refresh.
    lidOpen = choice > 0;
    repaint();
}

void InstrumentView::cycleLid() { setLid ((lidState() + 1) % 3); }

void InstrumentView::layout()
{
    const auto b = getLocalBounds().toFloat();
    const float w = std::max (b.getWidth() - 16.0f, 0.0f);
    const float side = std::max (0.075f * w, 36.0f);
    float left = std::max (b.getHeight() - 8.0f, 0.0f);
    const float bottomLine = b.getY() + 4.0f + left;
    // Header, pedals and keyboard take their strips first and the drawing gets the rest. At a
    // height of 400 there are 392 px to share: 26, 14 and 62 leave 290, and taking off the gap of
    // 20 and 4 px more makes the instrument 266 high.
    const float header = strip (left, 26.0f);
    const float pedal = strip (left, 14.0f);
    const float keyboard = strip (left, 62.0f);
    const float rest = left;
    const float gap = strip (left, 20.0f);

    headerArea = { b.getX() + 8.0f, b.getY() + 4.0f, w, header };
    pedalArea = { b.getX() + 8.0f, bottomLine - pedal, w, pedal };
    keyboardArea = { b.getX() + 8.0f + side, pedalArea.getY() - keyboard, std::max (w - 2.0f * side, 0.0f), keyboard };
    instrumentArea = { b.getX() + 8.0f, headerArea.getBottom() + 2.0f, w, std::max (rest - gap - 4.0f, 0.0f) };
    lidButtonArea = { headerArea.getX(), headerArea.getY() + 2.0f, 150.0f, std::max (header - 4.0f, 0.0f) };

    const float whiteW = keyboardArea.getWidth() / 52.0f;
    int white = 0;
    for (int k = 0; k < 88; ++k)
    {
        auto& key = keys[(std::size_t)k];
        const float x = keyboardArea.getX() + (float)white * whiteW;
        // A black key is centred on the border between two white keys, where x already stands, and
        // does not advance the white count.
        if (key.black)
            key.bounds = { x - 0.33f * whiteW, keyboardArea.getY(), 0.66f * whiteW, 0.62f * keyboardArea.getHeight() };
        else
        {
            key.bounds = { x, keyboardArea.getY(), whiteW, keyboardArea.getHeight() };
            ++white;
        }
    }

    // Stretches the board so that the first and last strings start at the centres of the first and
    // last keys. Centres at 50 and 850 with board positions 0.1 and 1.7 would give a scale of 500
    // and an offset of 0.
    const float cA = keys.front().bounds.getCentreX(), cC = keys.back().bounds.getCentreX();
    const float span = board->keyStart[87].x - board->keyStart[0].x;
    scaleX = span != 0.0f ? (cC - cA) / span : 1.0f;
    offsetX = cA - scaleX * board->keyStart[0].x;

    maxDepth = 0.0f;
    for (const auto& p : board->outline)
        maxDepth = std::max (maxDepth, p.y);
    // The 29 px are the 13 above and 16 below. An upright's depth grows downwards from the top
    // margin; otherwise the scale is negative and depth grows upwards from the bottom margin.
    const float avail = instrumentArea.getHeight() - 29.0f;
    const float depth = maxDepth > 0.0f ? maxDepth : 1.0f;
    if (board->upright)
    {
        scaleY = avail / depth;
        offsetY = instrumentArea.getY() + 13.0f;
    }
    else
    {
        scaleY = -avail / depth;
        offsetY = instrumentArea.getBottom() - 16.0f;
    }

    for (std::size_t k = 0; k < 88; ++k)
    {
        keys[k].stringStart = toScreen (board->keyStart[k].x, board->keyStart[k].y);
        keys[k].stringEnd = toScreen (board->keyPosition[k].x, board->keyPosition[k].y);
    }

    juce::Path plan, hull;
    const auto& outline = board->outline;
    for (std::size_t i = 0; i < outline.size(); ++i)
    {
        const auto p = toScreen (outline[i].x, outline[i].y);
        i == 0 ? plan.startNewSubPath (p) : plan.lineTo (p);
    }
    plan.closeSubPath();
    if (board->upright || outline.size() < 3)
        hull = plan;
    else
    {
        // The soundboard leaves out the slanted corner at the bass end; the case is square there.
        float minX = outline.front().x;
        for (const auto& p : outline)
            minX = std::min (minX, p.x);
        // The hull runs along depth 0 from the smallest x to the x of point 1, then follows the
        // outline from point 2 and ends at point 0. This needs at least three points, hence the
        // test above.
        hull.startNewSubPath (toScreen (minX, 0.0f));
        hull.lineTo (toScreen (outline[1].x, 0.0f));
        for (std::size_t i = 2; i < outline.size(); ++i)
            hull.lineTo (toScreen (outline[i].x, outline[i].y));
        hull.lineTo (toScreen (outline[0].x, outline[0].y));
        hull.closeSubPath();
    }
    const float radius = board->upright ? 3.0f : 14.0f;
    boardOutline = plan.createPathWithRoundedCorners (radius);
    caseOutline = hull.createPathWithRoundedCorners (radius);
    // Reset with every layout, so that nothing made for the old geometry is reused.
    insideLayer = {};
}

void InstrumentView::refresh (bool immediate)
{
    const auto* activity = processor.getEngine().getActivity();
    const std::size_t n = std::min<std::size_t> (board->modeCount, 128);
    std::array<float, 128> modes {};
    for (std::size_t m = 0; m < n; ++m)
        modes[m] = activity->modeLevel[m];

    bool changed = false;
    for (std::size_t k = 0; k < 88; ++k)
    {
        auto& key = keys[k];
        fallToward (key.level, decibelScale (activity->keyLevel[k], 30.0f, 50.0f, 50.0f));
        fallToward (key.resonance, decibelScale (2.0f * activity->sympatheticLevel[k], 1.0f, 45.0f, 45.0f, 10.0f));
        float e = 0.0f;
        for (std::size_t m = 0; m < n; ++m)
            e += std::abs (board->keyShape[k * board->modeCount + m]) * modes[m];
        // Dividing by the norm makes this a mean of the mode levels weighted by the key's shape
        // values, so that all keys compare on one scale.
        e /= keyNorms[k];
        fallToward (key.boardLevel, decibelScale (e, 1e-5f, 45.0f, 45.0f));
        key.damperLift = activity->damperLift[k];
        const float down = activity->keyVelocity[k];
        if (!changed && down != key.keyDown)
            changed = true;
        key.keyDown = down;
        const int count = activity->strikeCount[k].load (std::memory_order_relaxed);
        // Any difference counts as a strike, so several strikes between two calls give one flash,
        // which then fades in about five calls.
        if (count != key.strikeCount)
        {
            key.strikeCount = count;
            key.strikeFlash = 1.0f;
        }
        else
            key.strikeFlash = key.strikeFlash - 0.2f > 0.0f ? key.strikeFlash - 0.2f : 0.0f;
        if (!changed)
            changed = key.level > 0.01f || key.resonance > 0.01f || key.boardLevel > 0.01f || key.strikeFlash > 0.0f;
    }

    fallToward (frameLevel, decibelScale (activity->frameLevel, 0.015f, 40.0f, 40.0f));
    if (!changed)
        changed = frameLevel > 0.01f || activity->sustain != sustainShown || activity->unaCorda != unaCordaShown ||
                  activity->sostenuto != sostenutoShown;
    sustainShown = activity->sustain;
    unaCordaShown = activity->unaCorda;
    sostenutoShown = activity->sostenuto;

    const int lid = lidState();
    lidOpen = lid > 0;
    const float target = lidOpenness[(std::size_t)lid];
    const float before = openness;
    // From closed to half open the lid needs 8 calls, as 0.55 / 0.07 is 7.9; the min and max stop
    // it exactly on the target.
    if (immediate)
        openness = target;
    else
        openness = openness < target ? std::min (target, openness + 0.07f) : std::max (target, openness - 0.07f);
    const bool lidMoving = openness != before && openness != target;

    // Thirty calls add up to 2 pi, one full turn.
    phase += 0.20943952f;

    if (changed || lidMoving)
    {
        repaint();
        repaintPending = true;
    }
    else if (repaintPending)
    {
        // One more repaint after the last change draws the resting state, including the step in
        // which a moving lid arrived; after that, quiet calls ask for none.
        repaint();
        repaintPending = false;
    }
}

int InstrumentView::keyAt (juce::Point<float> p) const
{
    if (!inside (keyboardArea, p))
        return -1;
    // Black keys come first because they lie over the white ones.
    for (const bool black : { true, false })
        for (int k = 0; k < 88; ++k)
            if (keys[(std::size_t)k].black == black && inside (keys[(std::size_t)k].bounds, p))
                return k;
    return -1;
}

// Takes a MIDI note, not a key index; notes outside 21 to 108 give the nearest end key.
juce::Rectangle<float> InstrumentView::getKeyBounds (int note) const
{
    return keys[(std::size_t) (juce::jlimit (21, 108, note) - firstNote)].bounds;
}

float InstrumentView::getStringGlow (int note) const
{
    return keys[(std::size_t) (juce::jlimit (21, 108, note) - firstNote)].level;
}

// mouseDrag inverts this mapping, so both must use the same margins of 24 px at the sides and 12
// px at the far edge. In an area 984 px wide starting at 8, a position of 0.5 lies at 8 + 24 + 468
// = 500.
juce::Point<float> InstrumentView::microphoneCentre() const
{
    const float x = instrumentArea.getX() + 24.0f + micPositionNorm * (instrumentArea.getWidth() - 48.0f);
    const float near = nearLine(), far = instrumentArea.getY() + 12.0f;
    return { x, near + micDistanceNorm * (far - near) };
}

bool InstrumentView::onMicrophone (juce::Point<float> p) const
{
    return p.getDistanceFrom (microphoneCentre()) < 16.0f;
}

void InstrumentView::playKey (int index, juce::Point<float> position)
{
    // Releasing first keeps at most one note sounding; an index of -1, from a point off the keys,
    // goes no further than this.
    releaseKey();
    if (index < 0)
        return;
    const auto& bounds = keys[(std::size_t)index].bounds;
    const float t =
        bounds.getHeight() > 0.0f ? juce::jlimit (0.0f, 1.0f, (position.y - bounds.getY()) / bounds.getHeight()) : 0.0f;
    playingKey = index;
    processor.getKeyboardState().noteOn (1, index + firstNote, 0.3f + 0.65f * t);
}

void InstrumentView::releaseKey()
{
    if (playingKey >= 0)
    {
        processor.getKeyboardState().noteOff (1, playingKey + firstNote, 0.5f);
        playingKey = -1;
    }
}

void InstrumentView::mouseDown (const juce::MouseEvent& e)
{
    hoverPoint = e.position;
    if (inside (lidButtonArea, e.position))
        cycleLid();
    else if (onMicrophone (e.position))
    {
        draggingMicrophone = true;
        micPositionAttachment->beginGesture();
        micDistanceAttachment->beginGesture();
    }
    else
        playKey (keyAt (e.position), e.position);
}

void InstrumentView::mouseDrag (const juce::MouseEvent& e)
{
    hoverPoint = e.position;
    if (draggingMicrophone)
    {
        const float near = nearLine();
        const float position = juce::jlimit (
            0.0f, 1.0f, (e.position.x - instrumentArea.getX() - 24.0f) / (instrumentArea.getWidth() - 48.0f));
        const float distance =
            juce::jlimit (0.0f, 1.0f, (near - e.position.y) / (near - instrumentArea.getY() - 12.0f));
        micPositionAttachment->setValueAsPartOfGesture (micPositionParameter->convertFrom0to1 (position));
        micDistanceAttachment->setValueAsPartOfGesture (micDistanceParameter->convertFrom0to1 (distance));
    }
    else if (playingKey >= 0)
    {
        const int k = keyAt (e.position);
        // Sliding onto another key plays it; staying on the same key or leaving the keyboard keeps
        // the current note.
        if (k >= 0 && k != playingKey)
            playKey (k, e.position);
    }
}

void InstrumentView::mouseUp (const juce::MouseEvent&)
{
    if (draggingMicrophone)
    {
        micPositionAttachment->endGesture();
        micDistanceAttachment->endGesture();
        draggingMicrophone = false;
    }
    releaseKey();
}

void InstrumentView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (inside (instrumentArea, e.position) && !onMicrophone (e.position))
        cycleLid();
}

void InstrumentView::mouseExit (const juce::MouseEvent&) { hoverPoint = { -1.0f, -1.0f }; }

juce::String InstrumentView::getTooltip()
{
    // Tooltips are asked for without a mouse event, so the position is read here. The tests run in
    // the same order as in mouseDown, so the text matches what a press would do.
    const auto p = getMouseXYRelative().toFloat();
    if (inside (lidButtonArea, p))
        return juce::translate ("Lid: click to switch between closed, half open and open. It changes "
                                "the sound; open also shows strings, frame and soundboard and what is "
                                "vibrating right now.");
    if (onMicrophone (p))
        return juce::translate (
            "Drag: bass on the left, treble on the right; further up = further away (darker, more room)");
    if (const int k = keyAt (p); k >= 0)
        return plugins::i18n::noteName (k + firstNote) + ": " +
               juce::translate ("click to play, further down = louder");
    if (inside (instrumentArea, p))
        return juce::translate ("Double-click moves the lid: closed, half open, open");
    return {};
}
} // namespace nq::piano::ui
