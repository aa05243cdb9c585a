/*
 * Turns a circuit description into a 3D chassis made of nodes, with side lists that tie nodes and
 * positions back to part and section ids. Parts are first sorted into groups to measure each
 * section; sections are then laid out from left to right, with the front at positive z, and a long
 * circuit is split into two rows. Each row is built at the same place and moved back as a whole
 * once its length is known. Wires are derived from the nets given to the turrets of small parts,
 * and at the end the selection is applied to the new nodes.
 */
#include "nq/ampsim/ui3d/CircuitScene.h"

#include "nq/ampsim/ui3d/SceneNodes.h"
#include "nq/ampsim/ui3d/electronics/Electronics.h"

#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
using plugins::ui3d::Mat4;
using plugins::ui3d::Material;
using plugins::ui3d::Vec3;
using schematic::Kind;
using schematic::Place;
using Net = CircuitScene::Net;
namespace mesh = plugins::ui3d::mesh;
namespace materials = plugins::ui3d::materials;

constexpr float sectionGap = 0.018f;
// The second row is shifted by this much in z, which is more than the 0.22 depth of one chassis
// floor, so the rows do not touch.
constexpr float rowOffset = -0.27f;
constexpr Vec3 signalYellow { 0.62f, 0.47f, 0.06f };

Material chassisMaterial()
{
    auto m = materials::metal ({ 0.46f, 0.48f, 0.5f }, 0.42f);
    m.surface = plugins::ui3d::Surface::brushed;
    m.bump = 0.5f;
    return m;
}

Material boardMaterial()
{
    auto m = materials::plastic ({ 0.2f, 0.115f, 0.04f }, 0.7f);
    m.surface = plugins::ui3d::Surface::paper;
    m.bump = 0.35f;
    return m;
}

Material copperMaterial() { return materials::metal ({ 0.85f, 0.42f, 0.22f }, 0.3f); }
Material hardwareMaterial() { return materials::metal ({ 0.75f, 0.76f, 0.78f }, 0.3f); }

struct Lug
{
    float x = 0.0f;
    Net net = Net::none;
};

/** The rear and front nets of a small part's turrets, by its role in the stage. */
std::pair<Net, Net> lugNets (Place place)
{
    // The rear net comes first. Plate, grid, cathode and screen appear only at the rear, where the
    // rails and tube pins look for them; ground, supply and the signal nets appear only in front.
    // A plate resistor thus joins the plate rail behind to the supply in front.
    switch (place)
    {
        case Place::plateResistor:
        case Place::plateCapacitor: return { Net::plate, Net::supply };
        case Place::cathodeResistor:
        case Place::cathodeCapacitor: return { Net::cathode, Net::ground };
        case Place::couplingCapacitor: return { Net::plate, Net::signalOut };
        case Place::gridLeak:
        case Place::shuntResistor:
        case Place::shuntCapacitor: return { Net::grid, Net::ground };
        case Place::gridStopper:
        case Place::seriesResistor:
        case Place::seriesCapacitor: return { Net::grid, Net::signalIn };
        case Place::screen: return { Net::screen, Net::supply };
        case Place::supply: return { Net::none, Net::supply };
        default: return { Net::none, Net::none };
    }
}

/** The choice a value picks: rounded half to even and clamped; empty without choices. */
juce::String currentChoice (const schematic::Component& part)
{
    if (part.choices.isEmpty())
        return {};
    const auto index = juce::jlimit (0, part.choices.size() - 1, static_cast<int> (std::nearbyint (part.value)));
    return part.choices[index];
}

bool isTubeEntry (const schematic::Component& part)
{
    if (part.kind == Kind::tube || part.kind == Kind::powerTube)
        return true;
    // A rectifier counts as a tube only if it offers choices and the current one does not contain
    // "sili" in any case. Without choices it stays a small part and is drawn as a diode.
    return part.kind == Kind::rectifier && !part.choices.isEmpty() && !currentChoice (part).containsIgnoreCase ("sili");
}

std::vector<plugins::ui3d::Piece> smallPartModel (const schematic::Component& part, float& pickRadius)
{
    // Each branch overwrites pickRadius, so the caller's initial value never survives. Kinds
    // without a model of their own, such as a second transformer in a section, get a value tag.
    switch (part.kind)
    {
        case Kind::resistor: pickRadius = 0.011f; return electronics::resistor (part.value);
        case Kind::capacitor: pickRadius = 0.013f; return electronics::capacitor (part.value);
        case Kind::rectifier:
        case Kind::diode: pickRadius = 0.008f; return electronics::diode();
        case Kind::supply: pickRadius = 0.008f; return electronics::supplyTerminal();
        case Kind::switchPart: pickRadius = 0.009f; return electronics::miniSwitch (part.value >= 0.5);
        case Kind::transistor: pickRadius = 0.008f; return electronics::transistor();
        case Kind::amplifier: pickRadius = 0.009f; return electronics::opAmp();
        case Kind::inductor: pickRadius = 0.011f; return electronics::inductor();
        default: pickRadius = 0.009f; return electronics::valueTag();
    }
}

/** One section's parts sorted into the groups the layout places differently. */
struct SectionGroups
{
    // The pointers lead into the description's components, so the groups must not outlive it. A
    // tube with a count of two appears twice with the same pointer.
    std::vector<const schematic::Component*> tubes, pots, small;
    const schematic::Component* transformer = nullptr;

    // The section is as wide as its most demanding group. Three small parts need 0.02 + 3 * 0.021
    // = 0.083 and two power tubes 0.01 + 2 * 0.05 = 0.11, so together they give 0.11. One tube
    // entry that is not Kind::tube widens the slots of all. The spacing must match the positions
    // used in build.
    float width() const
    {
        bool power = false;
        for (const auto* t : tubes)
            power = power || t->kind != Kind::tube;
        float w = std::max (0.062f, 0.02f + 0.021f * static_cast<float> (small.size()));
        w = std::max (w, 0.01f + (power ? 0.05f : 0.036f) * static_cast<float> (tubes.size()));
        w = std::max (w, 0.01f + 0.036f * static_cast<float> (pots.size()));
        if (transformer != nullptr)
            w = std::max (w, 0.09f);
        return w;
    }
};

SectionGroups groupsOf (const schematic::Section& section, const schematic::Description& description)
{
    SectionGroups groups;
    for (const auto index : section.components)
    {
        // Indices outside the component list are skipped, so a bad section entry costs only its
        // own part.
        if (index < 0 || index >= static_cast<int> (description.components.size()))
            continue;
        const auto& part = description.components[static_cast<size_t> (index)];
        // A count of zero or less still gives one tube. Only the first transformer gets the large
        // slot behind the board; others go to the small parts.
        if (isTubeEntry (part))
            for (int i = 0; i < std::max (1, part.count); ++i)
                groups.tubes.push_back (&part);
        else if (part.kind == Kind::potentiometer)
            groups.pots.push_back (&part);
        else if (part.kind == Kind::transformer && groups.transformer == nullptr)
            groups.transformer = &part;
        else
            groups.small.push_back (&part);
    }
    return groups;
}
} // namespace

void CircuitScene::place (const schematic::Component& part, const std::vector<plugins::ui3d::Piece>& pieces,
                          const plugins::ui3d::Mat4& placement, Vec3 centre, float radius)
{
    // The spot keeps the index of the part's first node and the number of its pieces, so the
    // part's nodes can be found again as one range. This relies on the pieces being added one
    // after another.
    const auto first = plugins::ui3d::addPart (scene, pieces, placement);
    spots.push_back ({ part.id, centre, radius, first, static_cast<int> (pieces.size()) });
}

void CircuitScene::build (const schematic::Description& description)
{
    // Spots and glows hold indices into scene.nodes, so they must be emptied together with the
    // scene or they would point at unrelated new nodes.
    scene = {};
    spots.clear();
    glows.clear();
    labels.clear();
    glowCache.clear();
    boardWidth = 0.1f;

    const auto board = boardMaterial();
    const auto chassis = chassisMaterial();
    const auto hardware = hardwareMaterial();
    const auto copper = copperMaterial();
    // The turret is 0.0052 high and stands on the board's top at 0.0095, which gives the 0.0147
    // where wires meet the lugs. Changing either height means changing the wire ends too.
    const auto turret = plugins::ui3d::cachedMesh ("el-turret",
                                                   []
                                                   {
                                                       return mesh::lathe ({ { 0, 0, false },
                                                                             { 0.0017f, 0, false },
                                                                             { 0.0017f, 0.0008f, false },
                                                                             { 0.0011f, 0.0008f, false },
                                                                             { 0.0011f, 0.0048f, false },
                                                                             { 0.0016f, 0.0052f, false },
                                                                             { 0, 0.0052f, false } },
                                                                           12, false);
                                                   });
    const auto standoff =
        plugins::ui3d::cachedMesh ("el-standoff", [] { return mesh::cylinder (0.0022f, 0.0f, 0.0081f, 10, 0.0f); });
    // Returns the new node's index, which the signal wire needs for its glow entry.
    const auto addWire = [this] (const std::vector<Vec3>& path, Vec3 colour, float radius)
    {
        const auto piece = wire (path, colour, radius);
        return appendNode (scene, piece.mesh, piece.material, {});
    };

    // x0 is the left edge of the next section and restarts with each row; consumed runs on over
    // both rows and decides where to split.
    float x0 = 0.0f, consumed = 0.0f;
    int row = 0;
    bool preceding = false, rowSupply = false;
    Vec3 previousOutput {};
    size_t rowNodes = 0, rowSpots = 0, rowLabels = 0;

    // Closes the current row with floor, walls, ground bus and, if needed, the supply rail, then
    // moves it to its place. It must run while row still holds the number of the row being closed
    // and before x0 is reset.
    const auto finishRow = [&]
    {
        // x0 is already one gap past the last section, so this is that section's right edge. An
        // edge of 0.4 gives a floor 0.45 long centred at 0.2, which leaves 0.025 at each end. An
        // empty or short row is treated as 0.1 wide.
        float c = x0 - sectionGap;
        float length = 0.15f, middle = 0.05f;
        if (c > 0.1f)
        {
            length = c + 0.05f;
            middle = c / 2.0f;
        }
        else
            c = 0.1f;
        appendNode (scene, ownMesh (mesh::box (length, 0.002f, 0.22f)), chassis,
                    Mat4::translation (middle, -0.001f, -0.02f));
        const auto wall = ownMesh (mesh::box (length, 0.05f, 0.002f));
        appendNode (scene, wall, chassis, Mat4::translation (middle, 0.023f, 0.09f));
        appendNode (scene, wall, chassis, Mat4::translation (middle, 0.023f, -0.13f));
        appendNode (scene,
                    ownMesh (mesh::rod ({ 0.004f, 0.0135f, 0.035f }, { c - 0.004f, 0.0135f, 0.035f }, 0.0009f, 8)),
                    copper, {});
        // The rail is drawn only if a front lug of this row needs it. The flag is cleared so that
        // the next row decides for itself.
        if (rowSupply)
        {
            addWire ({ { 0.004f, 0.016f, 0.083f }, { c - 0.004f, 0.016f, 0.083f } }, netColour (Net::supply), 0.0012f);
            rowSupply = false;
        }
        if (row != 0)
        {
            const float dz = rowOffset * static_cast<float> (row);
            const auto shift = Mat4::translation (0.0f, 0.0f, dz);
            // The shift is multiplied from the left, so it moves the finished node in scene space
            // whatever its own rotation. Glows need no such step, since they hold node indices and
            // no positions.
            for (auto i = rowNodes; i < scene.nodes.size(); ++i)
                scene.nodes[i].world = shift * scene.nodes[i].world;
            for (auto i = rowSpots; i < spots.size(); ++i)
                spots[i].centre.z += dz;
            for (auto i = rowLabels; i < labels.size(); ++i)
                labels[i].anchor.z += dz;
        }
        boardWidth = std::max (boardWidth, c);
        // The marks advance only after the shift; otherwise the next row would move these nodes a
        // second time.
        rowNodes = scene.nodes.size();
        rowSpots = spots.size();
        rowLabels = labels.size();
    };

    // The total length has to be known before the first section is placed, because the split
    // depends on it.
    std::vector<SectionGroups> groups;
    float total = 0.0f;
    for (const auto& section : description.sections)
    {
        groups.push_back (groupsOf (section, description));
        total += groups.back().width() + sectionGap;
    }

    for (size_t si = 0; si < description.sections.size(); ++si)
    {
        const auto& section = description.sections[si];
        const auto& group = groups[si];
        const float w = group.width();
        // Splits at most once, near the middle. Six sections of 0.125 take 0.143 each with their
        // gaps, 0.858 in all, so the limit is 0.399: two sections reach 0.286 and three 0.429, and
        // the fourth starts the second row. The first section never triggers this, as the limit is
        // above zero for any total over 0.62.
        if (total > 0.62f && row == 0 && consumed >= total / 2.0f - 0.03f)
        {
            finishRow();
            row = 1;
            x0 = 0.0f;
            // No signal wire is drawn from the end of one row to the start of the next.
            preceding = false;
        }
        const float xc = x0 + w / 2.0f;

        // Turret board with the small parts between their turrets.
        std::vector<Lug> rear, front;
        if (!group.small.empty())
        {
            appendNode (scene, ownMesh (mesh::roundedBox (w, 0.0015f, 0.07f, 0.0004f, 2)), board,
                        Mat4::translation (xc, 0.00875f, 0.0f));
            for (const float x : { x0 + 0.006f, x0 + w - 0.006f })
                for (const float z : { -0.03f, 0.03f })
                    appendNode (scene, standoff, hardware, Mat4::translation (x, 0.0f, z));
            for (size_t i = 0; i < group.small.size(); ++i)
            {
                const auto& part = *group.small[i];
                // The pitch of 0.021 and the margin of 0.01 on both sides are those in
                // SectionGroups::width, so the last part ends within the board.
                const float xi = x0 + 0.01f + (static_cast<float> (i) + 0.5f) * 0.021f;
                const auto [rearNet, frontNet] = lugNets (part.place);
                rear.push_back ({ xi, rearNet });
                front.push_back ({ xi, frontNet });
                appendNode (scene, turret, hardware, Mat4::translation (xi, 0.0095f, -0.028f));
                appendNode (scene, turret, hardware, Mat4::translation (xi, 0.0095f, 0.028f));
                float radius = 0.01f;
                const auto model = smallPartModel (part, radius);
                place (part, model, Mat4::translation (xi, 0.0095f, 0.0f), { xi, 0.0145f, 0.0f }, radius);
            }
        }

        // Rails: lugs of one net daisy-chained along the back, each net at its own height.
        const std::pair<Net, float> rails[] = {
            { Net::plate, 0.006f }, { Net::grid, 0.010f }, { Net::cathode, 0.014f }, { Net::screen, 0.018f }
        };
        // Lugs were added from left to right, so each wire joins neighbours of one net and passes
        // over lugs of other nets between them. The separate heights keep overlapping runs of
        // different nets apart. A net with one lug gets no wire.
        for (const auto& [net, h] : rails)
        {
            const Lug* last = nullptr;
            for (const auto& lug : rear)
            {
                if (lug.net != net)
                    continue;
                if (last != nullptr)
                {
                    const float a = last->x, b = lug.x;
                    addWire ({ { a, 0.0147f, -0.028f },
                               { a + 0.25f * (b - a), 0.0147f + h, -0.031f },
                               { a + 0.75f * (b - a), 0.0147f + h, -0.031f },
                               { b, 0.0147f, -0.028f } },
                             netColour (net), 0.0008f);
                }
                last = &lug;
            }
        }

        for (const auto& lug : front)
        {
            // Ground lugs reach the bus at z 0.035 with a short bare rod, while supply lugs get a
            // wire to the rail at z 0.083 and ask finishRow to draw that rail. Both ends must
            // match the coordinates used there.
            if (lug.net == Net::ground)
                appendNode (scene,
                            ownMesh (mesh::rod ({ lug.x, 0.0135f, 0.028f }, { lug.x, 0.0135f, 0.035f }, 0.0008f, 6)),
                            copper, {});
            else if (lug.net == Net::supply)
            {
                addWire ({ { lug.x, 0.0147f, 0.028f },
                           { lug.x, 0.0227f, 0.032f },
                           { lug.x, 0.022f, 0.0555f },
                           { lug.x, 0.016f, 0.083f } },
                         netColour (Net::supply), 0.0009f);
                rowSupply = true;
            }
        }

        // The signal wire from the previous section's output into this one.
        const auto firstLug = [&front] (Net net) -> const Lug*
        {
            for (const auto& lug : front)
                if (lug.net == net)
                    return &lug;
            return nullptr;
        };
        const auto* in = firstLug (Net::signalIn);
        const auto* out = firstLug (Net::signalOut);
        // Without a lug for the signal, the wire ends near the left or right edge of the section,
        // so the chain between sections stays unbroken.
        const Vec3 input = in != nullptr ? Vec3 { in->x, 0.0147f, 0.028f } : Vec3 { x0 + 0.008f, 0.0125f, 0.032f };
        const Vec3 output =
            out != nullptr ? Vec3 { out->x, 0.0147f, 0.028f } : Vec3 { x0 + w - 0.008f, 0.0125f, 0.032f };
        if (preceding)
        {
            const auto O = previousOutput, I = input;
            // The wire hangs in an arch: with both ends at height 0.0147 the middle rises to
            // 0.0307 and the quarter points to 0.0287.
            const auto M = (O + I) * 0.5f + Vec3 { 0.0f, 0.016f, 0.008f };
            const auto P1 = (O + M) * 0.5f + Vec3 { 0.0f, 0.006f, 0.003f };
            const auto P3 = (M + I) * 0.5f + Vec3 { 0.0f, 0.006f, 0.003f };
            const auto node = addWire ({ O, P1, M, P3, I }, signalYellow, 0.0011f);
            // The wire glows with the section it enters, not the one it leaves. The two -1 values
            // mean that this entry has no tube nodes.
            glows.push_back ({ section.id, -1, -1, node });
        }
        previousOutput = output;

        // Tubes behind the board, wired to the nearest rear lug of each pin's net.
        const auto tubeCount = group.tubes.size();
        for (size_t i = 0; i < tubeCount; ++i)
        {
            const auto& part = *group.tubes[i];
            const bool power = part.kind != Kind::tube;
            const float x = x0 + (static_cast<float> (i) + 0.5f) * w / static_cast<float> (tubeCount);
            const auto model = electronics::tube (power);
            // Taken before place adds the nodes. The glow entry names the tube's last two pieces,
            // so a change to the order of pieces in electronics::tube would light the wrong ones.
            const auto first = static_cast<int> (scene.nodes.size());
            place (part, model, Mat4::translation (x, 0.0f, -0.082f), { x, power ? 0.05f : 0.032f, -0.082f },
                   power ? 0.03f : 0.02f);
            const auto count = static_cast<int> (model.size());
            glows.push_back ({ section.id, first + count - 2, first + count - 1, -1 });

            const float r = power ? 0.012f : 0.008f;
            bool wired = false;
            const Net pins[] = { Net::plate, Net::grid, Net::cathode, Net::screen };
            for (int k = 0; k < 4; ++k)
            {
                const Lug* nearest = nullptr;
                // On equal distance the lug further left wins, since only a smaller distance
                // replaces it. Pins whose net has no rear lug in this section get no wire.
                for (const auto& lug : rear)
                    if (lug.net == pins[k] && (nearest == nullptr || std::abs (lug.x - x) < std::abs (nearest->x - x)))
                        nearest = &lug;
                if (nearest == nullptr)
                    continue;
                // The four pins spread over angles from -0.9 to 0.9 radians around the socket, on
                // the side that faces the board.
                const float a = 0.6f * static_cast<float> (k) - 0.9f;
                const float px = x + r * std::sin (a), pz = -0.082f + r * std::cos (a), bx = nearest->x;
                addWire ({ { px, 0.004f, pz },
                           { px, 0.01f, pz + 0.006f },
                           { px + 0.6f * (bx - px), 0.01442f, pz + 0.6f * (-0.028f - pz) },
                           { bx, 0.0147f, -0.028f } },
                         netColour (pins[k]), 0.0009f);
                wired = true;
            }
            // A tube with no matching lug still gets two leads to the board, so that it does not
            // look unconnected. They start at the same distance r in front of the tube's centre.
            if (!wired)
            {
                const float zA = power ? -0.07f : -0.074f, zB = power ? -0.049f : -0.051f;
                for (const float s : { -1.0f, 1.0f })
                {
                    const float from = x + s * r, to = x + 0.006f * s;
                    addWire ({ { from, 0.004f, zA }, { (from + to) / 2.0f, 0.02075f, zB }, { to, 0.0135f, -0.028f } },
                             netColour (s < 0.0f ? Net::plate : Net::grid), 0.0009f);
                }
            }
        }

        // Potentiometers on the front wall.
        const auto potCount = group.pots.size();
        for (size_t i = 0; i < potCount; ++i)
        {
            const float x = x0 + (static_cast<float> (i) + 0.5f) * w / static_cast<float> (potCount);
            place (*group.pots[i], electronics::potentiometer(), Mat4::translation (x, 0.028f, 0.089f),
                   { x, 0.028f, 0.084f }, 0.017f);
            const Vec3 colours[] = { signalYellow, { 0.6f, 0.6f, 0.55f }, { 0.02f, 0.02f, 0.02f } };
            for (int k = 0; k < 3; ++k)
            {
                // k - 1 gives -1, 0 and 1, so the outer wires lie on both sides of the middle one
                // and spread from 0.006 at the pot to 0.0084 at the board.
                const float xk = x + 0.006f * static_cast<float> (k - 1), xd = x + 0.0084f * static_cast<float> (k - 1);
                addWire (
                    { { xk, 0.045f, 0.087f }, { xk, 0.05f, 0.0675f }, { xd, 0.03f, 0.04f }, { xd, 0.0135f, 0.028f } },
                    colours[k], 0.0009f);
            }
        }

        if (group.transformer != nullptr)
            place (*group.transformer, electronics::transformer(), Mat4::translation (xc, 0.0f, -0.082f),
                   { xc, 0.03f, -0.082f }, 0.04f);

        // The anchor lies above the front wall, whose top is at 0.048, and moves with the row in
        // finishRow.
        labels.push_back ({ section.title, { xc, 0.062f, 0.09f } });
        x0 += w + sectionGap;
        consumed += w + sectionGap;
        preceding = true;
    }

    // The last row is still open here. With no sections at all this still makes an empty chassis
    // of the minimum size.
    finishRow();
    rowCount = row + 1;

    Material bench;
    bench.baseColour = { 0.075f, 0.05f, 0.032f };
    bench.roughness = 0.5f;
    bench.surface = plugins::ui3d::Surface::woodFloor;
    bench.surfaceScale = 0.1f;
    bench.castsShadow = false;
    // The bench lies 0.0005 below the underside of the chassis at -0.002, so the two surfaces do
    // not coincide and flicker.
    appendNode (scene, plugins::ui3d::cachedMesh ("bench", [] { return mesh::floorPlane (6.0f, 6.0f); }), bench,
                Mat4::translation (boardWidth / 2.0f, -0.0025f, 0.0f));
    scene.background = { 0.012f, 0.012f, 0.014f };
    scene.occlusionRadius = 0.006f;
    scene.bloomStrength = 0.7f;
    // The centre in z is the middle of all rows: -0.02 for one, which is the floor's own centre,
    // and -0.155 for two. The radius is half the diagonal of the whole layout plus 0.12; one row
    // 0.4 wide gives about 0.36.
    scene.shadowCentre = { boardWidth / 2.0f, 0.03f, (rowOffset * static_cast<float> (row) - 0.04f) / 2.0f };
    scene.shadowRadius =
        0.5f * std::sqrt (boardWidth * boardWidth + std::pow (0.27f * static_cast<float> (rowCount), 2.0f)) + 0.12f;

    // The id is set aside and selectedId emptied first, so that setSelected starts from no
    // selection and works on the new nodes.
    const auto selection = selectedId;
    selectedId = {};
    setSelected (selection);
}
} // namespace nq::ampsim::ui3d
