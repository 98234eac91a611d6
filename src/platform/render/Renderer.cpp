#include "platform/render/Renderer.h"

#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderSources.h"
#include "platform/render/SkinnedMeshLibrary.h"
#include "platform/render/SkyBound.h"
#include "platform/render/Terrain.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Frustum.h"
#include "platform/render/UiCull.h"
#include "platform/render/Water.h"
#include "platform/render/Window.h"

namespace ew {
namespace {

constexpr float kPi = 3.14159265358979f;
/// Grass is only worth drawing close by; bushes a little farther.
constexpr float kGrassDistance = 120;
constexpr float kBushDistance = 260;
/// Frames a GPU copy of a mesh no one draws is kept before it is freed.
constexpr std::int64_t kUnusedFrames = 300;

struct Vertex {
    float position[3];
    float normal[3];
    std::uint8_t color[4];
    float uv[2];
};

struct SkinVertex {
    std::uint8_t bones[4];
    float weights[4];
};

struct Instance {
    float model[16];
    float tint[4];
    float fade;  // the share of pixels left out (see OccluderFade)
};

struct TextVertex {
    float position[3];
    std::uint8_t color[4];
    float uv[2];
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint skinVbo = 0;  // bone indices and weights, for skinned meshes only
    GLsizei indexCount = 0;
    std::uint64_t version = ~0ull;
    std::int64_t lastUsed = 0;
};

struct UiTexture {
    GLuint texture = 0;
    std::uint64_t version = 0;
    int width = 0, height = 0;
    const void* data = nullptr;
    std::int64_t lastUsed = 0;
};

const void* offsetPtr(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

void setColor(float out[4], const Color& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

void uniform3(Shader& s, const char* name, const Vec3& v) {
    glUniform3f(s.uniform(name), v.x, v.y, v.z);
}
void uniform3(Shader& s, const char* name, const Color& c) {
    glUniform3f(s.uniform(name), c.r, c.g, c.b);
}

bool sphereVisible(const std::array<FrustumPlane, 6>& planes, const Vec3& c, float r) {
    for (const FrustumPlane& p : planes) {
        if (Vec3::Dot(p.n, c) + p.d < -r) return false;
    }
    return true;
}

float maxScale(const Mat4& m) {
    auto len = [&](int col) { return Vec3(m(0, col), m(1, col), m(2, col)).magnitude(); };
    return std::max(len(0), std::max(len(1), len(2)));
}

/// The world box around a local box carried by `m`.
void worldBounds(const Mat4& m, const Vec3& lo, const Vec3& hi, Vec3& outLo, Vec3& outHi) {
    const Vec3 centre = m.MultiplyPoint3x4((lo + hi) * 0.5f);
    const Vec3 half = (hi - lo) * 0.5f;
    Vec3 reach;
    for (int r = 0; r < 3; ++r) {
        const float e = std::fabs(m(r, 0)) * half.x + std::fabs(m(r, 1)) * half.y +
                        std::fabs(m(r, 2)) * half.z;
        (r == 0 ? reach.x : r == 1 ? reach.y : reach.z) = e;
    }
    outLo = centre - reach;
    outHi = centre + reach;
}

}  // namespace

/// Instances of one mesh: one call for the shadow map, and in the scene one for those the
/// shadow map may reach and one for the rest (a terrain: a call per run of chunks).
struct Renderer::Batch {
    std::uint64_t key = 0;  // the mesh's id and whether it casts shadows
    std::int64_t frame = -1;  // the last frame that drew it
    const Mesh* mesh = nullptr;
    std::size_t first = 0;  // into Gpu::instances, once packed: shadowed, faded, plain
    std::vector<Instance> shadowed;
    std::vector<Instance> faded;  // dithered (see OccluderFade); into the shadow map whole
    std::vector<Instance> plain;
    bool castsShadows = true;
    float wind = 0;
    const Terrain* terrain = nullptr;  // its chunks are drawn one run at a time
    Vec3 origin;
};

struct WaterDraw {
    Water* water;
    const Mesh* mesh;
    std::size_t first;
};

struct SkinDraw {
    const Mesh* mesh;
    std::size_t first;  // into Gpu::instances
    std::size_t bones;  // into Gpu::bones, in matrices
    bool seen;   // may show in view
    bool casts;  // may reach the shadow map
    bool faded;  // drawn dithered
};

namespace {

/// A renderer faded by game code past half its pixels casts no shadow any more: the
/// shadow map has no dither, and a whole shadow under a body nearly gone reads as a hole.
bool leavesShadow(float fade) { return fade >= 0.5f; }

/// What bounds a skinned mesh in any pose, looked at once per version of the mesh.
struct SkinBound {
    std::uint64_t version = ~0ull;
    bool bounded = false;  // every bone weight non-negative (and finite)
    float far = 0;         // the bind pose's farthest vertex from the origin
};

SkinBound skinBound(const Mesh& mesh) {
    SkinBound b;
    b.version = mesh.version;
    b.bounded = true;
    for (const Vec4& w : mesh.boneWeights) {
        if (!(w.x >= 0 && w.y >= 0 && w.z >= 0 && w.w >= 0)) b.bounded = false;
    }
    for (const Vec3& p : mesh.positions) b.far = std::max(b.far, p.magnitude());
    if (!std::isfinite(b.far)) b.bounded = false;
    return b;
}

/// How far from the renderer's origin a skinned mesh can reach in this pose: every vertex is a
/// blend of its bones' matrices with non-negative weights, so it lies no farther than the
/// farthest bone takes the bind pose's farthest point.
float skinReach(const std::vector<Mat4>& bones, float far) {
    float reach = 0;
    for (const Mat4& b : bones) {
        // The Frobenius norm of the 3×3 part bounds how much it stretches any vector.
        float stretch = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) stretch += b(r, c) * b(r, c);
        const float moved = Vec3(b(0, 3), b(1, 3), b(2, 3)).magnitude();
        reach = std::max(reach, moved + std::sqrt(stretch) * far);
    }
    return reach;
}

}  // namespace


/// The GL objects, made on the first frame drawn and freed with the context.
struct Renderer::Gpu {
    // The dithered ("faded") variants: only what stands in front of the player is drawn with
    // them, as a shader that may discard costs the others their early depth test.
    Shader lit, litOneTap, litPlain, litFaded, litFadedPlain, depth, skinned, skinnedOneTap,
        skinnedPlain, skinnedFaded, skinnedFadedPlain, skinnedDepth, sky, water, text, particle, ui, uiPlain, upscale;
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneWidth = 0, sceneHeight = 0;
    // Whether the window's own framebuffer has a depth buffer: without one the scene is drawn
    // off-screen at every scale and copied over (see drawScene).
    bool windowDepth = true;
    GLuint textVao = 0, textVbo = 0, fontTexture = 0;
    FontAtlas font;
    bool fontTried = false;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0, whiteTexture = 0;
    std::unordered_map<const Image*, UiTexture> uiTextures;
    std::int64_t frame = 0;
    // The last presented frame's fence: the next present waits for it, so that no more than one
    // frame is ever in flight behind the one being drawn (see Renderer::present).
    GLsync presented = nullptr;
    bool warnedUi = false;
    UiCull uiCull;  // this frame's UI triangles that show, and how they are drawn
    std::unordered_set<std::string> warnedSkins;  // "object\nmesh" already reported
    std::unordered_map<std::uint64_t, SkinBound> skinBounds;  // by mesh id
    std::vector<float> bones;  // every skinned draw's Mesh::kMaxBones matrices, in draw order

    std::vector<Instance> instances;
    std::vector<TextVertex> textVertices;
    std::vector<TextVertex> particleVertices;

    /// What a frame works with, kept so that drawing a steady scene allocates nothing.
    struct Scratch {
        // A batch per mesh (and shadow casting) ever drawn lately, found by its key, each with
        // the storage of its lists; `order` holds this frame's, in the order first met.
        std::vector<Batch> batches;
        std::unordered_map<std::uint64_t, std::size_t> batchOf;
        std::vector<std::size_t> freeBatches;
        std::vector<std::size_t> order;
        std::vector<std::shared_ptr<Mesh>> keep;
        std::vector<WaterDraw> waterDraws;
        std::vector<SkinDraw> skinDraws;
        std::vector<SkinnedMeshRenderer*> skins;
        std::vector<Mat4> matrices;
        std::vector<Camera*> cameras;
        std::vector<Light*> lights;
        std::vector<ParticleSystem*> systems;
        std::vector<std::string_view> lines;
    } scratch;

    ~Gpu() {
        if (presented) glDeleteSync(presented);
        for (auto& [id, m] : meshes) freeMesh(m);
        for (auto& [img, t] : uiTextures) glDeleteTextures(1, &t.texture);
        GLuint buffers[] = {instanceVbo, textVbo, uiVbo, uiIbo};
        glDeleteBuffers(4, buffers);
        GLuint arrays[] = {emptyVao, textVao, uiVao};
        glDeleteVertexArrays(3, arrays);
        GLuint textures[] = {shadowTexture, fontTexture, whiteTexture};
        glDeleteTextures(3, textures);
        glDeleteFramebuffers(1, &shadowFbo);
        freeSceneTarget();
    }

    static void freeMesh(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        GLuint b[] = {m.vbo, m.ibo, m.skinVbo};
        glDeleteBuffers(3, b);
        m = GpuMesh{};
    }

    void freeSceneTarget() {
        if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
        if (sceneColor) glDeleteTextures(1, &sceneColor);
        if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
        sceneFbo = sceneColor = sceneDepth = 0;
        sceneWidth = sceneHeight = 0;
    }

    bool build() {
        constexpr const char* kShadowed = "#define EW_SHADOWS\n";
        constexpr const char* kOneTap = "#define EW_SHADOWS\n#define EW_SHADOW_ONE_TAP\n";
        constexpr const char* kFaded = "#define EW_DITHER\n";
        constexpr const char* kShadowedFaded = "#define EW_SHADOWS\n#define EW_DITHER\n";
        bool ok = lit.build("lit", shaders::kLitVertex, shaders::kLitFragment, kShadowed) &&
                  litOneTap.build("lit one tap", shaders::kLitVertex, shaders::kLitFragment,
                                  kOneTap) &&
                  litPlain.build("lit plain", shaders::kLitVertex, shaders::kLitFragment) &&
                  litFaded.build("lit faded", shaders::kLitVertex, shaders::kLitFragment,
                                 kShadowedFaded) &&
                  litFadedPlain.build("lit faded plain", shaders::kLitVertex,
                                      shaders::kLitFragment, kFaded) &&
                  skinnedFaded.build("skinned faded", shaders::kSkinnedVertex,
                                     shaders::kLitFragment, kShadowedFaded) &&
                  skinnedFadedPlain.build("skinned faded plain", shaders::kSkinnedVertex,
                                          shaders::kLitFragment, kFaded) &&
                  depth.build("depth", shaders::kLitVertex, shaders::kDepthFragment) &&
                  skinned.build("skinned", shaders::kSkinnedVertex, shaders::kLitFragment,
                                kShadowed) &&
                  skinnedOneTap.build("skinned one tap", shaders::kSkinnedVertex,
                                      shaders::kLitFragment, kOneTap) &&
                  skinnedPlain.build("skinned plain", shaders::kSkinnedVertex,
                                     shaders::kLitFragment) &&
                  skinnedDepth.build("skinned depth", shaders::kSkinnedVertex,
                                     shaders::kDepthFragment) &&
                  sky.build("sky", shaders::kSkyVertex, shaders::kSkyFragment) &&
                  water.build("water", shaders::kWaterVertex, shaders::kWaterFragment) &&
                  text.build("text", shaders::kTextVertex, shaders::kTextFragment) &&
                  particle.build("particle", shaders::kTextVertex, shaders::kParticleFragment) &&
                  ui.build("ui", shaders::kUiVertex, shaders::kUiFragment) &&
                  uiPlain.build("ui plain", shaders::kUiVertex, shaders::kUiPlainFragment) &&
                  upscale.build("upscale", shaders::kUpscaleVertex, shaders::kUpscaleFragment);
        if (!ok) return false;
        glGenVertexArrays(1, &emptyVao);
        glGenBuffers(1, &instanceVbo);

        glGenVertexArrays(1, &textVao);
        glGenBuffers(1, &textVbo);
        glBindVertexArray(textVao);
        glBindBuffer(GL_ARRAY_BUFFER, textVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                              offsetPtr(offsetof(TextVertex, position)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TextVertex),
                              offsetPtr(offsetof(TextVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                              offsetPtr(offsetof(TextVertex, uv)));

        glGenVertexArrays(1, &uiVao);
        glGenBuffers(1, &uiVbo);
        glGenBuffers(1, &uiIbo);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              offsetPtr(offsetof(UiVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              offsetPtr(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                              offsetPtr(offsetof(UiVertex, color)));
        glBindVertexArray(0);

        const std::uint8_t white[4] = {255, 255, 255, 255};
        whiteTexture = makeTexture(1, 1, GL_RGBA8, GL_RGBA, white, false);

        glGenFramebuffers(1, &shadowFbo);
        resizeShadowMap(1);

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLint depthBits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        windowDepth = depthBits > 0;
        return true;
    }

    static GLuint makeTexture(int w, int h, GLenum internal, GLenum format, const void* pixels,
                              bool linear) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format,
                     GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return t;
    }

    void resizeShadowMap(int size) {
        if (size == shadowSize) return;
        if (shadowTexture) glDeleteTextures(1, &shadowTexture);
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture,
                               0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        shadowSize = size;
    }

    /// The off-screen target for a scaled-down 3D scene.
    void ensureSceneTarget(int w, int h) {
        if (sceneFbo && sceneWidth == w && sceneHeight == h) return;
        freeSceneTarget();
        glGenFramebuffers(1, &sceneFbo);
        // A texture, so that the frame can sample it when it stretches the scene.
        sceneColor = makeTexture(w, h, GL_RGBA8, GL_RGBA, nullptr, true);
        glGenRenderbuffers(1, &sceneDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        sceneWidth = w;
        sceneHeight = h;
    }

    GpuMesh& upload(const Mesh& mesh) {
        GpuMesh& g = meshes[mesh.id()];
        g.lastUsed = frame;
        if (g.version == mesh.version && g.vao) return g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  offsetPtr(offsetof(Vertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  offsetPtr(offsetof(Vertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                  offsetPtr(offsetof(Vertex, color)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  offsetPtr(offsetof(Vertex, uv)));
            for (GLuint a : {4u, 5u, 6u, 7u, 8u, 11u}) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        }
        std::vector<Vertex> vertices(mesh.positions.size());
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            Vertex& v = vertices[i];
            const Vec3& p = mesh.positions[i];
            const Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3::up();
            const Color32 c = i < mesh.colors.size() ? mesh.colors[i] : Color32(255, 255, 255);
            const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2();
            v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {c.r, c.g, c.b, c.a}, {uv.x, uv.y}};
        }
        glBindVertexArray(g.vao);
        if (mesh.skinned()) uploadSkin(g, mesh);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        g.indexCount = static_cast<GLsizei>(mesh.indices.size());
        g.version = mesh.version;
        return g;
    }

    /// The bone indices and weights into their own buffer (the mesh's VAO is bound).
    static void uploadSkin(GpuMesh& g, const Mesh& mesh) {
        if (!g.skinVbo) {
            glGenBuffers(1, &g.skinVbo);
            glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
            glEnableVertexAttribArray(9);
            glVertexAttribIPointer(9, 4, GL_UNSIGNED_BYTE, sizeof(SkinVertex),
                                   offsetPtr(offsetof(SkinVertex, bones)));
            glEnableVertexAttribArray(10);
            glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(SkinVertex),
                                  offsetPtr(offsetof(SkinVertex, weights)));
        }
        std::vector<SkinVertex> skin(mesh.positions.size());
        for (std::size_t i = 0; i < skin.size(); ++i) {
            const std::array<std::uint8_t, 4> b =
                i < mesh.boneIndices.size() ? mesh.boneIndices[i]
                                            : std::array<std::uint8_t, 4>{0, 0, 0, 0};
            const Vec4 w = i < mesh.boneWeights.size() ? mesh.boneWeights[i] : Vec4(1, 0, 0, 0);
            skin[i] = {{b[0], b[1], b[2], b[3]}, {w.x, w.y, w.z, w.w}};
        }
        glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(SkinVertex)),
                     skin.data(), GL_STATIC_DRAW);
    }

    GLuint uiTexture(const Image* image) {
        if (!image || image->width <= 0 || image->height <= 0 ||
            image->rgba.size() != static_cast<std::size_t>(image->width) *
                                      static_cast<std::size_t>(image->height) * 4) {
            return whiteTexture;
        }
        UiTexture& t = uiTextures[image];
        t.lastUsed = frame;
        if (t.texture && t.version == image->version && t.width == image->width &&
            t.height == image->height && t.data == image->rgba.data()) {
            return t.texture;
        }
        if (t.texture) glDeleteTextures(1, &t.texture);
        t.texture =
            makeTexture(image->width, image->height, GL_RGBA8, GL_RGBA, image->rgba.data(), true);
        t.version = image->version;
        t.width = image->width;
        t.height = image->height;
        t.data = image->rgba.data();
        return t.texture;
    }

    /// Forget GPU copies nobody drew for a while (meshes and images that are gone).
    void purge() {
        // Batches of meshes no one drew for a while give their storage back.
        for (auto it = scratch.batchOf.begin(); it != scratch.batchOf.end();) {
            Batch& b = scratch.batches[it->second];
            if (frame - b.frame > kUnusedFrames) {
                b = Batch{};
                scratch.freeBatches.push_back(it->second);
                it = scratch.batchOf.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (frame - it->second.lastUsed > kUnusedFrames) {
                freeMesh(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = uiTextures.begin(); it != uiTextures.end();) {
            if (frame - it->second.lastUsed > 2) {
                glDeleteTextures(1, &it->second.texture);
                it = uiTextures.erase(it);
            } else {
                ++it;
            }
        }
    }
};

Renderer::Renderer(World& world) : world_(world) {}

Renderer::~Renderer() = default;

void Renderer::attach(Window* window) {
    if (window_ && window != window_) releaseGpu();
    window_ = window;
    gpuFailed_ = false;
}

bool Renderer::drawing() const {
    return window_ && window_->isOpen() && !gpuFailed_;
}

void Renderer::releaseGpu() {
    gpu_.reset();
}

int Renderer::screenWidth() const {
    return window_ && window_->isOpen() ? window_->width() : Screen::width();
}
int Renderer::screenHeight() const {
    return window_ && window_->isOpen() ? window_->height() : Screen::height();
}

void Renderer::requestScreenshot(std::string path) {
    screenshots_.push_back(std::move(path));
}

void Renderer::add(MeshRenderer* r) {
    meshes_.add(r);
}
void Renderer::remove(MeshRenderer* r) {
    meshes_.remove(r);
}
void Renderer::add(Terrain* t) {
    terrains_.add(t);
}
void Renderer::remove(Terrain* t) {
    terrains_.remove(t);
}
void Renderer::add(Water* w) {
    waters_.add(w);
}
void Renderer::remove(Water* w) {
    waters_.remove(w);
}
void Renderer::add(TextMesh* t) {
    texts_.add(t);
}
void Renderer::remove(TextMesh* t) {
    texts_.remove(t);
}

bool Renderer::ensureGpu() {
    if (gpuFailed_) return false;
    if (gpu_) return true;
    gpu_ = std::make_unique<Gpu>();
    if (!gpu_->build()) {
        log::error("the renderer cannot start: its shaders do not build on this GL ES driver");
        gpu_.reset();
        gpuFailed_ = true;
        return false;
    }
    return true;
}

void Renderer::render() {
    sceneDrawn_ = false;
    current_ = RenderStats{};
    if (!window_ || !window_->isOpen() || !ensureGpu()) return;
    ++gpu_->frame;
    drawScene();
    sceneDrawn_ = true;
}

void Renderer::drawScene() {
    Gpu& g = *gpu_;
    Gpu::Scratch& f = g.scratch;
    const int width = std::max(window_->width(), 1), height = std::max(window_->height(), 1);
    const QualityLevel& quality = QualitySettings::current();

    Camera* camera = Camera::main();
    if (!camera) {
        f.cameras.clear();
        world_.FindObjectsOfType<Camera>(f.cameras);
        for (Camera* c : f.cameras) {
            if (c->isActiveAndEnabled()) {
                camera = c;
                break;
            }
        }
    }
    if (!camera) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glClearColor(0.05f, 0.05f, 0.07f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    static const Environment kDefaultAir;
    const Environment* air = world_.FindObjectOfType<Environment>();
    if (!air) air = &kDefaultAir;
    Light* light = nullptr;
    f.lights.clear();
    world_.FindObjectsOfType<Light>(f.lights);
    for (Light* l : f.lights) {
        if (l->isActiveAndEnabled()) {
            light = l;
            break;
        }
    }
    const Vec3 lightDir =
        light ? light->transform().forward().normalized() : Light::DefaultDirection();
    const Color lightColor = light ? light->color * light->intensity : Color(0.9f, 0.8f, 0.7f, 1);

    const float drawDistance =
        std::max(std::min(camera->farClipPlane, quality.drawDistance), camera->nearClipPlane + 1);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Vec3 camPos = camera->transform().position();
    const Mat4 view = camera->viewMatrix();
    const Mat4 proj =
        Mat4::Perspective(camera->fieldOfView, aspect, camera->nearClipPlane, drawDistance);
    const Mat4 viewProj = proj * view;
    const auto planes = FrustumPlanes(viewProj);
    // In the pixels the scene is drawn into: at a level that draws it smaller, detail finer
    // than those pixels would only cost triangles the stretched picture cannot show.
    const float pixelsPerUnit = static_cast<float>(height) * quality.resolutionScale /
                                (2 * std::tan(camera->fieldOfView * 0.5f * kPi / 180.0f));
    // The fog closes in before the draw distance so nothing pops in or out of view.
    const float fogDensity = std::max(air->fogDensity, 1.6f / drawDistance);
    const float time = static_cast<float>(world_.clock().time);

    // --- the shadow map's reach: an orthographic box around the camera, along the light ---
    const bool shadows = quality.shadows && light && light->shadows;
    Mat4 lightViewProj = Mat4::identity();
    if (shadows) {
        g.resizeShadowMap(quality.shadowMapSize);
        const float reach = quality.shadowDistance * 0.5f;
        const Quat lightRot = light->transform().rotation();
        Vec3 centre = camPos + camera->transform().forward() * reach;
        // Snap to whole shadow-map texels so shadows do not shimmer as the camera moves.
        const float texel = 2 * reach / static_cast<float>(g.shadowSize);
        Vec3 lc = Quat::Inverse(lightRot) * centre;
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        centre = lightRot * lc;
        const float back = reach + 150;
        lightViewProj = Mat4::Ortho(-reach, reach, -reach, reach, 1, back + reach + 50) *
                        Mat4::View(centre - lightDir * back, lightRot);
    }
    // True when no point within `radius` of `centre` is inside the shadow map's box: there the
    // shadowed lit shader finds full light anyway, and the plain one gives the same pixels
    // without sampling the map. (The shader's own test, in shadow-map coordinates: x or y not
    // strictly inside 0…1, or depth at or past 1.)
    const std::array<float, 3> lightScale = {
        0.5f * Vec3(lightViewProj(0, 0), lightViewProj(0, 1), lightViewProj(0, 2)).magnitude(),
        0.5f * Vec3(lightViewProj(1, 0), lightViewProj(1, 1), lightViewProj(1, 2)).magnitude(),
        0.5f * Vec3(lightViewProj(2, 0), lightViewProj(2, 1), lightViewProj(2, 2)).magnitude()};
    auto beyondShadows = [&](const Vec3& centre, float radius) {
        if (!shadows) return true;
        constexpr float kMargin = 1e-3f;
        const Vec3 p = lightViewProj.MultiplyPoint3x4(centre) * 0.5f + Vec3(0.5f, 0.5f, 0.5f);
        const float rx = radius * lightScale[0] + kMargin, ry = radius * lightScale[1] + kMargin;
        return p.x + rx <= 0 || p.x - rx >= 1 || p.y + ry <= 0 || p.y - ry >= 1 ||
               p.z - radius * lightScale[2] - kMargin >= 1;
    };

    // --- gather ---
    // Batches and their instance lists live on from frame to frame, so that steady drawing
    // allocates nothing: a frame reuses them in order and forgets only their contents.
    f.order.clear();
    Batch* lastBatch = nullptr;
    auto batchFor = [&](const Mesh& mesh, bool casts, float wind) -> Batch& {
        const std::uint64_t key = mesh.id() * 2 + (casts ? 1 : 0);
        if (lastBatch && lastBatch->key == key) return *lastBatch;
        std::size_t index;
        if (auto it = f.batchOf.find(key); it != f.batchOf.end()) {
            index = it->second;
        } else {
            if (f.freeBatches.empty()) {
                index = f.batches.size();
                f.batches.emplace_back();
                // Room for every batch to be forgotten, so that purge never allocates.
                f.freeBatches.reserve(f.batches.size());
            } else {
                index = f.freeBatches.back();
                f.freeBatches.pop_back();
            }
            f.batchOf.emplace(key, index);
            f.batches[index].key = key;
        }
        Batch& b = f.batches[index];
        if (b.frame != g.frame) {
            b.frame = g.frame;
            b.mesh = &mesh;
            b.castsShadows = casts;
            b.wind = wind;
            b.terrain = nullptr;
            b.shadowed.clear();
            b.faded.clear();
            b.plain.clear();
            f.order.push_back(index);
        }
        return *(lastBatch = &b);
    };
    auto instance = [](const Mat4& m, const Color& tint, float fade = 0) {
        Instance in{};
        std::copy(m.m, m.m + 16, in.model);
        setColor(in.tint, tint);
        in.fade = fade;
        return in;
    };

    // --- what stands between the camera and what it keeps in view is drawn faded ---
    ViewSubject subjects[OccluderFade::kMaxSubjects];
    const int subjectCount = camera->keptInView(subjects);
    occluders_.begin(camPos, camera->transform().forward(), subjects, subjectCount);
    const bool fading = occluders_.active();
    // An object's fade. A body with a rigid body (a monster, a mate) fades as one, whichever
    // of its parts stands in the way; the subjects and whatever they carry never fade.
    auto objectFade = [&](const GameObject& object, const Mat4& m, const Mesh& mesh,
                          const Vec3& centre, float radius) {
        if (!occluders_.mayOcclude(centre, radius)) return 0.0f;
        const GameObject* body = nullptr;
        for (const Transform* t = &object.transform(); t; t = t->parent()) {
            const GameObject& o = t->gameObject();
            if (occluders_.isSubject(&o)) return 0.0f;
            if (!body && o.GetComponent<Rigidbody>()) body = &o;
        }
        Vec3 lo, hi;
        worldBounds(m, mesh.boundsMin(), mesh.boundsMax(), lo, hi);
        return occluders_.touch(OccluderFade::keyOf(body ? body : &object),
                                occluders_.occludes(lo, hi));
    };
    bool fadedMeshes = false;
    auto add = [&](Batch& b, const Instance& in, const Vec3& centre, float radius) {
        fadedMeshes = fadedMeshes || in.fade > 0;
        (in.fade > 0                   ? b.faded
         : beyondShadows(centre, radius) ? b.plain
                                         : b.shadowed)
            .push_back(in);
    };

    // Keep the meshes alive for the frame even if a renderer drops its mesh meanwhile.
    std::vector<std::shared_ptr<Mesh>>& keep = f.keep;
    keep.clear();
    meshes_.compact();
    for (const auto& ref : meshes_) {
        MeshRenderer* r = ref.get();
        if (!r->isActiveAndEnabled()) continue;
        const std::shared_ptr<Mesh>& mesh = r->mesh();
        if (!mesh || mesh->indices.empty() || !(r->fade < 1)) continue;
        const Mat4 m = r->transform().localToWorldMatrix();
        const Vec3 centre = m.MultiplyPoint3x4((mesh->boundsMin() + mesh->boundsMax()) * 0.5f);
        const float radius =
            (mesh->boundsMax() - mesh->boundsMin()).magnitude() * 0.5f * maxScale(m);
        if (Vec3::Distance(centre, camPos) - radius > drawDistance) continue;
        if (!sphereVisible(planes, centre, radius)) continue;
        keep.push_back(mesh);
        const float fade = std::max(
            r->fade, fading ? objectFade(r->gameObject(), m, *mesh, centre, radius) : 0.0f);
        add(batchFor(*mesh, r->castShadows && !leavesShadow(r->fade), 0),
            instance(m, r->color, fade), centre, radius);
    }

    terrains_.compact();
    const Terrain* groundDrawn = nullptr;  // the first terrain drawn: it hides the water under it
    for (const auto& ref : terrains_) {
        Terrain* t = ref.get();
        if (!t->isActiveAndEnabled()) continue;
        const Vec3 origin = t->transform().position();
        const std::shared_ptr<Mesh>& ground = t->meshFor(camPos, pixelsPerUnit, drawDistance);
        if (!ground->indices.empty()) {
            if (!groundDrawn) groundDrawn = t;
            keep.push_back(ground);
            Batch& b = batchFor(*ground, true, 0);
            // Drawn chunk by chunk in the lit pass (see drawTerrain); one instance.
            b.terrain = t;
            b.origin = origin;
            b.shadowed.push_back(instance(Mat4::Translate(origin), Color::white()));
        }
        if (!t->drawTreesAndFoliage) continue;
        for (int k = 0; k < Terrain::KindCount; ++k) {
            const auto kind = static_cast<Terrain::Kind>(k);
            const bool foliage = kind == Terrain::Bushes || kind == Terrain::Grass;
            const auto& list = t->instances(kind);
            const std::shared_ptr<Mesh>& mesh = t->instanceMesh(kind);
            const float reach = std::min(drawDistance, kind == Terrain::Grass    ? kGrassDistance
                                                       : kind == Terrain::Bushes ? kBushDistance
                                                                                 : drawDistance);
            const float wind = kind == Terrain::Grass ? 0.08f : 0.015f;
            // The instances are in random order, so the first n are an even thinning.
            const std::size_t n = foliage
                                      ? static_cast<std::size_t>(static_cast<float>(list.size()) *
                                                                 quality.foliageDensity)
                                      : list.size();
            const float radius = (mesh->boundsMax() - mesh->boundsMin()).magnitude() * 0.5f;
            const Vec3 middle = (mesh->boundsMin() + mesh->boundsMax()) * 0.5f;
            // How far the wind can carry a plant's top (the vertex shader sways it).
            const float sway = wind * std::max(mesh->boundsMax().y, 0.0f) * 1.5f;
            // Trees and bushes fade when in the way (turned about y: square boxes around them).
            const bool fades = fading && kind != Terrain::Grass;
            const float across = std::max(
                std::max(std::fabs(mesh->boundsMin().x), std::fabs(mesh->boundsMax().x)),
                std::max(std::fabs(mesh->boundsMin().z), std::fabs(mesh->boundsMax().z)));
            const auto firstKey = static_cast<std::uint32_t>(k) *
                                  static_cast<std::uint32_t>(Terrain::kMaxScattered + 1);
            Batch* batch = nullptr;
            for (std::size_t i = 0; i < n; ++i) {
                const TerrainInstance& p = list[i];
                const Vec3 at = origin + p.position;
                const float r = radius * p.scale;
                if ((at - camPos).sqrMagnitude() > (reach + r) * (reach + r)) continue;
                if (!sphereVisible(planes, at + middle * p.scale, r)) continue;
                if (!batch) {
                    keep.push_back(mesh);
                    batch = &batchFor(*mesh, kind != Terrain::Grass, wind);
                }
                float fade = 0;
                if (fades && occluders_.mayOcclude(at + middle * p.scale, r)) {
                    const float side = across * p.scale;
                    const Vec3 lo(at.x - side, at.y + mesh->boundsMin().y * p.scale, at.z - side);
                    const Vec3 hi(at.x + side, at.y + mesh->boundsMax().y * p.scale, at.z + side);
                    fade = occluders_.touch({t, firstKey + static_cast<std::uint32_t>(i)},
                                            occluders_.occludes(lo, hi));
                }
                add(*batch,
                    instance(Mat4::TRS(at, Quat::Euler(0, p.yaw, 0), Vec3::one() * p.scale),
                             Color::white(), fade),
                    at + middle * p.scale, r + sway * p.scale);
            }
        }
    }

    waters_.compact();

    // --- pack the instances into one buffer: per batch the shadowed, the faded, the plain ---
    g.instances.clear();
    for (std::size_t i : f.order) {
        Batch& b = f.batches[i];
        // Instances move between the two lists as they come into and leave the shadow map's
        // reach: each list keeps room for all of them, so the split alone never allocates.
        const std::size_t all = b.shadowed.size() + b.faded.size() + b.plain.size();
        b.shadowed.reserve(all);
        b.faded.reserve(all);
        b.plain.reserve(all);
        b.first = g.instances.size();
        g.instances.insert(g.instances.end(), b.shadowed.begin(), b.shadowed.end());
        g.instances.insert(g.instances.end(), b.faded.begin(), b.faded.end());
        g.instances.insert(g.instances.end(), b.plain.begin(), b.plain.end());
    }
    // Rivers before sheets: water writes depth, so where a river runs out into a lake
    // the one surface a pixel shows is blended once, never twice. Two passes over the
    // waters rather than a stable partition, which would take a buffer from the heap.
    f.waterDraws.clear();
    for (const bool rivers : {true, false}) {
        for (const auto& ref : waters_) {
            Water* w = ref.get();
            if (!w->isActiveAndEnabled() || (w->shape == WaterShape::River) != rivers) continue;
            const Mat4 toWorld = w->transform().localToWorldMatrix();
            // Without what lies wholly under the ground: the depth test would throw those
            // pixels away one by one, after the driver had set up and walked every triangle.
            const std::shared_ptr<Mesh>& mesh = w->drawnMesh(groundDrawn, toWorld);
            keep.push_back(mesh);
            f.waterDraws.push_back({w, mesh.get(), g.instances.size()});
            g.instances.push_back(instance(toWorld, Color::white()));
        }
    }
    // Skinned meshes: one call each (every renderer has its own bones), not culled, as
    // the bones may carry the skin far from the renderer's own bounds.
    f.skinDraws.clear();
    g.bones.clear();
    bool fadedSkins = false;
    {
        f.skins.clear();
        world_.FindObjectsOfType<SkinnedMeshRenderer>(f.skins);
        auto warnOnce = [&](const SkinnedMeshRenderer& r, const std::string& what) {
            if (g.warnedSkins.insert(r.gameObject().name + "\n" + r.mesh).second) {
                log::warning("SkinnedMeshRenderer on '" + r.gameObject().name + "': " + what +
                             "; it is not drawn");
            }
        };
        for (SkinnedMeshRenderer* r : f.skins) {
            if (!r->enabled()) continue;
            std::shared_ptr<Mesh> mesh = SkinnedMeshLibrary::Find(r->mesh);
            if (!mesh) {
                warnOnce(*r, "no skinned mesh named '" + r->mesh + "' was added");
                continue;
            }
            if (!mesh->skinned()) {
                warnOnce(*r, "the mesh '" + r->mesh + "' has no bone weights");
                continue;
            }
            if (r->boneCount() > Mesh::kMaxBones) {
                warnOnce(*r, std::to_string(r->boneCount()) + " bones, more than the " +
                                 std::to_string(Mesh::kMaxBones) + " the GPU skins");
                continue;
            }
            if (mesh->indices.empty() || !(r->fade < 1)) continue;
            r->ComputeBoneMatrices(f.matrices);
            // Bones the mesh names but the renderer lacks stay where they were bound.
            f.matrices.resize(Mesh::kMaxBones, Mat4::identity());
            // A skin wholly out of view and out of the shadow map's reach is left out.
            const Mat4 world = r->transform().localToWorldMatrix();
            bool seen = true, casts = shadows && !leavesShadow(r->fade);
            SkinBound& bound = g.skinBounds[mesh->id()];
            if (bound.version != mesh->version) bound = skinBound(*mesh);
            if (bound.bounded) {
                const Vec3 centre = world.MultiplyPoint3x4(Vec3::zero());
                const float radius = skinReach(f.matrices, bound.far) * maxScale(world);
                seen = Vec3::Distance(centre, camPos) - radius <= drawDistance &&
                       sphereVisible(planes, centre, radius);
                casts = casts && !beyondShadows(centre, radius);
            }
            if (!seen && !casts) continue;
            const std::size_t skinFirst = g.instances.size(), bonesFirst = g.bones.size() / 16;
            for (const Mat4& m : f.matrices) g.bones.insert(g.bones.end(), m.m, m.m + 16);
            float fade = r->fade;
            if (fading) {
                const Vec3 centre =
                    world.MultiplyPoint3x4((mesh->boundsMin() + mesh->boundsMax()) * 0.5f);
                const float radius =
                    (mesh->boundsMax() - mesh->boundsMin()).magnitude() * 0.5f * maxScale(world);
                fade = std::max(fade, objectFade(r->gameObject(), world, *mesh, centre, radius));
            }
            g.instances.push_back(instance(world, Color::white(), fade));
            f.skinDraws.push_back({mesh.get(), skinFirst, bonesFirst, seen, casts, fade > 0});
            fadedSkins = fadedSkins || (seen && fade > 0);
            keep.push_back(std::move(mesh));
        }
    }
    occluders_.end(world_.clock().unscaledDeltaTime);

    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instances.size() * sizeof(Instance)),
                 g.instances.data(), GL_STREAM_DRAW);

    // `count` instances from `first`, indices [firstIndex, firstIndex + indexCount) (all: −1).
    auto draw = [&](const Mesh& mesh, std::size_t first, std::size_t count,
                    std::size_t firstIndex = 0, std::ptrdiff_t indexCount = -1) {
        GpuMesh& gm = g.upload(mesh);
        const GLsizei indices = indexCount < 0 ? gm.indexCount : static_cast<GLsizei>(indexCount);
        if (!indices || !count) return;
        glBindVertexArray(gm.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
        const std::size_t base = first * sizeof(Instance);
        for (GLuint c = 0; c < 4; ++c) {
            glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  offsetPtr(base + c * 16));
        }
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              offsetPtr(base + offsetof(Instance, tint)));
        glVertexAttribPointer(11, 1, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              offsetPtr(base + offsetof(Instance, fade)));
        glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT,
                                offsetPtr(firstIndex * sizeof(std::uint32_t)),
                                static_cast<GLsizei>(count));
        ++current_.drawCalls;
        current_.triangles +=
            static_cast<std::int64_t>(indices / 3) * static_cast<std::int64_t>(count);
    };

    // Every skinned mesh of the pass, or only the faded (1) or the solid ones (0).
    auto drawSkins = [&](Shader& s, bool shadowPass, int faded = -1) {
        const GLint bonesAt = s.uniform("u_bones");
        for (const SkinDraw& d : f.skinDraws) {
            if (!(shadowPass ? d.casts : d.seen)) continue;
            if (faded >= 0 && d.faded != (faded == 1)) continue;
            glUniformMatrix4fv(bonesAt, Mesh::kMaxBones, GL_FALSE, g.bones.data() + d.bones * 16);
            draw(*d.mesh, d.first, 1);
        }
    };

    // The shadowed programs of this quality level: its filter's taps.
    const bool oneTap = quality.shadowTaps == 1;
    Shader& litShadowed = oneTap ? g.litOneTap : g.lit;
    Shader& skinnedShadowed = oneTap ? g.skinnedOneTap : g.skinned;
    Shader* bound = nullptr;
    // Switch between the two lit programs only when a draw needs the other one.
    auto useLit = [&](bool shadowed, float wind) {
        Shader& s = shadowed ? litShadowed : g.litPlain;
        if (bound != &s) {
            s.use();
            bound = &s;
        }
        glUniform1f(s.uniform("u_wind"), wind);
    };
    // A terrain chunk by chunk, in the mesh's order, runs of neighbours that are drawn alike in
    // one call each. Into the shadow map only the chunks within its reach; in the scene only
    // those in view, shadowed or plain by whether the shadow map reaches them.
    auto drawTerrain = [&](const Batch& b, bool shadowPass) {
        std::size_t runStart = 0, runCount = 0;
        bool runShadowed = false;
        auto flush = [&] {
            if (!runCount) return;
            if (!shadowPass) useLit(runShadowed, b.wind);
            draw(*b.mesh, b.first, 1, runStart, static_cast<std::ptrdiff_t>(runCount));
            runCount = 0;
        };
        for (const TerrainLod::Chunk& c : b.terrain->chunks()) {
            const Vec3 lo = b.origin + c.min, hi = b.origin + c.max;
            const Vec3 centre = (lo + hi) * 0.5f;
            const float radius = (hi - lo).magnitude() * 0.5f;
            const bool reached = !beyondShadows(centre, radius);
            if (shadowPass ? !reached : !sphereVisible(planes, centre, radius)) {
                flush();
                continue;
            }
            const bool shadowed = !shadowPass && reached;
            if (runCount && (shadowed != runShadowed || runStart + runCount != c.firstIndex))
                flush();
            if (!runCount) {
                runStart = c.firstIndex;
                runShadowed = shadowed;
            }
            runCount += c.indexCount;
        }
        flush();
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // our triangles are clockwise seen from the front
    glDisable(GL_SCISSOR_TEST);

    // --- shadow map ---
    if (shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
        glViewport(0, 0, g.shadowSize, g.shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        g.depth.use();
        glUniformMatrix4fv(g.depth.uniform("u_viewProj"), 1, GL_FALSE, lightViewProj.data());
        glUniform1f(g.depth.uniform("u_time"), time);
        // Only what the shadow map reaches can cast into it: the plain instances lie wholly
        // outside its box.
        for (std::size_t i : f.order) {
            const Batch& b = f.batches[i];
            if (!b.castsShadows) continue;
            glUniform1f(g.depth.uniform("u_wind"), b.wind);
            if (b.terrain) {
                if (quality.terrainShadows) drawTerrain(b, true);
            } else {
                // The faded ones too, whole: a dithered tree still casts its full shadow.
                draw(*b.mesh, b.first, b.shadowed.size() + b.faded.size());
            }
        }
        if (!f.skinDraws.empty()) {
            g.skinnedDepth.use();
            glUniformMatrix4fv(g.skinnedDepth.uniform("u_viewProj"), 1, GL_FALSE,
                               lightViewProj.data());
            drawSkins(g.skinnedDepth, true);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // --- the scene ---
    const int sceneW = std::max(
        1, static_cast<int>(std::lround(static_cast<float>(width) * quality.resolutionScale)));
    const int sceneH = std::max(
        1, static_cast<int>(std::lround(static_cast<float>(height) * quality.resolutionScale)));
    const bool scaled = sceneW != width || sceneH != height;
    const bool offscreen = scaled || !g.windowDepth;
    if (offscreen) {
        g.ensureSceneTarget(sceneW, sceneH);
        glBindFramebuffer(GL_FRAMEBUFFER, g.sceneFbo);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, sceneW, sceneH);
    const Color clear =
        camera->clearFlags == CameraClear::SolidColor ? camera->backgroundColor : air->skyHorizon;
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    auto airUniforms = [&](Shader& s) {
        uniform3(s, "u_camPos", camPos);
        uniform3(s, "u_lightDir", lightDir);
        uniform3(s, "u_lightColor", lightColor);
        uniform3(s, "u_ambSky", air->ambientSky);
        uniform3(s, "u_ambGround", air->ambientGround);
        uniform3(s, "u_fogColor", air->fogColor);
        glUniform1f(s.uniform("u_fogDensity"), fogDensity);
    };

    // The lit look, shared by plain and skinned meshes, with and without the shadow map.
    auto litUniforms = [&](Shader& s, bool shadowed) {
        s.use();
        airUniforms(s);
        glUniformMatrix4fv(s.uniform("u_viewProj"), 1, GL_FALSE, viewProj.data());
        glUniform1f(s.uniform("u_time"), time);
        if (!shadowed) return;
        glUniformMatrix4fv(s.uniform("u_lightViewProj"), 1, GL_FALSE, lightViewProj.data());
        glUniform1f(s.uniform("u_shadowStrength"),
                    light ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f);
        glUniform1f(s.uniform("u_shadowTexel"),
                    1.0f / static_cast<float>(std::max(g.shadowSize, 1)));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, g.shadowTexture);
        glUniform1i(s.uniform("u_shadowMap"), 1);
        glActiveTexture(GL_TEXTURE0);
    };
    if (shadows) litUniforms(litShadowed, true);
    if (fadedMeshes) litUniforms(shadows ? g.litFaded : g.litFadedPlain, shadows);
    litUniforms(g.litPlain, false);
    // Near to far as far as it goes without breaking batches: the characters first (the
    // player's close to the camera), then props and plants, the ground last, so that the depth
    // test spares the later ones the pixels the earlier ones cover (the same picture; only
    // exact depth ties could fall the other way).
    if (!f.skinDraws.empty()) {
        Shader& s = shadows ? skinnedShadowed : g.skinnedPlain;
        litUniforms(s, shadows);
        drawSkins(s, false, fadedSkins ? 0 : -1);
        bound = &s;
        if (fadedSkins) {
            Shader& sf = shadows ? g.skinnedFaded : g.skinnedFadedPlain;
            litUniforms(sf, shadows);
            drawSkins(sf, false, 1);
            bound = &sf;
        }
    } else {
        bound = &g.litPlain;
    }
    for (std::size_t i : f.order) {
        const Batch& b = f.batches[i];
        if (b.terrain) continue;
        if (!b.shadowed.empty()) {
            useLit(true, b.wind);
            draw(*b.mesh, b.first, b.shadowed.size());
        }
        if (!b.faded.empty()) {
            Shader& s = shadows ? g.litFaded : g.litFadedPlain;
            if (bound != &s) {
                s.use();
                bound = &s;
            }
            glUniform1f(s.uniform("u_wind"), b.wind);
            draw(*b.mesh, b.first + b.shadowed.size(), b.faded.size());
        }
        if (!b.plain.empty()) {
            useLit(false, b.wind);
            draw(*b.mesh, b.first + b.shadowed.size() + b.faded.size(), b.plain.size());
        }
    }
    for (std::size_t i : f.order) {
        const Batch& b = f.batches[i];
        if (b.terrain) drawTerrain(b, false);
    }

    // --- the sky: on the far plane, so only where nothing solid was drawn ---
    // Rows the ground is sure to hide are left out altogether: the driver would walk
    // their pixels only to throw every one away at the depth test.
    const int skyFrom = camera->clearFlags == CameraClear::Sky && groundDrawn
                            ? firstSkyRow(*groundDrawn, viewProj, camPos,
                                          camera->transform().forward().normalized(),
                                          camera->nearClipPlane, drawDistance, sceneW, sceneH)
                            : 0;
    if (camera->clearFlags == CameraClear::Sky && skyFrom < sceneH) {
        if (skyFrom > 0) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, skyFrom, sceneW, sceneH - skyFrom);
        }
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        g.sky.use();
        const Mat4 invViewProj =
            (Mat4::Perspective(camera->fieldOfView, aspect, 0.1f, 10.0f) * view).inverse();
        glUniformMatrix4fv(g.sky.uniform("u_invViewProj"), 1, GL_FALSE, invViewProj.data());
        uniform3(g.sky, "u_camPos", camPos);
        uniform3(g.sky, "u_lightDir", lightDir);
        uniform3(g.sky, "u_lightColor", lightColor);
        uniform3(g.sky, "u_top", air->skyTop);
        uniform3(g.sky, "u_horizon", air->skyHorizon);
        uniform3(g.sky, "u_below", air->skyBelow);
        glUniform1f(g.sky.uniform("u_glow"), air->sunGlow);
        glBindVertexArray(g.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++current_.drawCalls;
        ++current_.triangles;
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glDisable(GL_SCISSOR_TEST);
    }

    // --- water: translucent, after everything solid ---
    if (!f.waterDraws.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        g.water.use();
        airUniforms(g.water);
        glUniformMatrix4fv(g.water.uniform("u_viewProj"), 1, GL_FALSE, viewProj.data());
        glUniform1f(g.water.uniform("u_time"), time);
        uniform3(g.water, "u_skyColor", Color::Lerp(air->skyHorizon, air->skyTop, 0.35f));
        for (const WaterDraw& w : f.waterDraws) {
            const Color c = w.water->color;
            glUniform4f(g.water.uniform("u_color"), c.r, c.g, c.b, c.a);
            glUniform1f(g.water.uniform("u_waveHeight"), w.water->waveHeight);
            glUniform1f(g.water.uniform("u_waveLength"), w.water->waveLength);
            glUniform1f(g.water.uniform("u_waveSpeed"), w.water->waveSpeed);
            draw(*w.mesh, w.first, 1);
        }
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
    }

    // --- 3D text: every text in one call, those drawn over the scene in one more ---
    texts_.compact();
    if (!texts_.empty() && !g.fontTried) {
        g.fontTried = true;
        if (g.font.load()) {
            // One channel of coverage in the red channel.
            g.fontTexture = Gpu::makeTexture(g.font.width(), g.font.height(), GL_R8, GL_RED,
                                             g.font.pixels().data(), true);
        }
    }
    auto drawTexts = [&](bool overlay) {
        g.textVertices.clear();
        if (g.font.loaded()) {
            const Quat camRot = camera->transform().rotation();
            const float lineHeight = g.font.pixelHeight() * 1.15f;
            for (const auto& ref : texts_) {
                TextMesh* t = ref.get();
                if (!t->isActiveAndEnabled() || t->text.empty() || t->overlay != overlay) continue;
                const Vec3 origin = t->transform().position();
                if (Vec3::Distance(origin, camPos) > drawDistance) continue;
                const Vec3 right = t->billboard ? camRot * Vec3::right() : t->transform().right();
                const Vec3 up = t->billboard ? camRot * Vec3::up() : t->transform().up();
                const float scale =
                    t->characterSize / g.font.pixelHeight() * t->transform().lossyScale().y;
                const Color32 c = Color32::FromColor(t->color);
                std::vector<std::string_view>& lines = f.lines;
                lines.clear();
                std::string_view rest = t->text;
                for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos;
                     rest.remove_prefix(nl + 1)) {
                    lines.push_back(rest.substr(0, nl));
                }
                lines.push_back(rest);
                const float blockH = lineHeight * static_cast<float>(lines.size());
                for (std::size_t li = 0; li < lines.size(); ++li) {
                    const float baseline = -blockH * 0.5f + g.font.pixelHeight() * 0.8f +
                                           lineHeight * static_cast<float>(li);
                    const float half = g.font.lineWidth(lines[li]) * 0.5f;
                    float x = 0;
                    FontAtlas::Quad q{};
                    for (char ch : lines[li]) {
                        if (!g.font.glyph(ch, x, q)) continue;
                        auto corner = [&](float px, float py, float s, float tt) {
                            const Vec3 p = origin + right * ((px - half) * scale) -
                                           up * ((baseline + py) * scale);
                            return TextVertex{{p.x, p.y, p.z}, {c.r, c.g, c.b, c.a}, {s, tt}};
                        };
                        const TextVertex a = corner(q.x0, q.y0, q.s0, q.t0),
                                         b = corner(q.x1, q.y0, q.s1, q.t0);
                        const TextVertex cc = corner(q.x1, q.y1, q.s1, q.t1),
                                         d = corner(q.x0, q.y1, q.s0, q.t1);
                        g.textVertices.insert(g.textVertices.end(), {a, b, cc, a, cc, d});
                    }
                }
            }
        }
        if (!g.textVertices.empty()) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            if (overlay) glDisable(GL_DEPTH_TEST);
            g.text.use();
            airUniforms(g.text);
            glUniformMatrix4fv(g.text.uniform("u_viewProj"), 1, GL_FALSE, viewProj.data());
            glBindTexture(GL_TEXTURE_2D, g.fontTexture);
            glUniform1i(g.text.uniform("u_atlas"), 0);
            glBindVertexArray(g.textVao);
            glBindBuffer(GL_ARRAY_BUFFER, g.textVbo);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(g.textVertices.size() * sizeof(TextVertex)),
                         g.textVertices.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.textVertices.size()));
            ++current_.drawCalls;
            current_.triangles += static_cast<std::int64_t>(g.textVertices.size() / 3);
            if (overlay) glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
            glDisable(GL_BLEND);
        }
    };
    drawTexts(false);

    // --- particles: every system in one call, soft discs facing the camera ---
    g.particleVertices.clear();
    {
        std::vector<ParticleSystem*>& systems = f.systems;
        systems.clear();
        world_.FindObjectsOfType<ParticleSystem>(systems);
        const Quat camRot = camera->transform().rotation();
        const Vec3 right = camRot * Vec3::right(), up = camRot * Vec3::up();
        for (ParticleSystem* ps : systems) {
            if (!ps->enabled() || ps->particles().empty()) continue;
            const bool local = ps->simulationSpace == ParticleSpace::Local;
            const Mat4 toWorld = ps->transform().localToWorldMatrix();
            for (const ParticleSystem::Particle& p : ps->particles()) {
                const Vec3 at = local ? toWorld.MultiplyPoint3x4(p.position) : p.position;
                const float half = p.size * 0.5f;
                if (!sphereVisible(planes, at, half)) continue;
                const Color32 c = Color32::FromColor(p.color);
                auto corner = [&](float x, float y) {
                    const Vec3 v = at + right * (x * half) + up * (y * half);
                    return TextVertex{
                        {v.x, v.y, v.z}, {c.r, c.g, c.b, c.a}, {x * 0.5f + 0.5f, y * 0.5f + 0.5f}};
                };
                const TextVertex a = corner(-1, -1), b = corner(1, -1), cc = corner(1, 1),
                                 d = corner(-1, 1);
                g.particleVertices.insert(g.particleVertices.end(), {a, b, cc, a, cc, d});
            }
        }
    }
    if (!g.particleVertices.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        g.particle.use();
        airUniforms(g.particle);
        glUniformMatrix4fv(g.particle.uniform("u_viewProj"), 1, GL_FALSE, viewProj.data());
        glBindVertexArray(g.textVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.textVbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(g.particleVertices.size() * sizeof(TextVertex)),
                     g.particleVertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.particleVertices.size()));
        ++current_.drawCalls;
        current_.triangles += static_cast<std::int64_t>(g.particleVertices.size() / 3);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
    }
    // Texts drawn over the scene come last, so neither bodies nor flames hide them.
    drawTexts(true);
    glBindVertexArray(0);

    glViewport(0, 0, width, height);
    if (scaled) {
        // Stretched by two opaque triangles that cover the window exactly, sampled as a blit
        // samples it (each pixel's centre, filtered): the driver's blit costs more for the same
        // picture, and one larger triangle clipped to the window costs its rasteriser more.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        g.upscale.use();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, g.sceneColor);
        glUniform1i(g.upscale.uniform("u_scene"), 0);
        glBindVertexArray(g.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 6);  // not counted: it stands for the blit it replaced
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    } else if (offscreen) {
        // A window without a depth buffer: the scene was drawn at its size off-screen.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    keep.clear();
}

void Renderer::present() {
    if (!drawing() || !ensureGpu()) {
        for (const std::string& path : screenshots_) {
            log::error("cannot save the screenshot " + path +
                       ": nothing is being drawn (no window)");
        }
        screenshots_.clear();
        return;
    }
    Gpu& g = *gpu_;
    const int width = std::max(window_->width(), 1), height = std::max(window_->height(), 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    if (!sceneDrawn_) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Only what changes the picture: fully transparent triangles would be blended pixel by
    // pixel into what is already there.
    // Sprites in pieces pay only into a window without a depth buffer (a scaled level's): into
    // one with, the driver's work for each extra triangle costs more than the texels it saves.
    if (!g.uiCull.keepVisible(ui_, !g.windowDepth)) {
        if (!g.warnedUi) log::warning("UI draw list points past the end of its indices or vertices; skipped");
        g.warnedUi = true;
    }
    const std::vector<UiRun>& uiRuns = g.uiCull.runs();
    if (!uiRuns.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const float sw = static_cast<float>(std::max(Screen::width(), 1));
        const float sh = static_cast<float>(std::max(Screen::height(), 1));
        g.uiPlain.use();
        glUniform2f(g.uiPlain.uniform("u_screen"), sw, sh);
        g.ui.use();
        glUniform2f(g.ui.uniform("u_screen"), sw, sh);
        glUniform1i(g.ui.uniform("u_texture"), 0);
        bool plain = false;
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(g.uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
        const std::vector<UiVertex>& uiVertices = g.uiCull.vertices();
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)),
                     uiVertices.data(), GL_STREAM_DRAW);
        const std::vector<std::uint32_t>& uiIndices = g.uiCull.indices();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(uiIndices.size() * sizeof(std::uint32_t)),
                     uiIndices.data(), GL_STREAM_DRAW);
        const float toDrawableX = static_cast<float>(width) / sw,
                    toDrawableY = static_cast<float>(height) / sh;
        for (const UiRun& run : uiRuns) {
            const UiDrawCommand& cmd = run.command;
            if (run.plain != plain) {
                plain = run.plain;
                (plain ? g.uiPlain : g.ui).use();
            }
            if (cmd.clipW > 0 && cmd.clipH > 0) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(
                    static_cast<GLint>(std::floor(cmd.clipX * toDrawableX)),
                    static_cast<GLint>(std::floor((sh - cmd.clipY - cmd.clipH) * toDrawableY)),
                    static_cast<GLsizei>(std::ceil(cmd.clipW * toDrawableX)),
                    static_cast<GLsizei>(std::ceil(cmd.clipH * toDrawableY)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            if (!plain) glBindTexture(GL_TEXTURE_2D, g.uiTexture(cmd.texture));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                           offsetPtr(cmd.firstIndex * sizeof(std::uint32_t)));
            ++current_.drawCalls;
            current_.triangles += cmd.indexCount / 3;
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }

    for (const std::string& path : screenshots_) writePng(path, readPixels());
    screenshots_.clear();

    window_->swap();
    // A threaded driver (llvmpipe) rasterises after the calls return, and an off-screen swap
    // waits for nothing: without a wait here frames would queue up unseen, the frame times would
    // leave their drawing out, and now and then one frame would pay for all of them. Waiting
    // for the frame before this one keeps one in flight, as a display's swap chain does, so
    // that each frame's time includes its share of the drawing.
    GLsync& fence = g.presented;
    if (fence) {
        constexpr GLuint64 kWaitNs = 2'000'000'000;
        glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNs);
        glDeleteSync(fence);
    }
    fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    last_ = current_;
    ++framesDrawn_;
    if (g.frame % 60 == 0) g.purge();
}

Image Renderer::readPixels() const {
    if (!drawing()) return Image();
    const int width = std::max(window_->width(), 1), height = std::max(window_->height(), 1);
    Image raw(width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.rgba.data());
    // GL's rows start at the bottom; images start at the top.
    Image out(width, height);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(raw.rgba.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                    out.rgba.data() + static_cast<std::size_t>(y) * row);
    }
    // The frame is opaque whatever translucent things wrote into its alpha.
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return out;
}

bool Renderer::writePng(const std::string& path, const Image& image) {
    if (image.width <= 0 || image.height <= 0) {
        log::error("cannot save the screenshot " + path + ": no picture");
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        log::error("cannot write the screenshot " + path);
        return false;
    }
    log::info("screenshot saved: " + path);
    return true;
}

}  // namespace ew
