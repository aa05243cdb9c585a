/*
 * Runs the drinks standing on the amps and the sign that hangs in the room while drinks are not
 * allowed. Each item holds the state: drink picks the vessel (0 for none), gone hides it, blown
 * marks it knocked over, and gagTime is negative until the knock-over sets it to 0. The ray tests
 * find a drink or the sign, and the methods that change state then recompose and notify.
 * advanceGag moves the clock of blown items, and composeGag turns the state into nodes, taking the
 * lean from tipAngle.
 */
#include "nq/ampsim/ui3d/room/RoomGag.h"

#include "nq/ampsim/ui3d/room/RoomNodes.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

namespace nq::ampsim::ui3d
{
using namespace roomnodes;

namespace
{
// The 552 by 408 picture has nearly the proportions of the 0.456 by 0.336 quad it is shown on
// (1.353 against 1.357), so the circle stays round. Keep the two in step when changing either.
std::shared_ptr<const ImageData> drawSign (const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 552, 408, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xfff4f2ea));
    const juce::Colour red (0xffc62828);
    g.setColour (red);
    g.drawRect (juce::Rectangle<float> (10, 10, 532, 388), 8.0f);
    g.setColour (juce::Colour (0xff202020));
    g.fillRoundedRectangle ({ 242, 86, 56, 64 }, 6.0f);
    g.drawEllipse ({ 292, 100, 28, 32 }, 7.0f);
    g.setColour (red);
    // The ring and its slash come after the mug so that they cover it. The slash ends on the ring:
    // its ends lie about 56.57 from the centre (276, 116) on both axes, which is the radius of 80.
    g.drawEllipse ({ 196, 36, 160, 160 }, 14.0f);
    g.drawLine (219.454f, 59.4089f, 332.58f, 172.558f, 14.0f);
    g.setColour (juce::Colour (0xff181818));
    g.setFont (plugins::ui::makeFont (46.0f, juce::Font::bold));
    g.drawFittedText (text, { 34, 214, 484, 170 }, juce::Justification::centred, 3, 0.7f);
    return toImageData (image);
}

// These match the widest radii in the two profiles. composeGag tips a vessel about a point this
// far from its axis, so a changed profile needs a changed radius here.
float vesselRadius (int drink) { return drink == 2 ? 0.031f : 0.04f; }

std::vector<ProfilePoint> bottleProfile()
{
    return { { 0, 0, false },          { 0.029f, 0, true },       { 0.031f, 0.008f, true }, { 0.031f, 0.13f, true },
             { 0.014f, 0.185f, true }, { 0.0135f, 0.225f, true }, { 0, 0.225f, false } };
}

std::vector<ProfilePoint> cupProfile()
{
    return { { 0, 0, false },          { 0.034f, 0, true },      { 0.04f, 0.012f, true }, { 0.04f, 0.09f, false },
             { 0.036f, 0.09f, false }, { 0.036f, 0.016f, true }, { 0, 0.014f, false } };
}
} // namespace

// The easing has no speed at either end. Halfway, at t = 0.175, x is 0.5 and the factor 0.25 * 2 =
// 0.5, an eighth of a turn. The negative gagTime of a standing drink gives 0, so composeGag can
// call this for standing vessels too.
float tipAngle (float t)
{
    if (t < 0.0f)
        return 0.0f;
    if (t >= 0.35f)
        return pi / 2;
    const auto x = t / 0.35f;
    return pi / 2 * x * x * (3.0f - 2.0f * x);
}

void RoomScene::setDrinksAllowed (bool allowed, const juce::String& text)
{
    if (allowed == drinksAllowed && text == signCaption)
        return;
    // This has to be read before drinksAllowed is overwritten. It is true only on the change from
    // not allowed to allowed, so a new caption alone never refills the amps.
    const auto bringBack = allowed && !drinksAllowed;
    drinksAllowed = allowed;
    if (text != signCaption || signImage == nullptr)
    {
        signCaption = text;
        signImage = drawSign (text);
    }
    if (bringBack)
        for (auto& item : items)
            if (item->kind == Kind::amp && !item->blown)
            {
                // nextBool gives 0 or 1, so the drink becomes 2 or 1 and never 0. Blown amps are
                // passed over, which keeps their spill and its clock.
                item->drink = 2 - (int)juce::Random::getSystemRandom().nextBool();
                item->gone = false;
                item->gagTime = -1.0f;
            }
    layout();
    placePorts();
    routeCables();
    compose();
    notify (true);
}

// The spot is in the item's own space, on top of its bounds and set in from the +x and -z sides.
// Callers apply the item's placement themselves.
Vec3 RoomScene::drinkSpot (const Item& item) const
{
    return { item.boundsMax.x - 0.09f, item.boundsMax.y, item.boundsMin.z + 0.07f };
}

// Tests the ray against a sphere around each standing drink and returns the nearest hit's item
// index, or -1. The radius grows with distance to keep far drinks easy to hit: at t = 5 it is
// 0.075 + 0.02 = 0.095. t is a distance only if the ray's direction has unit length.
int RoomScene::drinkAt (const Ray& ray) const
{
    if (!drinksAllowed)
        return -1;
    int best = -1;
    float bestT = 0.0f;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = *items[i];
        if (item.kind != Kind::amp || item.drink == 0 || item.gone || item.blown)
            continue;
        const auto c = item.placement().transformPoint (drinkSpot (item) + Vec3 { 0.0f, 0.06f, 0.0f });
        const auto t = dot (c - ray.origin, ray.direction);
        if (t > 0.0f && length (ray.origin + ray.direction * t - c) <= 0.075f + 0.004f * t && (best < 0 || t < bestT))
        {
            best = (int)i;
            bestT = t;
        }
    }
    return best;
}

bool RoomScene::signAt (const Ray& ray) const
{
    // The sign is hit only by rays heading towards -z. The small threshold also keeps the division
    // below away from zero.
    if (drinksAllowed || ray.direction.z > -0.0001f)
        return false;
    const auto t = (signPosition.z - ray.origin.z) / ray.direction.z;
    if (t <= 0.0f)
        return false;
    const auto p = ray.origin + ray.direction * t;
    // Half the size of the 0.46 by 0.34 plate; the plate's slight roll is not taken into account.
    return std::abs (p.x - signPosition.x) < 0.23f && std::abs (p.y - signPosition.y) < 0.17f;
}

bool RoomScene::anyBlown() const
{
    return std::any_of (items.begin(), items.end(), [] (const auto& item) { return item->blown; });
}

// Kinds outside 0 to 2 are clamped, and 0 leaves the amp without a drink. A blown amp is refused,
// so its spill stays until repairAll.
void RoomScene::placeDrink (int index, int kind)
{
    if (index < 0 || index >= (int)items.size() || items[(size_t)index]->kind != Kind::amp ||
        items[(size_t)index]->blown)
        return;
    auto& item = *items[(size_t)index];
    item.drink = juce::jlimit (0, 2, kind);
    item.gone = false;
    item.gagTime = -1.0f;
    composeMarkers();
    notify (false);
}

// Only the vessel goes: the drink kind is kept, and composeGag still draws the spill of a blown
// item.
void RoomScene::putDrinkAway (int index)
{
    if (index < 0 || index >= (int)items.size())
        return;
    items[(size_t)index]->gone = true;
    composeMarkers();
    notify (false);
}

void RoomScene::knockDrinkOver (int index)
{
    if (index < 0 || index >= (int)items.size())
        return;
    // Both fields are needed, since advanceGag moves only blown items whose time is 0 or more. A
    // second call starts the animation again.
    items[(size_t)index]->blown = true;
    items[(size_t)index]->gagTime = 0.0f;
    composeMarkers();
    notify (false);
}

// A repaired amp is left without its vessel, because gone is set. placeDrink, or allowing drinks
// again after they were off, brings one back.
void RoomScene::repairAll()
{
    for (auto& item : items)
        if (item->blown)
        {
            item->gone = true;
            item->blown = false;
            item->gagTime = -1.0f;
        }
    composeMarkers();
    notify (false);
}

// Returns whether any clock moved; with nothing blown it neither recomposes nor notifies. The time
// has no upper limit and runs until repairAll resets it.
bool RoomScene::advanceGag (float seconds)
{
    bool advanced = false;
    for (auto& item : items)
        if (item->blown && item->gagTime >= 0.0f)
        {
            item->gagTime += seconds;
            advanced = true;
        }
    if (advanced)
    {
        composeMarkers();
        notify (false);
    }
    return advanced;
}

void RoomScene::composeGag()
{
    auto& nodes = scene.nodes;
    if (!drinksAllowed && signImage != nullptr)
    {
        const auto m = Mat4::translation (signPosition) * Mat4::rotationZ (-0.035f);
        addNode (
            nodes,
            ampsim::ui3d::gagMesh ("sign-plate", [] { return mesh::roundedBox (0.46f, 0.34f, 0.004f, 0.002f, 3); }),
            materials::metal ({ 0.75f, 0.74f, 0.7f }, 0.5f), m);
        auto print = surfaceMaterial ({ 1, 1, 1 }, 0.45f);
        print.image = signImage;
        // The print sits at 0.0024, just beyond half the plate's thickness of 0.004, so the two
        // surfaces do not coincide and flicker.
        addNode (nodes, ampsim::ui3d::gagMesh ("sign-print", [] { return mesh::decalQuad (0.456f, 0.336f); }), print,
                 m * Mat4::translation (0, 0, 0.0024f));
        const auto screw = ampsim::ui3d::gagMesh ("sign-screw", [] { return mesh::sphere (0.006f, 10); });
        for (float s : { -1.0f, 1.0f })
            addNode (nodes, screw, materials::metal ({ 0.6f, 0.6f, 0.62f }, 0.3f),
                     m * Mat4::translation (s * 0.208f, 0.148f, 0.003f));
    }

    for (const auto& itemPointer : items)
    {
        const auto& item = *itemPointer;
        // A blown amp is drawn even while drinks are not allowed, so its spill can be in the room
        // together with the sign.
        if (item.kind != Kind::amp || item.drink == 0 || !(drinksAllowed || item.blown))
            continue;
        const auto p = item.placement();
        const auto s = drinkSpot (item);
        const auto r = vesselRadius (item.drink);
        const auto t = item.gagTime;
        const auto beer = item.drink == 2;
        // Read from the right: the vessel is moved by r so that its -x edge lies on the origin,
        // turned there, then set down at the spot. It thus rolls over its bottom edge towards -x
        // and ends lying r above the amp's top. At angle 0 the two shifts of r cancel out.
        const auto c = p * Mat4::translation (s.x - r, s.y, s.z) * Mat4::rotationZ (ampsim::ui3d::tipAngle (t)) *
                       Mat4::translation (r, 0, 0);
        if (!item.gone)
        {
            if (beer)
            {
                addNode (nodes,
                         ampsim::ui3d::gagMesh ("bottle", [] { return mesh::lathe (bottleProfile(), 28, false); }),
                         materials::plastic ({ 0.16f, 0.07f, 0.015f }, 0.08f), c);
                addNode (nodes,
                         ampsim::ui3d::gagMesh ("bottle-label",
                                                [] { return mesh::cylinder (0.0318f, 0.04f, 0.105f, 28, 0.0f); }),
                         materials::plastic ({ 0.78f, 0.72f, 0.5f }, 0.6f), c);
                addNode (nodes,
                         ampsim::ui3d::gagMesh ("bottle-cap",
                                                [] { return mesh::cylinder (0.0145f, 0.223f, 0.231f, 16, 0.0f); }),
                         materials::metal ({ 0.75f, 0.62f, 0.2f }, 0.3f), c);
            }
            else
            {
                const auto mug = materials::plastic ({ 0.85f, 0.83f, 0.78f }, 0.25f);
                addNode (nodes, ampsim::ui3d::gagMesh ("cup", [] { return mesh::lathe (cupProfile(), 28, false); }),
                         mug, c);
                addNode (nodes,
                         ampsim::ui3d::gagMesh ("cup-handle",
                                                [] { return mesh::roundedBox (0.012f, 0.05f, 0.03f, 0.005f, 3); }),
                         mug, c * Mat4::translation (0, 0.048f, 0.05f));
                // The coffee's surface is drawn only in a standing cup; otherwise the flat disc
                // would tip over with it.
                if (t < 0.0f)
                    addNode (nodes,
                             ampsim::ui3d::gagMesh ("coffee",
                                                    [] { return mesh::cylinder (0.0355f, 0.0f, 0.002f, 24, 0.0f); }),
                             materials::plastic ({ 0.05f, 0.022f, 0.008f }, 0.15f),
                             c * Mat4::translation (0, 0.078f, 0));
            }
        }
        // A negative time means nothing was spilled. This stands outside the test of gone, so a
        // spill outlasts its vessel.
        if (t < 0.0f)
            continue;
        ampsim::ui3d::addSpill (nodes, item, p, s, t);
    }
}
} // namespace nq::ampsim::ui3d
