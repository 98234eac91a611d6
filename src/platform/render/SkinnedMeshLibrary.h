#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Mesh.h"

namespace ew {

/// The skinned meshes by name: a SkinnedMeshRenderer names its mesh (`mesh`
/// field) and the renderer draws the one added here under that name. Our rigs
/// are built by code (SkinnedMeshBuilder) and added at start; a content file
/// then only has to name them.
class SkinnedMeshLibrary {
  public:
    /// Make `mesh` the one drawn for `name` (replacing any; nullptr removes it).
    static void Add(const std::string& name, std::shared_ptr<Mesh> mesh);
    /// The mesh added under `name`, or nullptr.
    static std::shared_ptr<Mesh> Find(std::string_view name);
    /// Forget the mesh added under `name` (nothing if there is none).
    static void Remove(std::string_view name);
};

}  // namespace ew
