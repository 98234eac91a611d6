#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"

namespace ew {

/// Text floating in the world at its object's position (damage numbers, labels),
/// turned to face the camera, centred, lines split at '\n'. Drawn from a glyph
/// atlas of DejaVu Sans; fogged like the scene, never lit.
class TextMesh : public Component {
    EW_COMPONENT(TextMesh, Component)
  public:
    std::string text;
    Color color = Color::white();
    /// Height of one line in world units (times the object's scale).
    float characterSize = 1;
    /// Face the camera (otherwise the text lies in the object's x-y plane, facing −z).
    bool billboard = true;
    /// Drawn over the scene, after everything else in it: nothing standing in front
    /// hides it (damage numbers over the body that took the blow).
    bool overlay = false;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("text", &TextMesh::text);
        f("color", &TextMesh::color);
        f("characterSize", &TextMesh::characterSize, Range{0, 10000});
        f("billboard", &TextMesh::billboard);
        f("overlay", &TextMesh::overlay);
    }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace ew
