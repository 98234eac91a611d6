#pragma once

#include <memory>
#include <vector>

#include "platform/core/ComponentList.h"
#include "platform/core/Handle.h"
#include "platform/core/Image.h"
#include "platform/core/Subsystem.h"
#include "platform/math/Color32.h"
#include "platform/ui/Rect.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/VertexBuilder.h"

namespace ew {
class Component;
class World;
class GameObject;
}  // namespace ew

namespace ew::ui {

class Canvas;
class CanvasGroup;
class Graphic;
class ICanvasElement;
class RectMask2D;
class RectTransform;

/// The UI service of a world (`world.service<UiSystem>()`, made by the first
/// canvas). Priority 50: in the events phase it runs after the window has read
/// the devices, and in the render phase before the renderer (100).
///
///  - Events phase: lays the canvases out for the window size (ew::Screen)
///    and routes this frame's PointerInput samples to the pointer handlers.
///  - Render phase: builds the draw list of every enabled root canvas, lowest
///    `sortingOrder` first, each in hierarchy order; the GUI pass (OnGUI,
///    GUI::DrawTexture) then appends to the same list. The list is the
///    renderer's (Renderer::uiDrawList()) when the world has a renderer, else
///    the service's own, so headless runs and tests can read it.
class UiSystem : public Subsystem {
  public:
    explicit UiSystem(World& world);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    int priority() const override { return 50; }
    void beginFrame() override;
    void render() override;
    void sceneUnloading() override;

    /// The pointer routing (its drag threshold, the state of each pointer).
    UiEvents& events() { return events_; }
    /// The list being filled this frame (see above).
    UiDrawList& drawList();

    /// Set the window size the UI lays out for (ew::Screen), for tests and
    /// headless runs; the window does it itself when it opens or is resized.
    void setScreenSize(int width, int height);
    /// Bring every canvas's layout up to date now (the UI also does it each frame).
    void updateLayout();

    /// The topmost graphic that catches the pointer at a window pixel (origin
    /// top left), or nullptr: a raycast target, enabled, on an active object,
    /// whose (possibly turned) rectangle holds the point and whose masks let it through.
    Graphic* raycast(Vec2 windowPixel);
    /// Every such graphic, topmost first.
    void raycastAll(Vec2 windowPixel, std::vector<Graphic*>& out);

    /// Add a textured quad to the draw list in window pixels (the GUI pass).
    /// `uv` is in texture space (y down). The texture must live until the frame is drawn.
    void drawGuiQuad(const Rect& pixels, const ew::Image* texture, const Rect& uv, Color32 color);

    /// Canvases register themselves while enabled.
    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);

  private:
    struct Entry {
        Graphic* graphic;
        Rect clip;  // window pixels
        bool clipped;
        float alpha;     // the product of the CanvasGroup alphas above it
        bool raycasts;   // no CanvasGroup above it blocks the pointer
        bool effects;    // mesh effects on its object: built every frame
        bool raw;        // a RawImage, whose texture is kept alive until drawn
        const Canvas* root;  // the root canvas it is drawn on
        float scaleFactor;   // that canvas's, this frame
    };
    struct Group {
        float alpha = 1;
        bool raycasts = true;
    };

    // The canvases' trees as last seen, in drawing order (each object before
    // its children), with what the visit needs from each object's components,
    // so that a frame finds its graphics without searching components. Before
    // each use the live trees are compared with it (objects, their components
    // and children, by address and serial); any difference and it is made again.
    struct CachedNode {
        GameObject* object;
        std::uint64_t serial;
        std::uint32_t end;  // one past the last node of its subtree
        std::uint32_t firstComponent, componentCount;
        std::uint32_t firstGraphic, graphicCount;
        std::uint32_t firstElement, elementCount;
        std::uint32_t childCount;
        std::uint64_t checked;  // the comparison that last found it as it is
        const CanvasGroup* group;  // the object's first of each, or nullptr
        const RectMask2D* mask;
        const RectTransform* rect;
    };
    struct CachedComponent {
        const Component* component;
        std::uint64_t serial;
    };
    struct CachedGraphic {
        Graphic* graphic;
        bool effects;
        bool raw;
    };
    struct CachedElement {
        Component* component;
        ICanvasElement* element;
    };

    void sortedRootCanvases(std::vector<Canvas*>& out);
    /// Every drawable graphic in drawing order; with `prepare`, canvas elements
    /// update their look first.
    void collect(std::vector<Entry>& out, bool prepare);
    /// Bring the remembered trees up to date with the live ones.
    void refreshTree(const std::vector<Canvas*>& roots);
    bool treeMatches(GameObject& o, std::uint32_t& node);
    void record(GameObject& o);
    /// Visit node `i` and its subtree; returns the node after the subtree.
    std::uint32_t visit(std::uint32_t i, const Rect* clip, Group group, const Canvas& root,
                        float scaleFactor, std::vector<Entry>& out, bool prepare);
    void emit(const Entry& e, UiDrawList& list);
    void append(UiDrawList& list, const ew::Image* texture, const Rect* clip,
                const std::vector<UiVertex>& vertices, const std::vector<std::uint32_t>& indices);

    World& world_;
    UiEvents events_;
    UiDrawList ownList_;
    ComponentList<Canvas> canvases_;
    std::vector<Entry> entries_;
    std::vector<Entry> batch_;  // the pointer targets while this frame's samples are routed
    bool inBatch_ = false;
    VertexBuilder builder_;
    std::vector<std::shared_ptr<const ew::Image>> keepAlive_;
    // Kept from frame to frame so that a steady UI allocates nothing.
    std::vector<Canvas*> layoutRoots_, collectRoots_;
    std::vector<Canvas*> treeRoots_;
    std::vector<CachedNode> nodes_;
    std::uint64_t treeCheck_ = 0;  // counts the comparisons
    std::vector<CachedComponent> nodeComponents_;
    std::vector<CachedGraphic> nodeGraphics_;
    std::vector<CachedElement> nodeElements_;
    bool collecting_ = false;
    int layoutWidth_ = 0, layoutHeight_ = 0;
};

}  // namespace ew::ui
