#pragma once

#include "nq/plugins/ui3d/Renderer.h"

#include <juce_opengl/juce_opengl.h>

// What the renderer's source files share; nothing else includes it.
namespace nq::plugins::ui3d
{
struct Renderer::Targets
{
    int width = 0, height = 0, samples = -1, shadowSize = 0;
    unsigned int multisampleFramebuffer = 0, multisampleColour = 0, multisampleDepth = 0;
    unsigned int resolvedFramebuffer = 0, resolvedColour = 0, resolvedDepth = 0;
    unsigned int occlusionFramebuffer = 0, occlusionTexture = 0;
    unsigned int bloomFramebufferA = 0, bloomTextureA = 0, bloomFramebufferB = 0, bloomTextureB = 0;
    unsigned int outputFramebuffer = 0, outputTexture = 0;
    unsigned int keyShadowFramebuffer = 0, keyShadowTexture = 0;
    unsigned int topShadowFramebuffer = 0, topShadowTexture = 0;
};

/** Reads and discards pending GL errors, at most 16. */
void drainGlErrors();
/** Uploads made in the middle of a pass go through a unit no pass samples, so they do not
    replace what the pass has bound. */
void useScratchTextureUnit();
unsigned int makeGlTexture (int internalFormat, int width, int height, unsigned int format, unsigned int type,
                            const void* pixels, bool mipmaps, bool repeat, float anisotropy);
} // namespace nq::plugins::ui3d
