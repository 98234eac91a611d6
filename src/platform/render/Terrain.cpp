#include "platform/render/Terrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Renderer.h"

namespace ew {

EW_REGISTER_COMPONENT(Terrain)

namespace {

/// Gradient noise on a lattice shuffled by the seed; about −1…1.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) {
        std::iota(perm_.begin(), perm_.begin() + 256, 0);
        Random rng(seed);
        for (int i = 255; i > 0; --i)
            std::swap(perm_[static_cast<std::size_t>(i)],
                      perm_[rng.NextBelow(static_cast<std::uint32_t>(i + 1))]);
        for (std::size_t i = 0; i < 256; ++i) perm_[i + 256] = perm_[i];
    }

    float at(float x, float y) const {
        const float fx = std::floor(x), fy = std::floor(y);
        const int xi = static_cast<int>(fx) & 255, yi = static_cast<int>(fy) & 255;
        const float dx = x - fx, dy = y - fy;
        const float u = fade(dx), v = fade(dy);
        auto h = [&](int i, int j) {
            return perm_[static_cast<std::size_t>(perm_[static_cast<std::size_t>(xi + i)] + yi +
                                                  j)];
        };
        const float n00 = grad(h(0, 0), dx, dy), n10 = grad(h(1, 0), dx - 1, dy);
        const float n01 = grad(h(0, 1), dx, dy - 1), n11 = grad(h(1, 1), dx - 1, dy - 1);
        const float a = n00 + u * (n10 - n00), b = n01 + u * (n11 - n01);
        return (a + v * (b - a)) * 1.4f;
    }

  private:
    static float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static float grad(int hash, float x, float y) {
        switch (hash & 7) {
            case 0:
                return x + y;
            case 1:
                return -x + y;
            case 2:
                return x - y;
            case 3:
                return -x - y;
            case 4:
                return x;
            case 5:
                return -x;
            case 6:
                return y;
            default:
                return -y;
        }
    }
    std::array<int, 512> perm_{};
};

float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Color32 bytes(const Color& c) {
    return Color32::FromColor(c);
}

bool isPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

}  // namespace

Terrain::Terrain() = default;
Terrain::~Terrain() = default;

Heightmap Terrain::generateHeightmap() const {
    int res = std::clamp(resolution, 3, 4097);
    if (!isPowerOfTwo(res - 1)) {
        int p = 2;
        while (p + 1 < res) p *= 2;
        log::warning(gameObject().name + ": Terrain resolution " + std::to_string(resolution) +
                     " is not 2^k + 1; using " + std::to_string(p + 1));
        res = p + 1;
    }
    Heightmap map;
    map.resolution = res;
    map.size = size;
    map.heights.resize(static_cast<std::size_t>(res) * static_cast<std::size_t>(res));
    const Noise noise(static_cast<std::uint32_t>(seed));
    const Noise detail(static_cast<std::uint32_t>(seed) * 7919u + 13u);
    const int layers = std::clamp(octaves, 1, 12);
    for (int iz = 0; iz < res; ++iz) {
        for (int ix = 0; ix < res; ++ix) {
            const float u = static_cast<float>(ix) / static_cast<float>(res - 1);
            const float v = static_cast<float>(iz) / static_cast<float>(res - 1);
            float sum = 0, amp = 1, norm = 0, freq = frequency;
            for (int o = 0; o < layers; ++o) {
                sum += amp * noise.at(u * freq + 17.3f * static_cast<float>(o),
                                      v * freq - 9.1f * static_cast<float>(o));
                norm += amp;
                amp *= persistence;
                freq *= lacunarity;
            }
            // 0…1, with broad flats low down and sharper tops.
            float n = std::clamp(sum / norm * 0.5f + 0.5f, 0.0f, 1.0f);
            n = std::pow(n, 1.4f);
            float h = n * height;
            if (shape == TerrainShape::Lake) {
                const float d = std::hypot(u - 0.5f, v - 0.5f);
                const float basin = 1 - smoothstep(lakeRadius * 0.55f, lakeRadius, d);
                const float rim =
                    smoothstep(0.36f, 0.5f, std::max(std::fabs(u - 0.5f), std::fabs(v - 0.5f)));
                h = height * n *
                        (0.35f + 0.65f * smoothstep(lakeRadius * 0.6f, lakeRadius * 2.6f, d)) +
                    rim * height * 0.5f - basin * (lakeDepth + height * n * 0.35f);
            } else if (shape == TerrainShape::Valley) {
                const float centre =
                    0.5f + 0.08f * std::sin(v * 6.2831853f * 1.3f + static_cast<float>(seed));
                const float d = std::fabs(u - centre);
                const float profile = smoothstep(0.02f, std::max(lakeRadius, 0.03f) * 1.6f, d);
                const float river = 1 - smoothstep(0.0f, 0.025f, d);
                h = height * n * (0.2f + 0.8f * profile) + height * 0.35f * profile * profile -
                    river * lakeDepth;
            }
            map.heights[static_cast<std::size_t>(iz * res + ix)] =
                h + 0.6f * detail.at(u * 90.0f, v * 90.0f);
        }
    }
    return map;
}

const Heightmap& Terrain::heightmap() {
    if (!mapBuilt_) {
        map_ = generateHeightmap();
        mapBuilt_ = true;
    }
    return map_;
}

float Terrain::SampleHeight(const Vec3& worldPosition) {
    const Vec3 o = transform().position();
    return heightmap().heightAt(worldPosition.x - o.x, worldPosition.z - o.z);
}

Terrain* Terrain::activeTerrain() {
    World* w = World::currentOrNull();
    if (!w) return nullptr;
    std::vector<Terrain*> all;
    w->FindObjectsOfType<Terrain>(all);
    for (Terrain* t : all) {
        if (t->isActiveAndEnabled()) return t;
    }
    return nullptr;
}

void Terrain::Awake() {
    prepare();
}

void Terrain::OnEnable() {
    world().service<Renderer>().add(this);
}

void Terrain::OnDisable() {
    if (auto* r = world().findService<Renderer>()) r->remove(this);
}

void Terrain::prepare() {
    if (prepared_) return;
    prepared_ = true;
    const Heightmap& map = heightmap();
    int quads = std::clamp(chunkQuads, 1, map.resolution - 1);
    if (!isPowerOfTwo(quads)) {
        int p = 1;
        while (p * 2 <= quads) p *= 2;
        log::warning(gameObject().name + ": Terrain chunkQuads " + std::to_string(chunkQuads) +
                     " is not a power of two; using " + std::to_string(p));
        quads = p;
    }
    lod_ = std::make_unique<TerrainLod>(map, quads);

    // Colours per sample: sand by the water, rock on steep slopes, grass between, patchy.
    const Noise patches(static_cast<std::uint32_t>(seed) + 101u);
    colors_.resize(map.heights.size());
    const float step = map.spacing();
    for (int iz = 0; iz < map.resolution; ++iz) {
        for (int ix = 0; ix < map.resolution; ++ix) {
            const float x = static_cast<float>(ix) * step, z = static_cast<float>(iz) * step;
            const float h = map.sample(ix, iz);
            const float slope = 1 - map.normalAt(x, z).y;
            const float p = patches.at(x * 0.02f, z * 0.02f) * 0.5f + 0.5f;
            Color c = Color::Lerp(
                grassColor, dryGrassColor,
                smoothstep(0.35f, 0.8f, p) * 0.8f + 0.2f * smoothstep(height * 0.4f, height, h));
            c = Color::Lerp(c, rockColor, smoothstep(0.18f, 0.32f, slope));
            c = Color::Lerp(c, sandColor, 1 - smoothstep(waterLevel + 0.8f, waterLevel + 2.2f, h));
            colors_[static_cast<std::size_t>(iz * map.resolution + ix)] = bytes(c);
        }
    }
    mesh_ = std::make_shared<Mesh>();
    scatter();
}

void Terrain::scatter() {
    const Heightmap& map = heightmap();
    Random rng(static_cast<std::uint32_t>(seed) * 2654435761u + 7u);
    kindMeshes_[PineTrees] = std::make_shared<Mesh>(MeshBuilder::PineTree({4.5f, 10, 4.5f}));
    kindMeshes_[RoundTrees] = std::make_shared<Mesh>(
        MeshBuilder::RoundTree({5.5f, 8, 5.5f}, static_cast<std::uint32_t>(seed)));
    kindMeshes_[Bushes] = std::make_shared<Mesh>(
        MeshBuilder::Bush({2.2f, 1.5f, 2.2f}, static_cast<std::uint32_t>(seed) + 3));
    kindMeshes_[Grass] =
        std::make_shared<Mesh>(MeshBuilder::GrassTuft({0.9f, 0.9f, 0.9f}, bytes(grassColor)));
    auto place = [&](Kind kind, int count, float maxSlope, float minScale, float maxScale) {
        auto& out = instances_[kind];
        out.clear();
        // A bounded number of tries: steep or wet ground may refuse many spots.
        for (int tries = 0; tries < count * 6 && static_cast<int>(out.size()) < count; ++tries) {
            const float x = rng.Range(0.0f, size), z = rng.Range(0.0f, size);
            const float h = map.heightAt(x, z);
            if (h < waterLevel + 1.2f || 1 - map.normalAt(x, z).y > maxSlope) continue;
            out.push_back(
                {Vec3(x, h - 0.15f, z), rng.Range(0.0f, 360.0f), rng.Range(minScale, maxScale)});
        }
    };
    const int trees = std::max(treeCount, 0);
    place(PineTrees, trees - trees / 3, 0.25f, 0.7f, 1.35f);
    place(RoundTrees, trees / 3, 0.2f, 0.75f, 1.25f);
    place(Bushes, std::max(bushCount, 0), 0.3f, 0.6f, 1.4f);
    place(Grass, std::max(grassCount, 0), 0.35f, 0.7f, 1.4f);
}

const std::vector<TerrainInstance>& Terrain::instances(Kind kind) {
    prepare();
    return instances_[kind];
}

const std::shared_ptr<Mesh>& Terrain::instanceMesh(Kind kind) {
    prepare();
    return kindMeshes_[kind];
}

const std::shared_ptr<Mesh>& Terrain::meshFor(const Vec3& cameraWorld, float pixelsPerUnit,
                                              float drawDistance) {
    prepare();
    const Vec3 local = cameraWorld - transform().position();
    lod_->select(local, heightmapPixelError, pixelsPerUnit, drawDistance, selected_);
    if (selected_ != levels_ || mesh_->version == 0) {
        levels_.swap(selected_);
        lod_->build(levels_, colors_, *mesh_, &chunks_);
    }
    return mesh_;
}

}  // namespace ew
