#pragma once

/** The renderer's fixed GLSL programs (OpenGL 3.2 core). Attributes are bound before linking:
    aPosition 0, aNormal 1, aUv 2, aExtra 3. */
namespace nq::plugins::ui3d
{
extern const char* const sceneVertex;
extern const char* const litFragment;
extern const char* const depthVertex;
extern const char* const emptyFragment;
extern const char* const fullScreenVertex;
extern const char* const compositeFragment;
extern const char* const occlusionFragment;
extern const char* const bloomFragment;
extern const char* const blurFragment;
} // namespace nq::plugins::ui3d
