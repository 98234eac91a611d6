#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"

namespace ew {

template <>
struct EnumNames<MeshShape> {
    static constexpr std::string_view names[] = {"Box",      "Sphere",    "Cylinder", "Cone",
                                                 "Plane",    "Pyramid",   "Wedge",    "Rock",
                                                 "PineTree", "RoundTree", "Bush",     "GrassTuft"};
};

/// Draws a mesh at its object's transform, lit, tinted with `color`. The mesh is
/// the one set by code, or else built from the shape fields; renderers with the
/// same shape, size, segments and seed share one mesh, and the renderer draws all
/// of them in one instanced call.
class MeshRenderer : public Component {
    EW_COMPONENT(MeshRenderer, Component)
  public:
    MeshShape shape = MeshShape::Box;
    Vec3 size = Vec3::one();
    int segments = 12;
    int seed = 1;
    Color color = Color::white();
    bool castShadows = true;
    /// Set by game code, not saved: the share of this mesh's pixels left out, from 0
    /// (solid) to 1 (not drawn at all, nor its shadow), in the same even pattern as
    /// things standing between the camera and the player.
    float fade = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("shape", &MeshRenderer::shape);
        f("size", &MeshRenderer::size, Range{0, 100000});
        f("segments", &MeshRenderer::segments, Range{1, 256});
        f("seed", &MeshRenderer::seed);
        f("color", &MeshRenderer::color);
        f("castShadows", &MeshRenderer::castShadows);
    }

    void OnEnable() override;
    void OnDisable() override;

    /// The mesh drawn (built on first use from the shape fields unless code set one).
    const std::shared_ptr<Mesh>& mesh();
    /// Draw this mesh instead of the shape (nullptr: back to the shape).
    void setMesh(std::shared_ptr<Mesh> mesh);

  private:
    std::shared_ptr<Mesh> mesh_;
    bool custom_ = false;
    MeshShape builtShape_ = MeshShape::Box;
    Vec3 builtSize_;
    int builtSegments_ = 0;
    int builtSeed_ = 0;
};

}  // namespace ew
