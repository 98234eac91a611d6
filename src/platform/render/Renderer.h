#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ComponentList.h"
#include "platform/core/Handle.h"
#include "platform/core/Image.h"
#include "platform/core/Subsystem.h"
#include "platform/render/OccluderFade.h"
#include "platform/ui/UiDrawList.h"

namespace ew {

class World;
class Window;
class MeshRenderer;
class Terrain;
class Water;
class TextMesh;

/// What the last frame cost the GPU.
struct RenderStats {
    int drawCalls = 0;
    std::int64_t triangles = 0;
};

/// The GL ES 3.0 renderer: a world service (`world.service<Renderer>()`) that
/// draws the scene through the main camera in the render phase (priority 100,
/// so services with a lower priority, such as the UI, run their render step
/// first), and the UI draw list over it in `present`, which the game loop calls
/// after the frame (after the GUI pass) and which also shows the frame and takes
/// screenshots.
///
/// It draws only while attached to an open window (`attach`); without one it
/// does nothing at all, so headless runs need no GL. Mesh renderers, terrains,
/// water and texts register themselves when enabled.
///
/// Per frame: the shadow map (quality levels with shadows; only what lies in its
/// box), then every mesh renderer grouped by mesh into instanced calls, the
/// terrains (runs of chunks in view, chunk detail by heightmap pixel error), trees
/// and foliage (instanced per kind), every enabled SkinnedMeshRenderer (one call
/// each, its mesh from the SkinnedMeshLibrary, skinned on the GPU with its current
/// bone matrices, in the shadow map too), the sky where nothing solid was drawn,
/// water, 3D text (one call), all fogged; the 3D part at the quality level's
/// resolution scale. What the shadow map cannot reach is lit without sampling it.
/// A steady frame allocates nothing.
class Renderer : public Subsystem {
  public:
    explicit Renderer(World& world);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    int priority() const override { return 100; }
    void render() override;

    /// Draw into this window's GL context from now on (nullptr: stop drawing, and
    /// free every GL object while the context is still there).
    void attach(Window* window);
    /// True while attached to an open window (and the shaders have not failed).
    bool drawing() const;
    /// Free every GL object (the window calls this before it closes its context).
    void releaseGpu();

    /// Draw the UI draw list over the scene, save a requested screenshot and show
    /// the frame. Called once per frame after World::Tick.
    void present();

    /// The list the UI fills during the frame (window pixels, origin top left).
    /// The UI clears and refills it each frame; the renderer only reads it.
    UiDrawList& uiDrawList() { return ui_; }
    /// The window's size in pixels (the headless size when there is no window).
    int screenWidth() const;
    int screenHeight() const;

    /// Save the next presented frame as a PNG at `path` (after the UI is drawn).
    void requestScreenshot(std::string path);
    /// The pixels of the frame drawn so far (call before present), rows from the
    /// top; an empty image when not drawing.
    Image readPixels() const;
    /// Write `image` as a PNG; false (logged) if the file cannot be written.
    static bool writePng(const std::string& path, const Image& image);

    /// Draw calls and triangles of the last presented frame.
    const RenderStats& lastFrame() const { return last_; }
    /// Frames drawn since start.
    std::int64_t framesDrawn() const { return framesDrawn_; }
    /// What is drawn faded because it stands between the main camera and what the
    /// camera keeps in view (Camera::keepInView): objects by OccluderFade::keyOf
    /// (a body with a Rigidbody, such as a monster, fades as one: its object's key),
    /// a terrain's trees and bushes by (terrain, kind × (Terrain::kMaxScattered + 1)
    /// + index). Shadows are drawn whole; terrain, grass and water never fade.
    const OccluderFade& occluders() const { return occluders_; }

    // Registration (components do this when enabled and disabled).
    void add(MeshRenderer* r);
    void remove(MeshRenderer* r);
    void add(Terrain* t);
    void remove(Terrain* t);
    void add(Water* w);
    void remove(Water* w);
    void add(TextMesh* t);
    void remove(TextMesh* t);

  private:
    struct Gpu;
    struct Batch;

    bool ensureGpu();
    void drawScene();

    World& world_;
    Window* window_ = nullptr;
    std::unique_ptr<Gpu> gpu_;
    bool gpuFailed_ = false;
    UiDrawList ui_;
    ComponentList<MeshRenderer> meshes_;
    ComponentList<Terrain> terrains_;
    ComponentList<Water> waters_;
    ComponentList<TextMesh> texts_;
    std::vector<std::string> screenshots_;
    OccluderFade occluders_;
    RenderStats current_, last_;
    std::int64_t framesDrawn_ = 0;
    bool sceneDrawn_ = false;
};

}  // namespace ew
