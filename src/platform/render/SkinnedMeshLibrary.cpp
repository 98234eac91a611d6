/*
 * Keeps one process-wide table of shared meshes by name, which Add, Find and Remove reach through
 * library(). Adding null erases the entry, so a stored mesh is never null.
 */
#include "platform/render/SkinnedMeshLibrary.h"

#include <map>

namespace ew {
namespace {

// The transparent std::less<> lets Find and Remove search by string_view without building a
// string.
std::map<std::string, std::shared_ptr<Mesh>, std::less<>>& library() {
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
    return meshes;
}

}  // namespace

void SkinnedMeshLibrary::Add(const std::string& name, std::shared_ptr<Mesh> mesh) {
    if (!mesh) {
        Remove(name);
        return;
    }
    library()[name] = std::move(mesh);
}

std::shared_ptr<Mesh> SkinnedMeshLibrary::Find(std::string_view name) {
    auto it = library().find(name);
    return it == library().end() ? nullptr : it->second;
}

void SkinnedMeshLibrary::Remove(std::string_view name) {
    auto it = library().find(name);
    if (it != library().end()) library().erase(it);
}

}  // namespace ew
