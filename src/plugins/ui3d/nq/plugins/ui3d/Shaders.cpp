/*
 * Holds the GLSL text for drawing lit geometry and turning it into a finished picture.
 * `sceneVertex` hands world position, normal and uv to `litFragment`, whose linear colour may
 * exceed 1; `depthVertex` yields position alone. The full-screen stages take `vUv` from
 * `fullScreenVertex`: occlusion is worked out from depth, bright parts are extracted and blurred,
 * and the composite joins them with the scene and maps the result to display range. Stages are
 * tied together by the names of their varyings, so a rename has to reach both sides.
 */
#include "nq/plugins/ui3d/Shaders.h"

namespace nq::plugins::ui3d
{
// `uFlex` pushes a vertex along its normal by uFlex * (1 - aExtra²): fully at aExtra 0, by three
// quarters at 0.5, and not at all from 1 outwards. The normal is not bent along with it, and it is
// turned by the plain upper 3 x 3 of `uModel`, so the lighting holds for models with rotation and
// uniform scale. A change to `local`, `world` or `gl_Position` must also go into `depthVertex`, or
// the two depths differ and surfaces flicker or vanish.
const char* const sceneVertex = R"(#version 150 core
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in float aExtra;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform float uFlex;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
invariant gl_Position;
void main()
{
    vec3 local = aPosition + aNormal * (uFlex * max (0.0, 1.0 - aExtra * aExtra));
    vec4 world = uModel * vec4 (local, 1.0);
    vWorld = world.xyz;
    vNormal = mat3 (uModel) * aNormal;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

// Same expressions in the same order as the scene stage, so the pre-pass depth matches.
const char* const depthVertex = R"(#version 150 core
in vec3 aPosition;
in vec3 aNormal;
in float aExtra;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform float uFlex;
invariant gl_Position;
void main()
{
    vec3 local = aPosition + aNormal * (uFlex * max (0.0, 1.0 - aExtra * aExtra));
    vec4 world = uModel * vec4 (local, 1.0);
    gl_Position = uViewProjection * world;
}
)";

// Without a colour output only the fixed depth write remains, which is what a depth-only pass
// needs.
const char* const emptyFragment = R"(#version 150 core
void main() {}
)";

// One triangle made from the vertex number alone, with no vertex buffer: numbers 0, 1 and 2 give
// corners (0,0), (2,0) and (0,2), so positions (-1,-1), (3,-1) and (-1,3). It covers the whole
// clip square, and within the visible part `vUv` runs from 0 to 1. Draw exactly three vertices.
const char* const fullScreenVertex = R"(#version 150 core
out vec2 vUv;
void main()
{
    vec2 corner = vec2 (float ((gl_VertexID << 1) & 2), float (gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4 (corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Surface texels hold half the factor, hence the doubling. `perturb` derives its tangent frame
// from screen derivatives, so meshes need no tangents; where uv does not change it returns the
// normal unbent. Normals that vary within a pixel raise the roughness, which calms glinting
// highlights. Points outside the shadow map count as lit, and `uShadowSamples` must not exceed the
// 16 disc entries. Roughness picks the environment level: 0.25 with 7 levels gives 0.5 * 6 = 3.
// Diffuse light is multiplied by alpha, but reflections keep full strength unless an image
// supplies the alpha, so clear material still shines.
const char* const litFragment = R"(#version 150 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColour;
uniform vec3 uCameraPosition;
uniform vec3 uBaseColour;
uniform float uMetallic;
uniform float uRoughness;
uniform vec3 uEmissive;
uniform float uOpacity;
uniform int uHasSurface;
uniform int uHasImage;
uniform float uSurfaceRepeat;
uniform float uBump;
uniform sampler2D uSurfaceColour;
uniform sampler2D uSurfaceNormal;
uniform sampler2D uImage;
uniform sampler2D uEnvironment;
uniform sampler2D uIrradiance;
uniform sampler2DShadow uShadow;
uniform mat4 uShadowMatrix;
uniform vec3 uKeyDirection;
uniform vec3 uKeyColour;
uniform float uEnvironmentStrength;
uniform float uEnvironmentLevels;
uniform float uShadowTexel;
uniform float uShadowSoftness;
uniform float uShadowNormalOffset;
uniform int uShadowSamples;

const vec2 disc[16] = vec2[] (
    vec2 (-0.94201624, -0.39906216), vec2 (0.94558609, -0.76890725), vec2 (-0.094184101, -0.92938870),
    vec2 (0.34495938, 0.29387760), vec2 (-0.91588581, 0.45771432), vec2 (-0.81544232, -0.87912464),
    vec2 (-0.38277543, 0.27676845), vec2 (0.97484398, 0.75648379), vec2 (0.44323325, -0.97511554),
    vec2 (0.53742981, -0.47373420), vec2 (-0.26496911, -0.41893023), vec2 (0.79197514, 0.19090188),
    vec2 (-0.24188840, 0.99706507), vec2 (-0.81409955, 0.91437590), vec2 (0.19984126, 0.78641367),
    vec2 (0.14383161, -0.14100790));

vec2 environmentCoordinates (vec3 d)
{
    return vec2 (atan (d.x, d.z) * 0.15915494 + 0.5, acos (clamp (d.y, -1.0, 1.0)) * 0.31830989);
}

vec3 perturb (vec3 n, vec3 position, vec2 uv, vec3 tangentNormal)
{
    vec3 dp1 = dFdx (position);
    vec3 dp2 = dFdy (position);
    vec2 duv1 = dFdx (uv);
    vec2 duv2 = dFdy (uv);
    vec3 dp2perp = cross (dp2, n);
    vec3 dp1perp = cross (n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float s = max (dot (t, t), dot (b, b));
    if (s < 1e-20)
        return n;
    float k = inversesqrt (s);
    return normalize (mat3 (t * k, b * k, n) * tangentNormal);
}

float shadowTerm (vec3 position, vec3 normal)
{
    vec4 projected = uShadowMatrix * vec4 (position + normal * uShadowNormalOffset, 1.0);
    vec3 p = projected.xyz / projected.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0)
        return 1.0;
    float sum = 0.0;
    for (int i = 0; i < uShadowSamples; ++i)
        sum += texture (uShadow, vec3 (p.xy + disc[i] * uShadowSoftness * uShadowTexel, p.z - 0.0006));
    return sum / float (max (uShadowSamples, 1));
}

vec3 environmentBrdf (vec3 f0, float roughness, float nDotV)
{
    const vec4 c0 = vec4 (-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4 (1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a = min (r.x * r.x, exp2 (-9.28 * nDotV)) * r.x + r.y;
    vec2 ab = vec2 (-1.04, 1.04) * a + r.zw;
    return f0 * ab.x + ab.y;
}

void main()
{
    vec3 geometric = normalize (vNormal);
    if (!gl_FrontFacing)
        geometric = -geometric;
    vec3 n = geometric;
    vec3 view = normalize (uCameraPosition - vWorld);
    vec3 albedo = uBaseColour;
    float roughness = uRoughness;
    float cavity = 1.0;
    float alpha = uOpacity;

    if (uHasSurface != 0)
    {
        vec2 uv = vUv * uSurfaceRepeat;
        vec4 colour = texture (uSurfaceColour, uv);
        vec4 detail = texture (uSurfaceNormal, uv);
        albedo *= colour.rgb * 2.0;
        roughness *= colour.a * 2.0;
        vec3 tangentNormal = detail.xyz * 2.0 - 1.0;
        tangentNormal.xy *= uBump;
        n = perturb (n, vWorld, uv, normalize (tangentNormal));
        cavity = mix (1.0, detail.a, clamp (uBump, 0.0, 1.0));
    }
    if (uHasImage != 0)
    {
        vec4 print = texture (uImage, vUv);
        albedo *= print.rgb;
        alpha *= print.a;
    }

    vec3 dnx = dFdx (n);
    vec3 dny = dFdy (n);
    float variance = 0.5 * (dot (dnx, dnx) + dot (dny, dny));
    roughness = sqrt (clamp (roughness * roughness + min (variance, 0.25), 0.0, 1.0));
    roughness = clamp (roughness, 0.045, 1.0);

    float nDotV = max (dot (n, view), 0.001);
    vec3 f0 = mix (vec3 (0.04), albedo, uMetallic);
    vec3 diffuseColour = albedo * (1.0 - uMetallic);

    float nDotL = max (dot (n, uKeyDirection), 0.0);
    float shadow = nDotL > 0.0 ? shadowTerm (vWorld, geometric) : 0.0;
    vec3 diffuse = diffuseColour * uKeyColour * nDotL * shadow;
    diffuse += diffuseColour * texture (uIrradiance, environmentCoordinates (n)).rgb * uEnvironmentStrength * cavity;

    vec3 reflected = reflect (-view, n);
    float level = sqrt (roughness) * (uEnvironmentLevels - 1.0);
    vec3 reflection = textureLod (uEnvironment, environmentCoordinates (reflected), level).rgb * uEnvironmentStrength;
    float towardsKey = smoothstep (0.55, 0.95, dot (reflected, uKeyDirection));
    float keyShadow = nDotL > 0.0 ? shadow : 1.0;
    float horizon = clamp (1.0 + 1.2 * dot (reflected, geometric), 0.0, 1.0);
    vec3 specular = reflection * environmentBrdf (f0, roughness, nDotV) * mix (1.0, keyShadow, towardsKey) * horizon * horizon
                    * mix (1.0, cavity, roughness);

    float specularAlpha = uHasImage != 0 ? alpha : 1.0;
    fragColour = vec4 (min (diffuse * alpha + specular * specularAlpha + uEmissive * specularAlpha, vec3 (12.0)), alpha);
}
)";

// `linearDepth` undoes the perspective: 0 gives `uNear`, 1 gives `uFar`. Background at depth 1
// stays white. Sixteen hashed directions are flipped to the normal's side, at distances from about
// 0.15 to 1 times `uRadius`, denser near the point. A sample counts only when it lies over 3 % of
// the radius behind the stored depth, which keeps flat faces from shading themselves. Depths
// further off than the radius fade out, to half at twice the radius, so a distant object casts no
// dark halo. The result is noisy per pixel; the composite smooths it.
const char* const occlusionFragment = R"(#version 150 core
in vec2 vUv;
out vec4 fragColour;
uniform sampler2D uDepth;
uniform vec2 uProjection;
uniform float uNear;
uniform float uFar;
uniform float uRadius;
uniform float uStrength;

float linearDepth (float d)
{
    return 2.0 * uNear * uFar / (uFar + uNear - (2.0 * d - 1.0) * (uFar - uNear));
}

vec3 viewPosition (vec2 uv)
{
    float z = linearDepth (texture (uDepth, uv).r);
    vec2 ndc = uv * 2.0 - 1.0;
    return vec3 (ndc.x * z / uProjection.x, ndc.y * z / uProjection.y, -z);
}

float hash (vec2 p)
{
    return fract (sin (dot (p, vec2 (12.9898, 78.233))) * 43758.5453);
}

void main()
{
    if (texture (uDepth, vUv).r >= 1.0)
    {
        fragColour = vec4 (1.0);
        return;
    }
    vec3 p = viewPosition (vUv);
    vec3 n = normalize (cross (dFdx (p), dFdy (p)));
    float occlusion = 0.0;
    for (int i = 0; i < 16; ++i)
    {
        vec2 seed = gl_FragCoord.xy + vec2 (float (i) * 7.31, float (i) * 3.17);
        vec3 direction = normalize (vec3 (hash (seed) * 2.0 - 1.0, hash (seed + 19.7) * 2.0 - 1.0, hash (seed + 41.3) * 2.0 - 1.0));
        if (dot (direction, n) < 0.0)
            direction = -direction;
        float s = float (i + 1) / 16.0;
        vec3 q = p + (direction + n * 0.25) * uRadius * mix (0.15, 1.0, s * s);
        vec2 screen = vec2 (q.x * uProjection.x, q.y * uProjection.y) / (-q.z) * 0.5 + 0.5;
        float sceneDepth = linearDepth (texture (uDepth, screen).r);
        float difference = -q.z - sceneDepth;
        float range = smoothstep (0.0, 1.0, uRadius / max (abs (-p.z - sceneDepth), 1e-5));
        occlusion += step (uRadius * 0.03, difference) * range;
    }
    fragColour = vec4 (vec3 (clamp (1.0 - uStrength * occlusion / 16.0, 0.0, 1.0)), 1.0);
}
)";

// Weighted so that single bright pixels do not flicker as small lights move.
const char* const bloomFragment = R"(#version 150 core
in vec2 vUv;
out vec4 fragColour;
uniform sampler2D uScene;
uniform vec2 uTexel;
void main()
{
    vec3 sum = vec3 (0.0);
    float weights = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        vec2 offset = vec2 ((i & 1) == 0 ? -1.0 : 1.0, (i & 2) == 0 ? -1.0 : 1.0);
        vec3 colour = texture (uScene, vUv + offset * uTexel).rgb;
        float brightness = max (colour.r, max (colour.g, colour.b));
        float weight = 1.0 / (1.0 + brightness);
        sum += colour * clamp ((brightness - 1.7) / max (brightness, 1e-4), 0.0, 1.0) * weight;
        weights += weight;
    }
    fragColour = vec4 (min (sum / max (weights, 1e-4), vec3 (24.0)), 1.0);
}
)";

// Nine blur taps in five fetches: an offset of 1.3846 lies between texels 1 and 2, so linear
// filtering blends both in the right proportion; with nearest filtering the weights would be
// wrong. They add up to 1 (0.227 + 2 * 0.316 + 2 * 0.070), so brightness is kept. One run blurs
// along `uStep` only; a round blur takes a second run along the other axis.
const char* const blurFragment = R"(#version 150 core
in vec2 vUv;
out vec4 fragColour;
uniform sampler2D uScene;
uniform vec2 uStep;
void main()
{
    vec3 c = texture (uScene, vUv).rgb * 0.227027;
    c += texture (uScene, vUv + uStep * 1.3846154).rgb * 0.3162162;
    c += texture (uScene, vUv - uStep * 1.3846154).rgb * 0.3162162;
    c += texture (uScene, vUv + uStep * 3.2307692).rgb * 0.0702703;
    c += texture (uScene, vUv - uStep * 3.2307692).rgb * 0.0702703;
    fragColour = vec4 (c, 1.0);
}
)";

// The flipped y puts the scene's top row first in the output. Occlusion is averaged over 4 x 4
// samples at offsets -1.5 to 1.5 texels, which removes its per-pixel noise, and darkens the scene
// but not the bloom. The corners are dimmed to 1 - 0.35 * 0.5 = 0.825. The order matters: exposure
// scales linear light before the tone curve, gamma follows the curve, and the dither of half an
// 8-bit step either way comes last, where it breaks up bands in smooth gradients.
const char* const compositeFragment = R"(#version 150 core
in vec2 vUv;
out vec4 fragColour;
uniform sampler2D uScene;
uniform sampler2D uOcclusion;
uniform sampler2D uBloom;
uniform vec2 uTexel;
uniform float uExposure;
uniform float uBloomStrength;
void main()
{
    vec2 uv = vec2 (vUv.x, 1.0 - vUv.y);
    float occlusion = 0.0;
    for (int y = -2; y <= 1; ++y)
        for (int x = -2; x <= 1; ++x)
            occlusion += texture (uOcclusion, uv + (vec2 (x, y) + 0.5) * uTexel).r;
    occlusion /= 16.0;
    vec3 c = (texture (uScene, uv).rgb * occlusion + texture (uBloom, uv).rgb * uBloomStrength) * uExposure;
    vec2 centred = uv - vec2 (0.5);
    c *= 1.0 - 0.35 * dot (centred, centred);
    c = clamp (c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
    c = pow (c, vec3 (1.0 / 2.2));
    float noise = fract (52.9829189 * fract (dot (gl_FragCoord.xy, vec2 (0.06711056, 0.00583715))));
    fragColour = vec4 (c + (noise - 0.5) / 255.0, 1.0);
}
)";
} // namespace nq::plugins::ui3d
