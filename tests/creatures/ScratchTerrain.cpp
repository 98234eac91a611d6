#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include "platform/core/World.h"
#include "platform/core/GameObject.h"
#include "platform/render/Terrain.h"
namespace ew {
TEST(ScratchTerrain, Map) {
    World w;
    int seed = std::atoi(getenv("TSEED") ? getenv("TSEED") : "11");
    const char* shape = getenv("TSHAPE") ? getenv("TSHAPE") : "Valley";
    float water = std::atof(getenv("TWATER") ? getenv("TWATER") : "0.5");
    float depth = std::atof(getenv("TDEPTH") ? getenv("TDEPTH") : "8");
    float radius = std::atof(getenv("TRADIUS") ? getenv("TRADIUS") : "0.16");
    float height = std::atof(getenv("THEIGHT") ? getenv("THEIGHT") : "60");
    float freq = std::atof(getenv("TFREQ") ? getenv("TFREQ") : "3");
    GameObject* o = w.CreateGameObject("t"); o->SetActive(false);
    auto* t = o->AddComponent<Terrain>();
    t->seed = seed; t->shape = std::string(shape) == "Lake" ? TerrainShape::Lake : TerrainShape::Valley;
    t->lakeDepth = depth; t->lakeRadius = radius; t->height = height; t->frequency = freq;
    Heightmap m = t->generateHeightmap();
    const int N = 64;
    for (int j = N - 1; j >= 0; --j) {
        for (int i = 0; i < N; ++i) {
            float h = m.heightAt((i + 0.5f) * 1000 / N, (j + 0.5f) * 1000 / N);
            char c = h < water ? '~' : h < water + 3 ? '.' : h < 15 ? ',' : h < 30 ? 'o' : h < 45 ? 'O' : '#';
            std::putchar(c);
        }
        std::putchar('\n');
    }
}
}
