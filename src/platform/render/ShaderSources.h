#pragma once

namespace ew::shaders {

// GL ES 3.0 sources of the renderer's programs. Vertex attributes: 0 position,
// 1 normal, 2 colour, 3 uv; per instance 4–7 the model matrix columns, 8 the tint;
// skinned meshes also 9 the bone indices (4 × u8, integer) and 10 their weights.

/// Lit, fogged, flat-shaded meshes (terrain, props, trees, foliage); shadowed when built
/// with `#define EW_SHADOWS` (see Shader::build), which the skinned vertex shader knows too.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
/// Depth only, for the shadow map (uses kLitVertex, or kSkinnedVertex).
extern const char* const kDepthFragment;
/// Skinned meshes: up to 4 of `u_bones[64]` blended per vertex (matrices in the
/// renderer's local space), then the same look as kLitVertex (uses kLitFragment).
extern const char* const kSkinnedVertex;
/// The sky gradient on the far plane, where nothing else was drawn.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
/// Translucent animated water.
extern const char* const kWaterVertex;
extern const char* const kWaterFragment;
/// Billboarded 3D text from a glyph atlas.
extern const char* const kTextVertex;
extern const char* const kTextFragment;
/// Particles: camera-facing soft discs (uses kTextVertex).
extern const char* const kParticleFragment;
/// The UI draw list, in window pixels.
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kUiPlainFragment;
extern const char* const kUpscaleVertex;
extern const char* const kUpscaleFragment;

}  // namespace ew::shaders
