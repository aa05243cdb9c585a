/*
 * Turns catalogue models into render materials and gathers a piece's meshes into few scene nodes.
 * A finish starts from the shell look of the model's own material and is then overridden by family
 * and model index, while heads and cymbals get their materials from separate functions. The
 * material name is more than a label: it is the key under which geometry is batched, so two looks
 * within one piece need two names. Batches build up through add and leave as nodes through flush,
 * after which the same builder can be filled again.
 */
#include "nq/drums/ui3d/KitMaterials.h"

#include "nq/plugins/ui3d/Textures.h"

#include <algorithm>
#include <cstring>

namespace nq::drums::ui3d
{
namespace
{
using plugins::ui3d::linearFromSrgb;

// The four trailing floats have no fixed meaning: their order depends on `custom`. With 1 the
// radius comes first, with 3 it comes second after the head kind, and with 2 it comes third, so
// change both together.
Material make (const char* name, Vec3 colour, float metallic, float roughness, float clearcoat, float opacity,
               std::int32_t custom, std::array<float, 4> parameter = {})
{
    Material m;
    m.name = name;
    m.baseColour = colour;
    m.metallic = metallic;
    m.roughness = roughness;
    m.clearcoat = clearcoat;
    m.opacity = opacity;
    m.custom = custom;
    m.parameter = parameter;
    m.emissive = {};
    return m;
}

// Matches the word anywhere in the name and ignores case.
bool nameContains (const char* name, const char* word) { return juce::String (name).containsIgnoreCase (word); }

/** Moves c a share of the way towards the target. */
void pull (Vec3& c, Vec3 target, float share)
{
    // Works per channel: a share of 0 leaves the colour alone and 1 lands on the target. A channel
    // at 0.8 pulled 0.45 towards 0.2 ends at 0.53.
    c.x += share * (target.x - c.x);
    c.y += share * (target.y - c.y);
    c.z += share * (target.z - c.z);
}

Material shellLook (const DrumModel& model, float radius)
{
    const Vec3 c = linearFromSrgb (materialData (model.material).colour);
    switch (model.material)
    {
        case ShellMaterial::maple:
        case ShellMaterial::birch: return make ("shell", c, 0.0f, 0.5f, 1.0f, 1.0f, 1, { radius, 0.45f, 0, 0 });
        case ShellMaterial::mahogany: return make ("shell", c, 0.0f, 0.5f, 1.0f, 1.0f, 1, { radius, 0.75f, 0, 0 });
        case ShellMaterial::acrylic: return make ("shell", c, 0.0f, 0.04f, 1.0f, 0.42f, 0);
        // Brass uses this fixed dark colour and ignores the catalogue colour in c.
        case ShellMaterial::brass: return make ("shell", { 0.06f, 0.058f, 0.06f }, 1.0f, 0.2f, 0.0f, 1.0f, 0);
        case ShellMaterial::aluminum: return make ("shell", c, 1.0f, 0.3f, 0.0f, 1.0f, 8, { radius, 0, 0, 0 });
        case ShellMaterial::steel: return make ("shell", c, 1.0f, 0.12f, 0.0f, 1.0f, 0);
    }
    return make ("shell", c, 0.0f, 0.5f, 0.0f, 1.0f, 0);
}

// Takes the shell by value, so the caller's shell keeps its colour. The new name is essential:
// still called "shell", the hoop would join the shell's batch in Part::add and lose its scaled
// colour.
Material asHoop (Material shell, float colourScale)
{
    shell.name = "hoop";
    shell.baseColour = shell.baseColour * colourScale;
    return shell;
}
} // namespace

namespace
{
/** Appends the transformed mesh keeping each vertex's extra value: heads and cymbals carry their
    flex weights there, which the framework's own append clears. */
void appendKeepingWeights (MeshData& into, const MeshData& mesh, const Mat4& m)
{
    // The source mesh is const and transform works in place, so a copy is moved instead.
    MeshData moved = mesh;
    moved.transform (m);
    // Read before the insert, since indices must be shifted by the number of vertices already
    // there: with 100 present, index 2 becomes 102.
    const auto base = static_cast<std::uint32_t> (into.vertices.size());
    into.vertices.insert (into.vertices.end(), moved.vertices.begin(), moved.vertices.end());
    into.indices.reserve (into.indices.size() + moved.indices.size());
    for (const auto index : moved.indices)
        into.indices.push_back (index + base);
}
} // namespace

void Part::add (const Material& material, const MeshData& mesh, const Mat4& meshTransform)
{
    // materials and meshes run in parallel, so entry i of one belongs to entry i of the other.
    // strcmp compares the text, so equal names match even when they come from different literals.
    for (std::size_t i = 0; i < materials.size(); ++i)
        if (std::strcmp (materials[i].name, material.name) == 0)
        {
            appendKeepingWeights (meshes[i], mesh, meshTransform);
            return;
        }
    materials.push_back (material);
    appendKeepingWeights (meshes.emplace_back(), mesh, meshTransform);
}

void Part::flush (Scene& scene)
{
    for (std::size_t i = 0; i < materials.size(); ++i)
    {
        // A batch without indices draws nothing and is dropped, along with any vertices it holds.
        if (meshes[i].indices.empty())
            continue;
        Node node;
        node.mesh = std::make_shared<const MeshData> (std::move (meshes[i]));
        node.material = materials[i];
        // The vertices already carry their own mesh transform from add; this one places the whole
        // part on top of that.
        node.transform = transform;
        node.piece = piece;
        node.role = role;
        node.castsShadow = castsShadow;
        scene.nodes.push_back (std::move (node));
    }
    // Both lists must be emptied together. A batch left behind would be found again by its name,
    // and new geometry would go into a mesh that has been moved from.
    materials.clear();
    meshes.clear();
}

Material headMaterial (HeadType head, float radius, const char* name)
{
    // The head kind goes first in the parameters and the radius second. Clear, double-ply and
    // snare-side heads share kind 1 and differ only in colour, roughness and opacity.
    const auto with = [&] (Vec3 colour, float roughness, float opacity, float kind) {
        return make (name, colour, 0.0f, roughness, 0.0f, opacity, 3, { kind, radius, 0, 0 });
    };
    switch (head)
    {
        case HeadType::clearSinglePly: return with ({ 0.85f, 0.88f, 0.92f }, 0.07f, 0.30f, 1);
        case HeadType::coatedSinglePly: return with ({ 0.62f, 0.61f, 0.56f }, 0.8f, 1.0f, 0);
        case HeadType::doublePly: return with ({ 0.80f, 0.84f, 0.88f }, 0.09f, 0.42f, 1);
        case HeadType::oilFilledDoublePly: return with ({ 0.035f, 0.05f, 0.075f }, 0.14f, 0.93f, 2);
        case HeadType::calfskin: return with (linearFromSrgb (0xD6BF92), 0.68f, 1.0f, 3);
        case HeadType::snareSide: return with ({ 0.88f, 0.90f, 0.92f }, 0.1f, 0.24f, 1);
    }
    // A head type without a case above becomes opaque mid-grey of kind 0, the kind of the coated
    // head.
    return with ({ 0.5f, 0.5f, 0.5f }, 0.5f, 1.0f, 0);
}

// The steps build on each other: hammering sets the base roughness and darkening, words in the
// name adjust both, and the alloy or a brass name settles the colour last. The radius must be
// above zero because the bell size is stored as a share of it.
Material cymbalMaterial (const CymbalModel& model, float radius, float bellRadius)
{
    const auto hammering = static_cast<float> (model.hammering);
    auto m = make ("cymbal", {}, 1.0f, 0.26f + 0.12f * hammering, 0.0f, 1.0f, 2);
    Vec3 c = linearFromSrgb (alloyData (model.alloy).colour);
    // Darkening starts only above a hammering of 0.5: 0.75 gives a share of 0.225, and 1 gives the
    // full 0.45.
    pull (c, { 0.20f, 0.13f, 0.06f }, 0.45f * std::clamp (2.0f * (hammering - 0.5f), 0.0f, 1.0f));

    // The first matching group wins, so a name with both "Dark" and "Heavy" is treated as dark.
    // Either group replaces the roughness derived from hammering.
    if (nameContains (model.name, "Dark") || nameContains (model.name, "Turkish") || nameContains (model.name, "Trash"))
    {
        m.roughness = 0.5f;
        pull (c, { 0.16f, 0.10f, 0.045f }, 0.6f);
    }
    else if (nameContains (model.name, "Bright") || nameContains (model.name, "Rock") ||
             nameContains (model.name, "Heavy"))
    {
        m.roughness = 0.13f;
        c = c * 1.12f;
    }

    // Replaces the colour outright, discarding the tints above, but keeps the roughness they
    // chose. A b8 model with this word in its name skips the b8 tint.
    if (nameContains (model.name, "Brass"))
        c = { 0.86f, 0.70f, 0.24f };
    else if (model.alloy == Alloy::b8)
        pull (c, { 0.90f, 0.52f, 0.22f }, 0.45f);

    m.baseColour = c;
    m.parameter = { hammering, static_cast<float> (model.lathing), radius, bellRadius / radius };
    return m;
}

// Fills in defaults first, so each case below states only what differs. The shell derived from the
// model's material survives only in the last branch's default case, as every kick and snare case
// replaces it.
DrumFinish finishFor (Family family, std::int32_t modelIndex, const DrumModel& model, float radius)
{
    DrumFinish f;
    f.hardware = make ("chrome", { 0.8f, 0.81f, 0.83f }, 1.0f, 0.1f, 0.0f, 1.0f, 0);
    f.shell = shellLook (model, radius);
    f.hoop = make ("hoop", linearFromSrgb (0xD9B27C) * 0.8f, 0.0f, 0.38f, 0.8f, 1.0f, 1, { radius, 0.35f, 0, 0 });

    // These shared looks let kick and tom match, though not always at the same index: pearl is 0
    // for both and wine 1 for both, but sparkle is 3 on the kick and 2 on the tom.
    const auto pearl = [&] {
        return make ("shell", { 0.84f, 0.82f, 0.76f }, 0.0f, 0.22f, 1.0f, 1.0f, 12, { radius, 0, 0, 0 });
    };
    const auto wine = [&] {
        return make ("shell", linearFromSrgb (0x7A1420), 0.0f, 0.32f, 1.0f, 1.0f, 1, { radius, 0.55f, 0, 0 });
    };
    const auto sparkle = [&] {
        return make ("shell", { 0.8f, 0.66f, 0.4f }, 0.55f, 0.34f, 1.0f, 1.0f, 11, { radius, 0, 0, 0 });
    };
    // The name is a parameter because this look serves both as a snare shell and as kick hardware,
    // which must land in different batches.
    const auto blackMetal = [] (const char* name) {
        return make (name, { 0.045f, 0.043f, 0.048f }, 1.0f, 0.16f, 0.0f, 1.0f, 0);
    };

    if (family == Family::kick)
    {
        switch (modelIndex)
        {
            case 0:
                f.shell = pearl();
                f.lugStyle = 3;
                break;
            case 1:
                f.shell = wine();
                // Must follow the shell assignment, since the hoop is a darkened copy of whatever
                // shell is set at that moment.
                f.hoop = asHoop (f.shell, 0.6f);
                f.lugStyle = 2;
                break;
            case 2:
                f.shell = make ("shell", linearFromSrgb (0xD89A4A), 0.0f, 0.32f, 1.0f, 1.0f, 1, { radius, 0.5f, 0, 0 });
                f.hoop = asHoop (f.shell, 0.7f);
                f.lugStyle = 1;
                break;
            case 3:
                f.shell = sparkle();
                f.lugStyle = 0;
                break;
            // Takes index 4 and any index without a case, negative ones included.
            default:
                f.shell =
                    make ("shell", { 0.012f, 0.012f, 0.014f }, 0.0f, 0.515f, 0.35f, 1.0f, 1, { radius, 0.15f, 0, 0 });
                f.hoop = asHoop (f.shell, 1.0f);
                // A name other than "chrome" keeps this hardware apart from chrome parts batched
                // in the same piece.
                f.hardware = blackMetal ("blackNickel");
                f.lugStyle = 2;
                break;
        }
    }
    else if (family == Family::snare)
    {
        switch (modelIndex)
        {
            case 0:
                f.shell = blackMetal ("shell");
                f.lugStyle = 2;
                f.centreBead = true;
                break;
            case 1:
                f.shell = make ("shell", { 0.86f, 0.87f, 0.88f }, 1.0f, 0.14f, 0.0f, 1.0f, 0);
                f.lugStyle = 0;
                f.centreBead = true;
                break;
            case 2:
                f.shell = make ("shell", linearFromSrgb (0xE2BD84), 0.0f, 0.32f, 1.0f, 1.0f, 1, { radius, 0.4f, 0, 0 });
                f.lugStyle = 1;
                break;
            case 3:
                f.shell = make ("shell", linearFromSrgb (0x4A2B18), 0.0f, 0.35f, 0.9f, 1.0f, 1, { radius, 0.7f, 0, 0 });
                f.lugStyle = 2;
                break;
            case 4:
                f.shell = make ("shell", { 0.8f, 0.81f, 0.83f }, 1.0f, 0.1f, 0.0f, 1.0f, 0);
                f.lugStyle = 1;
                break;
            default:
                f.shell =
                    make ("shell", linearFromSrgb (0x6E2C1C), 0.0f, 0.485f, 0.45f, 1.0f, 1, { radius, 0.8f, 0, 0 });
                // Edits the default hoop in place: the colour loses its 0.8 scaling, while the
                // name, `custom` and radius stay as set above.
                f.hoop.baseColour = linearFromSrgb (0xD9B27C);
                f.hoop.roughness = 0.41f;
                f.hoop.clearcoat = 0.70f;
                f.hoop.parameter[1] = 0.3f;
                f.lugStyle = 3;
                f.woodHoops = true;
                break;
        }
    }
    else
    {
        switch (modelIndex)
        {
            case 0:
                f.shell = pearl();
                f.lugStyle = 3;
                break;
            case 1:
                f.shell = wine();
                f.lugStyle = 2;
                break;
            case 2:
                f.shell = sparkle();
                f.lugStyle = 0;
                break;
            // Keeps both the shell from the model's material and the default hoop.
            default: f.lugStyle = 1; break;
        }
    }
    return f;
}

// Sets the same fields as make, which is local to this source, so a field added to Material needs
// a value in both.
Material plainMaterial (const char* name, Vec3 colour, float metallic, float roughness, std::int32_t custom,
                        std::array<float, 4> parameter)
{
    Material m;
    m.name = name;
    m.baseColour = colour;
    m.metallic = metallic;
    m.roughness = roughness;
    m.clearcoat = 0.0f;
    m.opacity = 1.0f;
    m.custom = custom;
    m.parameter = parameter;
    m.emissive = {};
    return m;
}
} // namespace nq::drums::ui3d
