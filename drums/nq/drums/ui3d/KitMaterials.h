#pragma once

#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/ui3d/KitScene.h"

#include <array>
#include <cstdint>
#include <vector>

namespace nq::drums::ui3d
{
/** Collects the geometry of one piece by material name, so a piece becomes a handful of nodes. */
struct Part
{
    std::int32_t piece = -1;
    std::int32_t role = 0;
    Mat4 transform;
    std::vector<Material> materials;
    std::vector<MeshData> meshes;
    bool castsShadow = true;

    /** Appends the transformed mesh to the batch of that material name (a new batch keeps this
        material; later ones of the same name only add geometry). */
    void add (const Material& material, const MeshData& mesh, const Mat4& meshTransform);
    /** One node per batch that holds triangles, moved into the scene; this builder holds no batch afterwards
        but keeps piece, role, transform and shadow flag for reuse. */
    void flush (Scene& scene);
};

/** Shell, hardware and hoop finish of a drum, with its lug shape and details. */
struct DrumFinish
{
    Material shell;
    Material hardware;
    Material hoop;
    std::int32_t lugStyle = 0;
    bool centreBead = false;
    bool woodHoops = false;
};

/** A plain studio material: no clear coat, opaque, not glowing. */
Material plainMaterial (const char* name, Vec3 colour, float metallic, float roughness, std::int32_t custom = 0,
                        std::array<float, 4> parameter = {});
Material headMaterial (HeadType head, float radius, const char* name);
Material cymbalMaterial (const CymbalModel& model, float radius, float bellRadius);
DrumFinish finishFor (Family family, std::int32_t modelIndex, const DrumModel& model, float radius);
} // namespace nq::drums::ui3d
