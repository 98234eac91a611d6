#pragma once

#include "platform/core/World.h"
#include "platform/render/Terrain.h"

namespace ew::test {

/// Hills round a lake, 512 across in 16-quad chunks, without trees or foliage: the ground
/// the water and sky tests look at.
inline Terrain* makeLakeGround(World& world) {
    GameObject* g = world.CreateGameObject("Ground");
    g->SetActive(false);
    Terrain* ground = g->AddComponent<Terrain>();
    ground->shape = TerrainShape::Lake;
    ground->seed = 4;
    ground->resolution = 129;
    ground->size = 512;
    ground->chunkQuads = 16;
    ground->drawTreesAndFoliage = false;
    g->SetActive(true);
    return ground;
}

}  // namespace ew::test
