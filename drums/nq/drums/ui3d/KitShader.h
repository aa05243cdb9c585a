#pragma once

#include "nq/drums/ui3d/KitScene.h"

#include "nq/plugins/ui3d/Scene.h"

#include <memory>

namespace nq::drums::ui3d
{
/** The studio's own shader pair (GLSL 1.50 core), made once and shared by every caller. */
std::shared_ptr<const plugins::ui3d::ShaderSource> kitShader();

/** The renderer's scene for a kit scene: one node per kit node sharing its mesh, the kit shader
    with its ten scene uniforms, and the studio's light, shadow and post-processing settings. */
void fillSharedScene (const Scene& kit, plugins::ui3d::Scene& shared, plugins::ui3d::Quality quality);
} // namespace nq::drums::ui3d
