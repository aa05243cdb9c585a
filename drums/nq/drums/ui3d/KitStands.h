#pragma once

#include "nq/drums/ui3d/KitMaterials.h"

namespace nq::drums::ui3d
{
/** A tripod whose mast rises from base to base + (0, height, 0), legs spread to the given radius. */
void addTripod (Part& part, Vec3 base, float height, float spread, float hinge, float legAngle);
/** The stand that carries a cymbal placed by the matrix: straight under it, or a boom from the base. */
void addCymbalStand (Part& part, Vec3 base, const Mat4& cymbal, float legAngle);
/** A placement at position whose +Y leans by angle toward the target's horizontal direction. */
Mat4 tiltedToward (Vec3 position, Vec3 target, float angle) noexcept;
/** Which stand a microphone slot stands on (0..4). */
std::int32_t micStandKind (std::int32_t slot) noexcept;
/** Appends a microphone model of a type, capsule end toward -y, as its body and its grille. */
void addMicrophoneModel (std::int32_t type, MeshData& body, MeshData& grille);
/** The clamp height of a tripod's telescoping mast. */
float tripodCollar (float height, float hinge) noexcept;
} // namespace nq::drums::ui3d
