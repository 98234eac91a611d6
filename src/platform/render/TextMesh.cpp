/*
 * Registers the text with the world's renderer when enabled and removes it when disabled, if a
 * renderer is found.
 */
#include "platform/render/TextMesh.h"

#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace ew {

EW_REGISTER_COMPONENT(TextMesh)

void TextMesh::OnEnable() {
    world().service<Renderer>().add(this);
}

void TextMesh::OnDisable() {
    if (auto* r = world().findService<Renderer>()) r->remove(this);
}

}  // namespace ew
