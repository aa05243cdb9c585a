/*
 * Checks PianoAction mainly through the contacts it hands to its resonator, which an observer
 * records in the order they are made. The tests compare those lists for number, part, delay and
 * level, and use exact equality to show that two actions given the same calls draw the same random
 * values. Only the last test renders audio, to see that the contacts sound and die away. Several
 * checks index the recorded list directly, so they depend on the order in which each event emits
 * its contacts.
 */
#include "PianoTestSupport.h"

#include "nq/piano/engine/PianoAction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using nq::piano::ActionResonator;
using nq::piano::PianoAction;
using Part = PianoAction::Part;

namespace
{
constexpr double rate = 48000.0;

struct Recorded
{
    Part part;
    ActionResonator::Contact contact;
};

/** A prepared action that records every contact it makes. */
struct RecordingAction
{
    // The observer keeps a plain pointer to this object, so a RecordingAction must stay where it
    // was built: after a move, contacts would still be written to the old address.
    RecordingAction()
    {
        action->prepare (rate);
        action->setContactObserver (
            [] (void* self, Part part, const ActionResonator::Contact& c) {
                static_cast<RecordingAction*> (self)->contacts.push_back ({ part, c });
            },
            this);
    }

    std::unique_ptr<PianoAction> action = std::make_unique<PianoAction>();
    std::vector<Recorded> contacts;
};

// Floats are compared exactly on purpose. With the seed included, two equal lists mean that both
// actions drew the same random numbers in the same order.
bool sameContacts (const std::vector<Recorded>& a, const std::vector<Recorded>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const auto &x = a[i].contact, &y = b[i].contact;
        if (a[i].part != b[i].part || x.level != y.level || x.duration != y.duration || x.delay != y.delay ||
            x.noise != y.noise || x.position != y.position || x.bands != y.bands || x.seed != y.seed)
            return false;
    }
    return true;
}
} // namespace

TEST (PianoAction, KeyVariationsAreFixedAndWithinTheirRanges)
{
    // Two separate instances must agree, so a key's variation cannot depend on when or where the
    // action was created.
    RecordingAction a, b;
    for (std::size_t i = 0; i < PianoAction::keyCount; ++i)
    {
        const auto &x = a.action->getVariation (i), &y = b.action->getVariation (i);
        EXPECT_EQ (x.weight, y.weight);
        EXPECT_EQ (x.ratio, y.ratio);
        EXPECT_EQ (x.levelScale, y.levelScale);
        EXPECT_EQ (x.hammerBands, y.hammerBands);
        EXPECT_GE (x.durationScale, 0.8f);
        EXPECT_LE (x.durationScale, 1.2f);
        EXPECT_NEAR (x.leverBands[1] / x.leverBands[0], 2.8f, 1e-5f);
        EXPECT_NEAR (x.hammerBands[2] / x.hammerBands[0], 6.3f, 1e-5f);
    }
    const auto &first = a.action->getVariation (0), &last = a.action->getVariation (87);
    EXPECT_EQ (first.position, 0.0f);
    EXPECT_EQ (last.position, 1.0f);
    EXPECT_NEAR (first.weight, 0.0115f, 0.0115f * 0.06f);
    EXPECT_NEAR (last.weight, 0.005f, 0.005f * 0.06f);
    // Neighbouring keys differ: the variation is per key.
    EXPECT_NE (a.action->getVariation (40).levelScale, a.action->getVariation (41).levelScale);
}

TEST (PianoAction, EachEventMakesItsRecipeOfContacts)
{
    const struct
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*event) (PianoAction&);
        std::size_t contacts;
    } cases[] {
        { "strike", [] (PianoAction& a) { a.keyDown (40, 3.0f, 1.0f); }, 7 },
        { "release", [] (PianoAction& a) { a.keyUp (40, 0.5f, 1.0f, false); }, 13 },
        { "release with damper", [] (PianoAction& a) { a.keyUp (40, 0.5f, 1.0f, true); }, 14 },
        { "pedal down", [] (PianoAction& a) { a.pedalDown (1.0f); }, 7 },
        { "pedal up", [] (PianoAction& a) { a.pedalUp (1.0f); }, 6 },
        { "key 88", [] (PianoAction& a) { a.keyDown (88, 3.0f, 1.0f); }, 0 },
        { "released key 88", [] (PianoAction& a) { a.keyUp (88, 0.5f, 1.0f, true); }, 0 },
        { "silent strike", [] (PianoAction& a) { a.keyDown (10, 3.0f, 0.0f); }, 0 },
        { "silent release", [] (PianoAction& a) { a.keyUp (10, 0.5f, -1.0f, true); }, 0 },
        { "silent pedal",
          [] (PianoAction& a)
          {
              a.pedalDown (0.0f);
              a.pedalUp (0.0f);
          },
          0 },
    };
    for (const auto& c : cases)
    {
        RecordingAction a;
        c.event (*a.action);
        EXPECT_EQ (a.contacts.size(), c.contacts) << c.name;
        for (const auto& r : a.contacts)
        {
            EXPECT_GT (r.contact.level, 0.0f) << c.name;
            EXPECT_GE (r.contact.delay, 0.0) << c.name;
            EXPECT_TRUE (r.contact.position >= 0.0f && r.contact.position <= 1.0f) << c.name;
        }
        EXPECT_EQ (a.action->isActive(), c.contacts > 0) << c.name;

        // A refused event draws nothing: what follows is as on a fresh action.
        if (c.contacts == 0)
        {
            // The refused event left a's list empty, so both lists now hold just this strike. A
            // random draw wasted by the refusal would shift the later values and show up here.
            RecordingAction fresh;
            a.action->keyDown (30, 2.0f, 1.0f);
            fresh.action->keyDown (30, 2.0f, 1.0f);
            EXPECT_TRUE (sameContacts (a.contacts, fresh.contacts)) << c.name;
        }
    }
}

TEST (PianoAction, StrikeTimingFollowsTheKeyAndSpeed)
{
    RecordingAction a;
    // strikeTimes clamps its key index, so 200 answers as the last key, 87. keyDown and keyUp
    // differ: they ignore an index of 88.
    const auto [bed87, hammer87] = a.action->strikeTimes (87, 2.0f);
    const auto [bed200, hammer200] = a.action->strikeTimes (200, 2.0f);
    EXPECT_EQ (bed87, bed200);
    EXPECT_EQ (hammer87, hammer200);

    // Faster keys reach the bed and the string sooner; the bed delay never goes negative.
    EXPECT_LT (a.action->strikeTimes (40, 4.0f).second, a.action->strikeTimes (40, 1.0f).second);
    EXPECT_GE (a.action->strikeTimes (40, 7.0f).first, 0.0);
    EXPECT_GT (a.action->strikeTimes (40, 0.5f).first, a.action->strikeTimes (40, 2.0f).first);

    // The hammer knocks come at the hammer delay, within the jitter of speed (5 %) and delay (20 %).
    const float speed = 2.0f;
    a.action->keyDown (40, speed, 1.0f);
    ASSERT_EQ (a.contacts.size(), 7u);
    // The slowest jittered speed, 1.9, gives the latest hammer time and the fastest, 2.1, the
    // earliest. The delay jitter then scales these by 1.2 and 0.8, and the extra 0.1 % in the
    // checks absorbs rounding.
    const double slow = a.action->strikeTimes (40, speed * 0.95f).second,
                 fast = a.action->strikeTimes (40, speed * 1.05f).second;
    for (std::size_t k : { 5u, 6u })
    {
        EXPECT_GE (a.contacts[k].contact.delay, 0.8 * fast * 0.999);
        EXPECT_LE (a.contacts[k].contact.delay, 1.2 * slow * 1.001);
    }
    EXPECT_EQ (a.contacts[5].part, Part::hammer);
    EXPECT_EQ (a.contacts[6].part, Part::lever);
    EXPECT_EQ (a.contacts[5].contact.delay, a.contacts[6].contact.delay);
    EXPECT_EQ (a.contacts[3].contact.delay, a.contacts[4].contact.delay); // bed and lever land together
    EXPECT_EQ (a.contacts[0].contact.delay, 0.0);
}

// Speeds 0.1 and 0.2 give identical contacts while 0.3 does not, so the lower limit on speed lies
// at 0.2 or above but under 0.3.
TEST (PianoAction, AVerySlowStrikeActsAsTheSlowestOne)
{
    RecordingAction slow, slowest;
    slow.action->keyDown (50, 0.1f, 1.0f);
    slowest.action->keyDown (50, 0.2f, 1.0f);
    EXPECT_TRUE (sameContacts (slow.contacts, slowest.contacts));

    RecordingAction faster;
    faster.action->keyDown (50, 0.3f, 1.0f);
    EXPECT_FALSE (sameContacts (faster.contacts, slowest.contacts));
}

TEST (PianoAction, ReleaseBouncesShrinkInGapAndLevel)
{
    RecordingAction a;
    a.action->keyUp (20, 0.5f, 1.0f, true);
    // The bounces are told from the release's other contacts by their part and exact noise amount.
    // If that amount changes in the action, the list comes out empty and the size check stops the
    // test before anything is indexed.
    std::vector<ActionResonator::Contact> bounces;
    for (const auto& r : a.contacts)
        if (r.part == Part::keybed && r.contact.noise == 0.15f)
            bounces.push_back (r.contact);
    ASSERT_EQ (bounces.size(), 3u);
    const double first = bounces[1].delay - bounces[0].delay, second = bounces[2].delay - bounces[1].delay;
    EXPECT_GE (first, 0.018);
    EXPECT_LT (first, 0.030);
    // Each gap is three quarters of the one before: 20 ms would be followed by 15 ms. The tight
    // tolerance shows that the second gap gets no jitter of its own.
    EXPECT_NEAR (second / first, 0.75, 1e-9);
    for (std::size_t k = 1; k < 3; ++k)
    {
        // Each bounce keeps 0.35 of the previous level, give or take 30 %, so the ratio lies
        // between about 0.245 and 0.455.
        const float ratio = bounces[k].level / bounces[k - 1].level;
        EXPECT_GE (ratio, 0.35f * 0.7f * 0.999f);
        EXPECT_LE (ratio, 0.35f * 1.3f * 1.001f);
    }
    // The release begins at once with the felt leaving the string.
    EXPECT_EQ (a.contacts[0].part, Part::lever);
    EXPECT_EQ (a.contacts[0].contact.delay, 0.0);
    // The first bounce comes once the key has travelled back: 3 mm at the release speed (0.395 for 0.5, +-15 %).
    EXPECT_LE (bounces[0].delay, 0.003 / (0.395 * 0.85) * 1.0001);
    // In numbers, the first bounce must fall between about 6.6 ms and 8.9 ms after the release.
    EXPECT_GE (bounces[0].delay, 0.003 / (0.395 * 1.15) * 0.9999);
}

TEST (PianoAction, StrikesAndPedalsSoundAndFadeOut)
{
    RecordingAction a;
    a.action->keyDown (44, 3.0f, 1.0f);
    a.action->pedalDown (1.0f);
    std::vector<float> left (256), right (256);
    float peak = 0.0f;
    int blocks = 0;
    // The block limit, about 10.7 s of sound, only keeps a tail that never ends from hanging the
    // test. The real bound is checked after the loop.
    while (a.action->isActive() && blocks < 2000)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        a.action->process (left, right);
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i]));
            peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
        }
        ++blocks;
    }
    EXPECT_GT (peak, 0.0f);
    EXPECT_FALSE (a.action->isActive()); // the longest tail is the key bed's 0.42 s * 2.2
    // 0.42 s * 2.2 is 0.924 s. The limit of 1.3 s, or 243 blocks, leaves room for the delays
    // before the contacts start.
    EXPECT_LT (blocks, (int)(1.3 * rate / 256));

    a.action->keyDown (44, 3.0f, 1.0f);
    // No block is rendered after this strike, so reset must also drop contacts that have not
    // sounded yet.
    a.action->reset();
    EXPECT_FALSE (a.action->isActive());
}
