/*
 * Supplies the GLSL program that draws the drum studio and converts a kit scene into the scene
 * type the shared renderer takes. The vertex stage places and flexes the mesh; the fragment stage
 * picks a surface pattern by number, then adds light from three rectangular lamps and reflections
 * of a box-shaped room. The conversion copies nodes in order, attaches the program and fills the
 * scene uniforms it reads. Uniform names and array sizes appear both in the shader text and in the
 * C++ list, so they have to change together.
 */
#include "nq/drums/ui3d/KitShader.h"

namespace nq::drums::ui3d
{
namespace
{
// uFlex pushes a vertex along its normal, weighted by 1 - aExtra * aExtra: the full amount at
// aExtra 0, three quarters at 0.5 and nothing from 1 outward, so an edge marked 1 stays put.
// vLocal keeps the unflexed position, so patterns built from it don't slide as the surface moves.
// Directions pass through the upper 3x3 of uModel, which suits rotation and uniform scale. The
// centroid qualifiers keep interpolated values inside the triangle under multisampling. The
// invariant qualifier lets another program with the same declaration and position expression
// produce identical depth.
constexpr const char* vertexText = R"(#version 150 core
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in float aExtra;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform mat4 uTopMatrix;
uniform float uFlex;
centroid out vec3 vWorld;
centroid out vec3 vNormal;
centroid out vec3 vLocal;
centroid out vec3 vRadial;
centroid out vec3 vAxis;
centroid out vec3 vAxisX;
centroid out vec4 vShadow;
centroid out vec4 vTop;
invariant gl_Position;
void main()
{
    vec3 local = aPosition + aNormal * uFlex * max (0.0, 1.0 - aExtra * aExtra);
    vec4 world = uModel * vec4 (local, 1.0);
    mat3 r = mat3 (uModel);
    vWorld = world.xyz;
    vNormal = r * aNormal;
    vLocal = aPosition;
    vRadial = r * vec3 (aPosition.x, 0.0, aPosition.z);
    vAxis = r * vec3 (0.0, 1.0, 0.0);
    vAxisX = r * vec3 (1.0, 0.0, 0.0);
    vShadow = uShadowMatrix * world;
    vTop = uTopMatrix * world;
    gl_Position = uViewProjection * world;
}
)";

// uCustom selects the pattern that alters the surface before one shared lighting path; 9 skips
// lighting and writes uEmissive. Light 0 is dimmed by uShadow, the other two by the cover found in
// uTopShadow. environment follows the reflected ray to where it leaves the room box, so the shaded
// point must lie inside that box. Patterns that set anisotropy average seven reflections, with
// weights falling from 1 at the centre to about 0.06 at the ends. Clearcoat goes back to the mesh
// normal, so pattern bumps don't roughen it. The output colour is premultiplied by alpha, and
// blending has to expect that.
constexpr const char* fragmentText = R"(#version 150 core
centroid in vec3 vWorld;
centroid in vec3 vNormal;
centroid in vec3 vLocal;
centroid in vec3 vRadial;
centroid in vec3 vAxis;
centroid in vec3 vAxisX;
centroid in vec4 vShadow;
centroid in vec4 vTop;
uniform vec3 uCameraPosition;
uniform vec3 uBaseColour;
uniform vec3 uEmissive;
uniform vec3 uAccent;
uniform float uMetallic;
uniform float uRoughness;
uniform float uClearcoat;
uniform float uOpacity;
uniform float uHighlight;
uniform float uShadowRadius;
uniform float uTopRadius;
uniform float uTaps;
uniform int uCustom;
uniform vec4 uParameter;
uniform vec4 uRug;
uniform sampler2DShadow uShadow;
uniform sampler2DShadow uTopShadow;
uniform vec3 uLightPos[3];
uniform vec3 uLightColour[3];
uniform vec2 uLightSize[3];
uniform vec3 uRoomLow;
uniform vec3 uRoomHigh;
out vec4 fragColour;

const float PI = 3.14159265;
const vec3 FLOOR_COLOUR = vec3 (0.24, 0.145, 0.08);
const vec3 RUG_COLOUR = vec3 (0.11, 0.028, 0.03);
const vec3 WALL_COLOUR = vec3 (0.115, 0.125, 0.135);
const vec2 POISSON[12] = vec2[12] (vec2 (-0.326, -0.406), vec2 (-0.840, -0.074), vec2 (-0.696, 0.457), vec2 (-0.203, 0.621),
                                   vec2 (0.962, -0.195), vec2 (0.473, -0.480), vec2 (0.519, 0.767), vec2 (0.185, -0.893),
                                   vec2 (0.507, 0.064), vec2 (0.896, 0.412), vec2 (-0.322, -0.933), vec2 (-0.792, -0.598));

float sstep (float a, float b, float x)
{
    if (a > b)
        return 1.0 - smoothstep (b, a, x);
    return smoothstep (a, b, x);
}

float hash1 (float n) { return fract (sin (n) * 43758.5453123); }

float hash2 (vec2 p)
{
    p = fract (p * vec2 (123.34, 456.21));
    p += dot (p, p + 45.32);
    return fract (p.x * p.y);
}

float vnoise (vec2 p)
{
    vec2 i = floor (p);
    vec2 f = fract (p);
    f = f * f * (3.0 - 2.0 * f);
    float a = hash2 (i), b = hash2 (i + vec2 (1.0, 0.0)), c = hash2 (i + vec2 (0.0, 1.0)), d = hash2 (i + vec2 (1.0, 1.0));
    return mix (mix (a, b, f.x), mix (c, d, f.x), f.y);
}

float fbm (vec2 p)
{
    float sum = 0.0, amplitude = 0.5;
    for (int i = 0; i < 4; ++i)
    {
        sum += amplitude * vnoise (p);
        amplitude *= 0.5;
        p = p * 2.03 + 17.1;
    }
    return sum;
}

float noise1 (float x)
{
    float i = floor (x);
    float f = fract (x);
    f = f * f * (3.0 - 2.0 * f);
    return mix (hash1 (i), hash1 (i + 1.0), f);
}

void woodFloor (vec2 p, out vec3 colour, out float roughness)
{
    float row = floor (p.y / 0.115);
    float along = (p.x + hash1 (row * 1.31) * 3.7) / 1.3;
    float tone = hash1 (floor (along) * 7.13 + row * 57.0);
    float grain = fbm (vec2 (p.x * 3.5 + tone * 31.0, p.y * 46.0));
    float figure = vnoise (vec2 (p.x * 0.9 + tone * 11.0, p.y * 7.0));
    colour = FLOOR_COLOUR * mix (0.62, 1.22, tone) * mix (0.78, 1.14, grain) * mix (0.92, 1.06, figure);
    float edge = (0.5 - abs (fract (p.y / 0.115) - 0.5)) * 0.115;
    float end = (0.5 - abs (fract (along) - 0.5)) * 1.3;
    float gap = sstep (0.0, 0.0016, edge) * sstep (0.0, 0.002, end);
    colour *= mix (0.2, 1.0, gap);
    roughness = mix (0.46, 0.30, grain) + (1.0 - gap) * 0.4;
}

vec3 rugColour (vec2 p)
{
    vec2 q = abs (p - uRug.xy);
    float border = min (uRug.z - q.x, uRug.w - q.y);
    float stripe = sstep (0.10, 0.105, border) - sstep (0.135, 0.14, border);
    float stripe2 = sstep (0.17, 0.173, border) - sstep (0.182, 0.185, border);
    vec2 d = (p - uRug.xy) / 0.21;
    float diamond = abs (fract (d.x + d.y) - 0.5) + abs (fract (d.x - d.y) - 0.5);
    float field = (border >= 0.2 ? 1.0 : 0.0) * sstep (0.30, 0.34, diamond) * 0.5;
    vec3 colour = mix (RUG_COLOUR, vec3 (0.22, 0.15, 0.07), max (stripe, stripe2));
    return mix (colour, vec3 (0.045, 0.02, 0.03), field);
}

bool onRug (vec2 p) { return abs (p.x - uRug.x) < uRug.z && abs (p.y - uRug.y) < uRug.w; }

vec3 environment (vec3 P, vec3 dir, float rough, float keyShadow)
{
    vec3 d = dir + vec3 (1e-5);
    vec3 tLow = (uRoomLow - P) / d;
    vec3 tHigh = (uRoomHigh - P) / d;
    vec3 tExit = max (tLow, tHigh);
    float t = min (tExit.x, min (tExit.y, tExit.z));
    vec3 H = P + d * t;
    vec3 colour;
    if (tExit.y <= tExit.x && tExit.y <= tExit.z)
    {
        if (d.y > 0.0)
            colour = vec3 (0.09, 0.09, 0.10);
        else
            colour = mix (0.6 * (onRug (H.xz) ? RUG_COLOUR : FLOOR_COLOUR), vec3 (0.05), 0.35);
    }
    else
    {
        float height = clamp ((H.y - uRoomLow.y) / (uRoomHigh.y - uRoomLow.y), 0.0, 1.0);
        colour = WALL_COLOUR * mix (0.75, 0.40, height);
    }
    if (d.y > 0.0)
    {
        for (int i = 0; i < 3; ++i)
        {
            float tl = (uLightPos[i].y - P.y) / d.y;
            if (tl > 0.0)
            {
                vec2 hit = P.xz + d.xz * tl;
                vec2 q = abs (hit - uLightPos[i].xz) - uLightSize[i];
                float soft = 0.012 + rough * rough * tl * 1.4;
                float cover = sstep (soft, -soft, q.x) * sstep (soft, -soft, q.y) * min (1.0, uLightSize[i].x / soft)
                              * min (1.0, uLightSize[i].y / soft);
                float weight = i == 0 ? mix (0.25, 1.0, keyShadow) : 1.0;
                colour += uLightColour[i] * cover * weight;
            }
        }
    }
    return colour;
}

vec3 envBrdf (vec3 F0, float rough, float NoV)
{
    const vec4 c0 = vec4 (-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4 (1.0, 0.0425, 1.04, -0.04);
    vec4 r = rough * c0 + c1;
    float a = min (r.x * r.x, exp2 (-9.28 * NoV)) * r.x + r.y;
    vec2 AB = vec2 (-1.04, 1.04) * a + r.zw;
    return F0 * AB.x + AB.y;
}

float shadowLookup (sampler2DShadow map, vec4 coord, float radius, float bias)
{
    vec3 p = coord.xyz / coord.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0)
        return 1.0;
    int taps = int (uTaps);
    float sum = 0.0;
    for (int i = 0; i < taps && i < 12; ++i)
        sum += texture (map, vec3 (p.xy + POISSON[i] * radius, p.z - bias));
    return taps > 0 ? sum / float (min (taps, 12)) : 1.0;
}

void main()
{
    if (uCustom == 9)
    {
        fragColour = vec4 (uEmissive, 1.0);
        return;
    }
    float receive = (uMetallic > 0.5 && uCustom == 0) ? 0.0 : 1.0;
    vec3 P = vWorld;
    vec3 V = normalize (uCameraPosition - P);
    vec3 N = normalize (vNormal);
    if (!gl_FrontFacing)
        N = -N;
    vec3 base = uBaseColour;
    float rough = uRoughness, metallic = uMetallic, clearcoat = uClearcoat, opacity = uOpacity, anisotropy = 0.0;
    vec3 direction = vec3 (0.0);

    vec3 axis = normalize (vAxis);
    vec3 radial = vRadial - N * dot (vRadial, N);
    vec3 Tr = length (radial) > 1e-6 ? normalize (radial) : normalize (cross (N, vec3 (0.3, 0.9, 0.1)));
    vec3 Tt = normalize (cross (N, Tr));
    float ang = atan (vLocal.z, vLocal.x);
    vec3 L = vLocal;
    vec4 k = uParameter;

    if (uCustom == 1)
    {
        float a = ang * max (k.x, 0.05);
        float grain = fbm (vec2 (7.0 * a, 150.0 * L.y));
        float figure = vnoise (vec2 (1.6 * a + 3.0, 11.0 * L.y));
        float pores = vnoise (vec2 (40.0 * a, 900.0 * L.y));
        base *= mix (1.0 - 0.55 * k.y, 1.18, grain) * mix (0.88, 1.08, figure) * mix (0.93, 1.0, pores);
    }
    else if (uCustom == 2)
    {
        float r = length (L.xz);
        float rn = r / max (k.z, 0.01);
        float onBow = sstep (0.85 * k.w, 1.08 * k.w, rn);
        float spread = fwidth (r);
        float fine = (noise1 (2400.0 * r) - 0.5) * clamp (1.0 - 1700.0 * spread, 0.0, 1.0);
        float mid = (noise1 (620.0 * r) - 0.5) * clamp (1.0 - 440.0 * spread, 0.0, 1.0);
        float band = (noise1 (210.0 * r) - 0.5) * clamp (1.0 - 150.0 * spread, 0.0, 1.0);
        float broad = noise1 (60.0 * r) - 0.5;
        N = normalize (N + Tr * k.y * (0.07 * fine + 0.08 * mid + 0.10 * band) * mix (0.4, 1.0, onBow));
        vec2 hp = 85.0 * L.xz;
        float h0 = vnoise (hp);
        vec2 g = vec2 (vnoise (hp + vec2 (0.4, 0.0)) - h0, vnoise (hp + vec2 (0.0, 0.4)) - h0);
        vec2 rl = r > 1e-5 ? L.xz / r : vec2 (1.0, 0.0);
        N = normalize (N - (Tr * dot (g, rl) + Tt * dot (g, vec2 (-rl.y, rl.x))) * 0.28 * k.x * mix (0.3, 1.0, onBow));
        float patina = sstep (0.45, 0.8, fbm (6.0 * L.xz + 3.0));
        base *= 1.0 + (0.55 * band + 0.25 * mid + 0.22 * broad) * mix (0.5, 1.0, k.y);
        base = mix (base, base * vec3 (0.72, 0.68, 0.55), patina * (0.2 + 0.3 * k.x));
        base *= mix (1.0, 1.15, sstep (0.94, 1.0, rn));
        rough = clamp (rough + 0.03 + 0.08 * k.x * h0 + 0.12 * abs (band) * k.y, 0.2, 0.7);
        anisotropy = 0.22 + 0.30 * k.y;
        direction = Tr;
    }
    else if (uCustom == 3)
    {
        float r = length (L.xz);
        float rn = r / max (k.y, 0.01);
        if (k.w > 0.5)
        {
            float hole = length (L.xz - vec2 (0.46, -0.40) * k.y);
            if (hole < k.z)
                discard;
            if (hole < k.z + 0.014)
            {
                base = vec3 (0.012);
                rough = 0.25;
                opacity = 1.0;
            }
        }
        if (k.x < 0.5)
            base *= (0.93 + 0.09 * vnoise (1100.0 * L.xz)) * (1.0 - 0.16 * sstep (0.55, 0.0, rn) * (0.4 + 0.6 * fbm (45.0 * L.xz)));
        else if (k.x < 1.5)
            base *= 0.9 + 0.1 * sstep (0.5, 0.0, rn);
        else if (k.x < 2.5)
            base *= 0.7 + 1.1 * fbm (22.0 * L.xz);
        else
            base *= mix (0.72, 1.12, fbm (9.0 * L.xz)) * (0.95 + 0.07 * vnoise (600.0 * L.xz));
    }
    else if (uCustom == 4)
    {
        woodFloor (P.xz, base, rough);
    }
    else if (uCustom == 5)
    {
        base = rugColour (P.xz) * (0.78 + 0.4 * hash2 (floor (700.0 * P.xz)) * (0.6 + 0.4 * vnoise (60.0 * P.xz)));
    }
    else if (uCustom == 6)
    {
        vec2 q = abs (N.x) > 0.5 ? P.zy : P.xy;
        base *= 0.86 + 0.24 * fbm (3.0 * q) + 0.06 * vnoise (180.0 * q);
    }
    else if (uCustom == 7)
    {
        vec2 q = abs (N.y) > 0.7 ? P.xz : (abs (N.x) > 0.7 ? P.zy : P.xy);
        float f = max (k.x, 50.0);
        float weave = sin (f * q.x) * sin (f * q.y);
        float detail = clamp (1.0 - 0.5 * f * fwidth (q.x), 0.0, 1.0);
        base *= (1.0 + 0.22 * weave * detail * k.y) * (0.9 + 0.2 * vnoise (14.0 * q));
    }
    else if (uCustom == 8)
    {
        float line = k.y > 0.5 ? L.x : L.y;
        vec3 across = k.y > 0.5 ? normalize (vAxisX) : axis;
        float streak = (noise1 (1500.0 * line) - 0.5) * clamp (1.0 - 1100.0 * fwidth (line), 0.0, 1.0);
        float streak2 = noise1 (260.0 * line) - 0.5;
        across = normalize (across - N * dot (across, N) + 1e-6);
        N = normalize (N + across * (0.10 * streak + 0.04 * streak2));
        base *= 1.0 + 0.12 * streak2;
        anisotropy = 0.12;
        direction = across;
    }
    else if (uCustom == 10)
    {
        float q = fract (P.x / 0.062);
        float id = floor (P.x / 0.062);
        bool face = abs (N.z) > 0.5;
        if (q > 0.66 && face)
        {
            base = vec3 (0.006);
            rough = 0.95;
        }
        else
        {
            float tone = hash1 (3.7 * id);
            float grain = fbm (vec2 (60.0 * P.x + 40.0 * tone, 5.0 * P.y));
            base *= mix (0.7, 1.2, tone) * mix (0.8, 1.12, grain);
            if (face)
            {
                float bend = (q / 0.66 - 0.5) * 2.0;
                N = normalize (N + vec3 (0.55 * bend * bend * bend, 0.0, 0.0));
            }
        }
    }
    else if (uCustom == 11)
    {
        vec2 cell = vec2 (ang * max (k.x, 0.05), L.y);
        float flake = hash2 (floor (1400.0 * cell));
        float near = clamp (1.0 - 900.0 * fwidth (cell.y), 0.0, 1.0);
        float glint = (flake >= 0.78 ? 1.0 : 0.0) * near;
        base *= mix (0.82, 1.0, hash2 (floor (520.0 * cell))) * (1.0 + 1.6 * glint);
        N = normalize (N + (Tr * (hash2 (floor (1400.0 * cell) + 7.0) - 0.5) + Tt * (flake - 0.5)) * 0.22 * near);
        metallic = mix (metallic, 1.0, 0.5 + 0.5 * glint);
        rough = mix (rough, 0.18, glint);
    }
    else if (uCustom == 12)
    {
        vec2 q = vec2 (ang * max (k.x, 0.05), L.y);
        float swirl = fbm (q * vec2 (26.0, 34.0) + 3.0 * fbm (q * vec2 (9.0, 12.0)));
        float streak = fbm (vec2 (60.0 * q.x, 7.0 * q.y));
        base *= mix (0.62, 1.16, swirl) * mix (0.9, 1.06, streak);
        base = mix (base, base * vec3 (0.96, 1.0, 1.05), sstep (0.5, 0.8, swirl));
    }
    else if (uCustom == 13)
    {
        vec2 q = 85.0 * vec2 (ang * max (k.x, 0.05), L.y);
        vec2 id = floor (q);
        vec2 inCell = fract (q) - 0.5 - 0.3 * (vec2 (hash2 (id), hash2 (id + 3.0)) - 0.5);
        float dent = sstep (0.5, 0.1, length (inCell));
        N = normalize (N + (Tr * inCell.x + Tt * inCell.y) * 0.5 * dent);
        base *= 0.92 + 0.12 * dent;
    }

    rough = clamp (rough, 0.04, 1.0);
    float NoV = max (dot (N, V), 0.001);
    float shadow = shadowLookup (uShadow, vShadow, uShadowRadius, 0.0009);
    float sky = shadowLookup (uTopShadow, vTop, uTopRadius, 0.004);
    float ao = mix (0.22, 1.0, sky);

    vec3 irradiance = vec3 (0.0);
    for (int i = 0; i < 3; ++i)
    {
        vec3 Lv = uLightPos[i] - P;
        float d2 = max (dot (Lv, Lv), 0.05);
        vec3 l = Lv / sqrt (d2);
        float area = 4.0 * uLightSize[i].x * uLightSize[i].y;
        float wrap = max ((dot (N, l) + 0.15) / 1.15, 0.0);
        vec3 E = uLightColour[i] * area * max (l.y, 0.0) * wrap / d2;
        irradiance += i == 0 ? E * shadow : E * mix (1.0, ao, 0.85);
    }
    vec3 ambient = mix (0.30 * FLOOR_COLOUR, vec3 (0.055, 0.058, 0.066), 0.5 * N.y + 0.5) * ao;
    vec3 diffuse = base * (1.0 - metallic);
    vec3 F0 = mix (vec3 (0.04), base, metallic);
    vec3 colour = diffuse * (irradiance / PI + ambient);

    vec3 reflection;
    if (anisotropy > 0.0)
    {
        reflection = vec3 (0.0);
        float weights = 0.0;
        for (int t = -3; t <= 3; ++t)
        {
            float w = exp (-0.32 * float (t * t));
            reflection += w * environment (P, reflect (-V, normalize (N + direction * 0.5 * float (t) * anisotropy)), rough, shadow);
            weights += w;
        }
        reflection /= weights;
    }
    else
    {
        reflection = environment (P, reflect (-V, N), rough, mix (1.0, shadow, receive));
    }
    float specOcclusion = mix (1.0, mix (1.0, ao, 0.5 + 0.5 * rough), receive);
    vec3 specular = reflection * envBrdf (F0, rough, NoV) * specOcclusion;
    colour += specular;

    if (clearcoat > 0.0)
    {
        float Fc = (0.04 + 0.96 * pow (1.0 - NoV, 5.0)) * clearcoat;
        vec3 smoothNormal = normalize (vNormal);
        if (!gl_FrontFacing)
            smoothNormal = -smoothNormal;
        vec3 coat = environment (P, reflect (-V, smoothNormal), 0.05, shadow);
        colour = colour * (1.0 - Fc) + coat * Fc * specOcclusion;
        specular += coat * Fc;
    }

    colour += uAccent * uHighlight * (0.05 + 0.6 * (1.0 - NoV) * (1.0 - NoV));
    float alpha = opacity;
    if (opacity < 0.999)
        alpha = clamp (opacity + (1.0 - opacity) * pow (1.0 - NoV, 3.0) + dot (specular, vec3 (0.3)), 0.0, 1.0);
    colour = clamp (colour, 0.0, 24.0);
    fragColour = vec4 (colour * alpha, alpha);
}
)";
} // namespace

// Both texts go into one const object on the first call; later calls cost a pointer copy, and
// scenes filled here share the same source. The vertex text comes first in the braces and the
// fragment text second. Both are plain strings, so C++ wouldn't notice a swap, but the GLSL would
// fail to build.
std::shared_ptr<const plugins::ui3d::ShaderSource> kitShader()
{
    // A function-local static is made once, thread-safely, and shared for the life of the process.
    static const auto source =
        std::make_shared<const plugins::ui3d::ShaderSource> (plugins::ui3d::ShaderSource { vertexText, fragmentText });
    return source;
}

// Index i in the kit scene becomes index i in the shared scene, so a node has the same number in
// both. The kit must hold three lights to match the shader's arrays, with the shadow-casting one
// first, since lights[0] sets the shadow direction. An empty node list is fine: the light settings
// and uniforms are still filled in. quality changes one thing here, the number of shadow samples.
void fillSharedScene (const Scene& kit, plugins::ui3d::Scene& shared, plugins::ui3d::Quality quality)
{
    // A fresh Scene drops whatever an earlier fill left behind, so fields not set below hold their
    // defaults. Anything the caller sets on the shared scene beforehand is lost; adjustments
    // belong after this call.
    shared = plugins::ui3d::Scene {};
    shared.nodes.resize (kit.nodes.size());
    for (std::size_t i = 0; i < kit.nodes.size(); ++i)
    {
        const auto& from = kit.nodes[i];
        auto& to = shared.nodes[i];
        to.mesh = from.mesh;
        // The two scenes have separate material types, so fields are copied one by one, and a new
        // kit field reaches the renderer only once it is added here.
        to.material.baseColour = from.material.baseColour;
        // Above 0.5 with pattern 0, the shader also frees the reflection from its shadow and
        // occlusion terms, so plain metal stays bright in shade; metal with a pattern keeps them.
        to.material.metallic = from.material.metallic;
        to.material.roughness = from.material.roughness;
        // The fragment shader reads emission for pattern 9 alone; with another pattern this value
        // doesn't brighten the surface.
        to.material.emissive = from.material.emissive;
        // Below 0.999 the shader raises alpha at grazing angles and under highlights: an opacity
        // of 0.2 climbs close to 1 at the silhouette.
        to.material.opacity = from.material.opacity;
        // The coat's share grows with the viewing angle: a clearcoat of 0.5 reflects about 0.02
        // face on and nearly 0.5 at the edge.
        to.material.clearcoat = from.material.clearcoat;
        // This number picks the branch in the fragment shader, and 0 means no pattern. The floor
        // (4) and the rug (5) compute their own base colour, so baseColour has no effect on them.
        to.material.custom = from.material.custom;
        // The four values correspond to uParameter x to w, and their meaning depends on the
        // pattern. For pattern 3, y is the head's radius, and w above 0.5 opens a hole of radius
        // z: a y of 0.28 centres it at local x 0.129, z -0.112.
        for (std::size_t p = 0; p < 4; ++p)
            to.material.parameter[p] = from.material.parameter[p];
        to.material.castsShadow = from.castsShadow;
        // The fragment shader turns the normal round on back faces, so the inside of an open shell
        // is lit from the viewer's side when both sides are drawn.
        to.material.doubleSided = true;
        // A ported head discards its hole, so it stays out of the depth pre-pass.
        to.material.cutout = from.material.custom == 3 && from.material.parameter[3] > 0.5f;
        // Patterns 4 to 7 and 10 read the world position, so moving such a node slides it through
        // its pattern; the patterns built on local position travel with the node.
        to.world = from.transform;
    }
    shared.shader = kitShader();

    // The shadow frame follows the kit across the floor but keeps its centre at a height of 0.45,
    // whatever boundsCentre.y holds.
    shared.shadowCentre = { kit.boundsCentre.x, 0.45f, kit.boundsCentre.z };
    // The margin extends the frame past the bounds: a kit radius of 1.2 gives 1.75. shadowLookup
    // counts points outside the map as fully lit, so too small a radius would cut shadows off at
    // its edge.
    shared.shadowRadius = kit.boundsRadius + 0.55f;
    // This points from the shadow centre toward light 0, so the centre has to be set first. Light
    // 0 is also the one whose direct light the shader multiplies by uShadow; reordering the lights
    // would break that match.
    shared.keyDirection = plugins::ui3d::normalise (kit.lights[0].position - shared.shadowCentre);
    shared.exposure = 0.82f;
    shared.background = {};
    // The fragment shader does its own ambient darkening, scaling ambient light between 0.22 and 1
    // by the uTopShadow lookup; further occlusion would darken the same places twice.
    shared.occlusionStrength = 0.0f;
    shared.bloomStrength = 0.22f;
    // uTopRadius below is an offset in the map's 0 to 1 coordinates, so its reach in the scene
    // grows with the extent covered here. Change the two together to keep the same softness.
    shared.topExtent = 2.3f;
    shared.topHeight = 3.0f;

    // Three lights make 9 position values, 6 sizes and 9 colour values. One pass fills the three
    // lists, so entry i describes the same lamp in each.
    std::vector<float> positions, sizes, colours;
    for (const auto& light : kit.lights)
    {
        positions.insert (positions.end(), { light.position.x, light.position.y, light.position.z });
        // These are half extents along x and z. The shader takes the area as 4 * x * y, so 0.5 by
        // 0.3 counts as 0.6.
        sizes.insert (sizes.end(), { light.halfSize[0], light.halfSize[1] });
        // Direct light multiplies this colour by the lamp's area but the reflection doesn't, so
        // enlarging a lamp sheds more light without brightening its mirror image on a smooth
        // surface.
        colours.insert (colours.end(), { light.colour.x, light.colour.y, light.colour.z });
    }
    // Each entry gives a GLSL name, the floats per element and the values, so nine floats at 3
    // make three vec3s. uRug holds the centre x and z, then the half extents. The room corners
    // must differ in height, since wall shading divides by that difference. uTaps travels as a
    // float and is cut to an int in the shader; 12 is the ceiling because POISSON has 12 offsets,
    // and 5 uses the first five.
    shared.uniforms = {
        { "uLightPos", 3, positions },
        { "uLightSize", 2, sizes },
        { "uLightColour", 3, colours },
        { "uRoomLow", 3, { kit.roomLow.x, kit.roomLow.y, kit.roomLow.z } },
        { "uRoomHigh", 3, { kit.roomHigh.x, kit.roomHigh.y, kit.roomHigh.z } },
        { "uRug", 4, { kit.rug[0], kit.rug[1], kit.rug[2], kit.rug[3] } },
        { "uAccent", 3, { 1.0f, 0.42f, 0.08f } },
        { "uShadowRadius", 1, { 0.0035f } },
        { "uTopRadius", 1, { 0.0239130f } },
        { "uTaps", 1, { quality == plugins::ui3d::Quality::low ? 5.0f : 12.0f } },
    };
}
} // namespace nq::drums::ui3d
