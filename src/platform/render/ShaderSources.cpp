/*
 * Holds the GLSL ES 3.00 sources that draw meshes, sky, water, text, particles and UI, and stretch
 * the scene over the window. A varying the fragment source reads must be written by its vertex
 * source under the same name and type, so rename them in pairs. The lit, water, text and particle
 * fragments share one fog and light block, joined in as a string literal. Its fog follows the
 * square of density times distance: density 0.01 at distance 100 gives f = 1, a 63% mix toward the
 * fog colour.
 */
#include "platform/render/ShaderSources.h"

namespace ew::shaders {

// The fog and lighting terms every lit program shares.
#define EW_FOG_AND_LIGHT                                                   \
    "uniform vec3 u_camPos;\n"                                             \
    "uniform vec3 u_lightDir;\n"                                           \
    "uniform vec3 u_lightColor;\n"                                         \
    "uniform vec3 u_ambSky;\n"                                             \
    "uniform vec3 u_ambGround;\n"                                          \
    "uniform vec3 u_fogColor;\n"                                           \
    "uniform float u_fogDensity;\n"                                        \
    "vec3 applyFog(vec3 c, float dist) {\n"                                \
    "    float f = u_fogDensity * dist;\n"                                 \
    "    return mix(c, u_fogColor, clamp(1.0 - exp(-f * f), 0.0, 1.0));\n" \
    "}\n"

// The four a_m attributes are the columns of the model matrix, so m[3] is the object's position
// and gives each plant its phase. Sway is added in world axes but scaled by the unscaled mesh
// height: u_wind 0.05 at a_pos.y 2 moves a vertex by up to 0.1. It comes before v_shadowPos, so
// the shadow lookup uses the swayed position. v_fade is compared with 16 thresholds when EW_DITHER
// is on: 0 drops no pixels, 0.5 drops 8 of 16, and 1 drops them all.
const char* const kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec4 a_color;
layout(location = 4) in vec4 a_m0;
layout(location = 5) in vec4 a_m1;
layout(location = 6) in vec4 a_m2;
layout(location = 7) in vec4 a_m3;
layout(location = 8) in vec4 a_tint;
layout(location = 11) in float a_fade;
uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
uniform float u_time;
uniform float u_wind;
out vec3 v_world;
out vec4 v_color;
flat out float v_fade;
#ifdef EW_SHADOWS
out vec4 v_shadowPos;
#endif
void main() {
    mat4 m = mat4(a_m0, a_m1, a_m2, a_m3);
    vec4 wp = m * vec4(a_pos, 1.0);
    // Foliage sways with the wind, more at the top, each plant in its own phase.
    if (u_wind > 0.0) {
        float sway = u_wind * max(a_pos.y, 0.0);
        wp.x += sway * sin(u_time * 1.7 + m[3].x * 0.37);
        wp.z += sway * cos(u_time * 1.3 + m[3].z * 0.41);
    }
    v_world = wp.xyz;
    v_color = a_color * a_tint;
    v_fade = a_fade;
#ifdef EW_SHADOWS
    v_shadowPos = u_lightViewProj * wp;
#endif
    gl_Position = u_viewProj * wp;
}
)";

// Blends up to four bone matrices, then applies the object's matrix to the skinned position. Bone
// indices are clamped to 63 to stay inside u_bones, so the array size and the clamp must change
// together. Weights of 0.5 and 0.3 sum to 0.8, and the blend is scaled by 1.25 to make up for it.
// The outputs match kLitVertex, which lets the same fragment source serve both; no normal is
// needed, as that is taken from screen derivatives.
const char* const kSkinnedVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec4 a_color;
layout(location = 4) in vec4 a_m0;
layout(location = 5) in vec4 a_m1;
layout(location = 6) in vec4 a_m2;
layout(location = 7) in vec4 a_m3;
layout(location = 8) in vec4 a_tint;
layout(location = 9) in uvec4 a_bones;
layout(location = 10) in vec4 a_weights;
layout(location = 11) in float a_fade;
uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
uniform mat4 u_bones[64];
out vec3 v_world;
out vec4 v_color;
flat out float v_fade;
#ifdef EW_SHADOWS
out vec4 v_shadowPos;
#endif
void main() {
    uvec4 b = min(a_bones, uvec4(63u));
    mat4 skin = u_bones[b.x] * a_weights.x + u_bones[b.y] * a_weights.y +
                u_bones[b.z] * a_weights.z + u_bones[b.w] * a_weights.w;
    // Weights that do not add up to one would shrink or grow the mesh; none at all keeps it still.
    float total = a_weights.x + a_weights.y + a_weights.z + a_weights.w;
    skin = total > 1e-4 ? skin * (1.0 / total) : mat4(1.0);
    mat4 m = mat4(a_m0, a_m1, a_m2, a_m3);
    vec4 wp = m * (skin * vec4(a_pos, 1.0));
    v_world = wp.xyz;
    v_color = a_color * a_tint;
    v_fade = a_fade;
#ifdef EW_SHADOWS
    v_shadowPos = u_lightViewProj * wp;
#endif
    gl_Position = u_viewProj * wp;
}
)";

// With EW_SHADOWS defined, lit from the shadow map (4 taps of hardware PCF, or one with
// EW_SHADOW_ONE_TAP also defined: a single filtered tap, harder edges); without, every
// pixel is in the light: the variant for quality levels without shadows and for whatever lies
// outside the shadow map's reach, where the shadowed one would find full light anyway.
// With EW_DITHER it leaves out a share of the pixels of what is drawn faded (see OccluderFade);
// only those are drawn with it, as a shader that may discard loses the early depth test.
const char* const kLitFragment =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp sampler2DShadow;\n" EW_FOG_AND_LIGHT R"(
#ifdef EW_SHADOWS
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowStrength;
uniform float u_shadowTexel;
in vec4 v_shadowPos;
float shadowAt(vec3 p) {
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#ifdef EW_SHADOW_ONE_TAP
    return texture(u_shadowMap, vec3(p.xy, p.z - 0.0005));
#else
    float s = 0.0;
    for (int i = -1; i <= 1; i += 2)
        for (int j = -1; j <= 1; j += 2)
            s += texture(u_shadowMap, vec3(p.xy + vec2(float(i), float(j)) * 0.75 * u_shadowTexel, p.z - 0.0005));
    return s * 0.25;
#endif
}
#endif
in vec3 v_world;
in vec4 v_color;
out vec4 o_color;
#ifdef EW_DITHER
// An ordered 4x4 pattern: a faded thing leaves out the pixels whose threshold lies below
// its fade, evenly spread, so what it hides shows through without sorting or blending.
flat in float v_fade;
const float kDither[16] = float[16](0.03125, 0.53125, 0.15625, 0.65625, 0.78125, 0.28125,
                                    0.90625, 0.40625, 0.21875, 0.71875, 0.09375, 0.59375,
                                    0.96875, 0.46875, 0.84375, 0.34375);
#endif
void main() {
#ifdef EW_DITHER
    ivec2 q = ivec2(gl_FragCoord.xy) & 3;
    if (kDither[q.y * 4 + q.x] < v_fade) discard;
#endif
    // Flat shading: the face's own normal, turned toward the viewer.
    vec3 toCam = u_camPos - v_world;
    vec3 n = normalize(cross(dFdx(v_world), dFdy(v_world)));
    if (dot(n, toCam) < 0.0) n = -n;
    float ndl = max(dot(n, -u_lightDir), 0.0);
    float lit = 1.0;
#ifdef EW_SHADOWS
    if (ndl > 0.0) {
        vec3 p = v_shadowPos.xyz / v_shadowPos.w * 0.5 + 0.5;
        lit = mix(1.0, shadowAt(p), u_shadowStrength);
    }
#endif
    vec3 ambient = mix(u_ambGround, u_ambSky, n.y * 0.5 + 0.5);
    vec3 c = v_color.rgb * (ambient + u_lightColor * ndl * lit);
    o_color = vec4(applyFog(c, length(toCam)), v_color.a);
}
)";

// Depth is written by the fixed pipeline, so main stays empty. It ignores v_fade, which means a
// faded thing still leaves its whole shape in the depth buffer.
const char* const kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Needs no vertex attributes: gl_VertexID 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3).
// With z equal to w the depth is exactly 1, hence the less-or-equal test. v_dir skips the division
// by far.w, which would break the linear interpolation.
const char* const kSkyVertex = R"(#version 300 es
uniform mat4 u_invViewProj;
uniform vec3 u_camPos;
out vec3 v_dir;
void main() {
    // One triangle that covers the screen, on the far plane: drawn after the solid things
    // with a less-or-equal depth test, it shades only the pixels they left empty.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    // The way to the far plane from the eye, not yet of unit length: it varies linearly over
    // the screen, so the corners' values interpolate to every pixel's.
    vec4 far = u_invViewProj * vec4(p, 1.0, 1.0);
    v_dir = far.xyz - u_camPos * far.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// u_lightDir points the way the light travels, so the sun is seen along its negative. abs(up)
// keeps the base of pow from going negative below the horizon. The disc's exponent is 512 + 64 +
// 16 + 8: at sun = 0.99 the disc is down to about 0.002 while the glow is still about 0.89.
const char* const kSkyFragment = R"(#version 300 es
precision highp float;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_below;
uniform float u_glow;
in vec3 v_dir;
out vec4 o_color;
void main() {
    vec3 dir = normalize(v_dir);
    float up = dir.y;
    // Above the horizon towards the top colour, below it towards the ground's: one power.
    bool above = up >= 0.0;
    vec3 c = mix(u_horizon, above ? u_top : u_below, pow(abs(up), above ? 0.55 : 0.4));
    // The sun's disc (sun^600) and its glow (sun^12) by repeated squaring.
    float sun = max(dot(dir, -u_lightDir), 0.0);
    float s2 = sun * sun, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;
    float s64 = s32 * s32, s128 = s64 * s64, s256 = s128 * s128, s512 = s256 * s256;
    float disc = s512 * s64 * s16 * s8;
    float glow = s8 * s4;
    c += u_lightColor * (disc * 2.0 + glow * 0.35 * u_glow);
    o_color = vec4(c, 1.0);
}
)";

// Sums two sine waves of different direction and speed, so the surface moves at most u_waveHeight
// up or down. The phases use world x and z, so neighbouring pieces of water agree where they meet.
// dx and dz are the exact derivatives of that height; the factors 1.3, 0.8 and 0.3 appear in both
// places and must change together, or the lighting no longer fits the waves. The minimum wave
// length of 0.01 prevents a division by zero.
const char* const kWaterVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 4) in vec4 a_m0;
layout(location = 5) in vec4 a_m1;
layout(location = 6) in vec4 a_m2;
layout(location = 7) in vec4 a_m3;
uniform mat4 u_viewProj;
uniform float u_time;
uniform float u_waveHeight;
uniform float u_waveLength;
uniform float u_waveSpeed;
out vec3 v_world;
out vec3 v_normal;
void main() {
    mat4 m = mat4(a_m0, a_m1, a_m2, a_m3);
    vec4 wp = m * vec4(a_pos, 1.0);
    float k = 6.2831853 / max(u_waveLength, 0.01);
    float t = u_time * u_waveSpeed;
    float a = wp.x * k + t, b = (wp.z * 0.8 + wp.x * 0.3) * k * 1.3 + t * 1.21;
    wp.y += u_waveHeight * 0.5 * (sin(a) + sin(b));
    float dx = u_waveHeight * 0.5 * (cos(a) * k + cos(b) * k * 1.3 * 0.3);
    float dz = u_waveHeight * 0.5 * (cos(b) * k * 1.3 * 0.8);
    v_normal = normalize(vec3(-dx, 1.0, -dz));
    v_world = wp.xyz;
    gl_Position = u_viewProj * wp;
}
)";

// Looking straight down, fresnel is 0 and the water keeps its own colour and alpha. At a grazing
// angle it is 1: 70% of the colour is sky, and an alpha of 0.5 rises to 0.8. The sun's highlight
// is added after the sky mix so that the mix does not dim it, and fog comes last to cover both.
const char* const kWaterFragment =
    "#version 300 es\n"
    "precision highp float;\n" EW_FOG_AND_LIGHT R"(
uniform vec4 u_color;
uniform vec3 u_skyColor;
in vec3 v_world;
in vec3 v_normal;
out vec4 o_color;
void main() {
    vec3 n = normalize(v_normal);
    vec3 toCam = u_camPos - v_world;
    vec3 v = normalize(toCam);
    // More sky mirrored at grazing angles, the water's own colour looking down.
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 4.0);
    vec3 ambient = mix(u_ambGround, u_ambSky, 0.8);
    vec3 c = u_color.rgb * (ambient + u_lightColor * max(dot(n, -u_lightDir), 0.0) * 0.6);
    c = mix(c, u_skyColor, fresnel * 0.7);
    vec3 h = normalize(v - u_lightDir);
    c += u_lightColor * pow(max(dot(n, h), 0.0), 90.0) * 0.8;
    float alpha = mix(u_color.a, 1.0, fresnel * 0.6);
    o_color = vec4(applyFog(c, length(toCam)), alpha);
}
)";

// Positions arrive in world space already, so there is no model matrix and one draw can hold many
// texts.
const char* const kTextVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_world = a_pos;
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

// The atlas's red channel is the glyph's coverage. Nearly clear pixels are discarded, so they
// write neither colour nor depth.
const char* const kTextFragment =
    "#version 300 es\n"
    "precision highp float;\n" EW_FOG_AND_LIGHT R"(
uniform sampler2D u_atlas;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
out vec4 o_color;
void main() {
    float a = texture(u_atlas, v_uv).r * v_color.a;
    if (a < 0.02) discard;
    o_color = vec4(applyFog(v_color.rgb, length(u_camPos - v_world)), a);
}
)";

// Draws a soft round dot without a texture, from the same varyings kTextVertex writes. v_uv runs
// from 0 to 1 across the quad: the dot is full out to radius 0.55, half as strong at 0.775 and
// gone at 1, so the quad's corners are discarded.
const char* const kParticleFragment =
    "#version 300 es\n"
    "precision highp float;\n" EW_FOG_AND_LIGHT R"(
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
out vec4 o_color;
void main() {
    float r = length(v_uv * 2.0 - 1.0);
    float a = v_color.a * (1.0 - smoothstep(0.55, 1.0, r));
    if (a < 0.01) discard;
    o_color = vec4(applyFog(v_color.rgb, length(u_camPos - v_world)), a);
}
)";

// Maps window pixels to clip space and flips y, since pixels count down from the top: on a
// 1280×720 screen, (320, 180) becomes (-0.5, 0.5). Both parts of u_screen must be above zero.
const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// The vertex colour tints the texel channel by channel, alpha included; a white vertex colour
// shows the texture unchanged.
const char* const kUiFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    o_color = texture(u_texture, v_uv) * v_color;
}
)";

// UI triangles over opaque white texels: the texture would multiply by one.
const char* const kUiPlainFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    o_color = v_color;
}
)";

// The scene drawn smaller, stretched over the window: one triangle that covers it.
const char* const kUpscaleVertex = R"(#version 300 es
out vec2 v_uv;
void main() {
    const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0),
                                    vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(1.0, 1.0));
    vec2 p = corners[gl_VertexID];
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Copies the scene as it is, with no fog or light, since those were applied when it was drawn.
const char* const kUpscaleFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_scene;
in vec2 v_uv;
out vec4 o_color;
void main() {
    o_color = texture(u_scene, v_uv);
}
)";

#undef EW_FOG_AND_LIGHT

}  // namespace ew::shaders
