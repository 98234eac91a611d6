#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/PointerInput.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Mat4.h"
#include "platform/math/Mathf.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/BaseMeshEffect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasElement.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiAtlas.h"

namespace ew::ui {

UiSystem::UiSystem(World& world) : world_(world), events_(*this) {}

UiSystem::~UiSystem() = default;

UiDrawList& UiSystem::drawList() {
    if (Renderer* r = world_.findService<Renderer>()) return r->uiDrawList();
    return ownList_;
}

void UiSystem::addCanvas(Canvas& c) { canvases_.add(&c); }

void UiSystem::removeCanvas(Canvas& c) { canvases_.remove(&c); }

void UiSystem::setScreenSize(int width, int height) {
    Screen::setSize(width, height);
    updateLayout();
}

void UiSystem::sortedRootCanvases(std::vector<Canvas*>& out) {
    out.clear();
    canvases_.compact();
    for (const Ref<Canvas>& r : canvases_) {
        Canvas* c = r.get();
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    }
    // Serials are unique, so this order is total and a plain sort (which needs no buffer, unlike
    // a stable one) gives it.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->gameObject().serial() < b->gameObject().serial();
    });
}

void UiSystem::updateLayout() {
    layoutWidth_ = Screen::width();
    layoutHeight_ = Screen::height();
    std::vector<Canvas*>& roots = layoutRoots_;
    sortedRootCanvases(roots);
    for (Canvas* c : roots) {
        c->updateForScreen(layoutWidth_, layoutHeight_);
        if (auto* rt = c->GetComponent<RectTransform>()) rt->applyLayout(true);
    }
}

void UiSystem::beginFrame() {
    const auto& samples = PointerInput::samples();
    if (samples.empty() && layoutWidth_ == Screen::width() && layoutHeight_ == Screen::height())
        return;
    updateLayout();
    if (samples.empty()) return;
    // One list of targets for the whole batch: a drag reports many moves per frame.
    collect(batch_, false);
    inBatch_ = true;
    events_.process(samples);
    inBatch_ = false;
    batch_.clear();
}

void UiSystem::sceneUnloading() {
    events_.reset();
}

bool UiSystem::treeMatches(GameObject& o, std::uint32_t& node) {
    if (node >= nodes_.size()) return false;
    CachedNode& n = nodes_[node];
    if (n.object != &o || n.serial != o.serial()) return false;
    const auto& components = o.components();
    if (components.size() != n.componentCount) return false;
    for (std::uint32_t k = 0; k < n.componentCount; ++k) {
        const CachedComponent& c = nodeComponents_[n.firstComponent + k];
        if (components[k].get() != c.component || components[k]->serial() != c.serial) return false;
    }
    const std::vector<Transform*>& children = o.transform().children();
    if (children.size() != n.childCount) return false;
    n.checked = treeCheck_;
    // What lies under an inactive object is not drawn: it is checked when it shows again.
    if (!o.activeInHierarchy()) {
        node = n.end;
        return true;
    }
    ++node;
    for (Transform* child : children) {
        if (!treeMatches(child->gameObject(), node)) return false;
    }
    return node == n.end;
}

void UiSystem::record(GameObject& o) {
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    CachedNode n{};
    n.object = &o;
    n.serial = o.serial();
    n.firstComponent = static_cast<std::uint32_t>(nodeComponents_.size());
    n.firstGraphic = static_cast<std::uint32_t>(nodeGraphics_.size());
    n.firstElement = static_cast<std::uint32_t>(nodeElements_.size());
    bool effects = false;
    for (const auto& c : o.components()) {
        Component* component = c.get();
        nodeComponents_.push_back({component, component->serial()});
        if (!n.group) n.group = dynamic_cast<const CanvasGroup*>(component);
        if (!n.mask) n.mask = dynamic_cast<const RectMask2D*>(component);
        if (!n.rect) n.rect = dynamic_cast<const RectTransform*>(component);
        if (auto* g = dynamic_cast<Graphic*>(component))
            nodeGraphics_.push_back({g, false, dynamic_cast<RawImage*>(g) != nullptr});
        if (auto* element = dynamic_cast<ICanvasElement*>(component))
            nodeElements_.push_back({component, element});
        if (dynamic_cast<const BaseMeshEffect*>(component)) effects = true;
    }
    n.componentCount = static_cast<std::uint32_t>(nodeComponents_.size()) - n.firstComponent;
    n.graphicCount = static_cast<std::uint32_t>(nodeGraphics_.size()) - n.firstGraphic;
    n.elementCount = static_cast<std::uint32_t>(nodeElements_.size()) - n.firstElement;
    for (std::uint32_t k = 0; k < n.graphicCount; ++k) nodeGraphics_[n.firstGraphic + k].effects = effects;
    const std::vector<Transform*>& children = o.transform().children();
    n.childCount = static_cast<std::uint32_t>(children.size());
    n.checked = treeCheck_;
    nodes_.push_back(n);
    for (Transform* child : children) record(child->gameObject());
    nodes_[index].end = static_cast<std::uint32_t>(nodes_.size());
}

void UiSystem::refreshTree(const std::vector<Canvas*>& roots) {
    ++treeCheck_;
    bool same = roots == treeRoots_;
    std::uint32_t node = 0;
    for (std::size_t i = 0; same && i < roots.size(); ++i)
        same = treeMatches(roots[i]->gameObject(), node);
    if (same && node == nodes_.size()) return;
    treeRoots_ = roots;
    nodes_.clear();
    nodeComponents_.clear();
    nodeGraphics_.clear();
    nodeElements_.clear();
    for (Canvas* c : roots) record(c->gameObject());
}

std::uint32_t UiSystem::visit(std::uint32_t i, const Rect* clip, Group group, const Canvas& root,
                              float scaleFactor, std::vector<Entry>& out, bool prepare) {
    const CachedNode& n = nodes_[i];
    // A node not compared this frame lay under an inactive object then (shown since by a
    // canvas element): its object may be gone. It is compared, and drawn, from the next frame.
    if (n.checked != treeCheck_) return n.end;
    GameObject& o = *n.object;
    if (!o.activeInHierarchy()) return n.end;
    if (n.group && n.group->enabled()) {
        group.alpha *= Mathf::Clamp01(n.group->alpha);
        group.raycasts = group.raycasts && n.group->blocksRaycasts;
    }
    Rect inner;
    if (n.mask && n.mask->enabled() && n.rect) {
        inner = clip ? Rect::Intersect(*clip, n.rect->screenRect()) : n.rect->screenRect();
        clip = &inner;
    }
    if (prepare) {
        for (std::uint32_t k = 0; k < n.elementCount; ++k) {
            const CachedElement& e = nodeElements_[n.firstElement + k];
            if (e.component->destroying() || !e.component->enabled()) continue;
            e.element->updateBeforeDraw();
        }
    }
    for (std::uint32_t k = 0; k < n.graphicCount; ++k) {
        const CachedGraphic& g = nodeGraphics_[n.firstGraphic + k];
        if (g.graphic->destroying() || !g.graphic->enabled()) continue;
        out.push_back({g.graphic, clip ? *clip : Rect{}, clip != nullptr, group.alpha,
                       group.raycasts, g.effects, g.raw, &root, scaleFactor});
    }
    // The children are the nodes up to the end of this one's subtree. Nothing here should
    // change the hierarchy (a canvas element could, and then it shows from the next frame
    // on), and the remembered tree does not change while it is walked.
    const std::uint32_t end = n.end;
    for (std::uint32_t child = i + 1; child < end;)
        child = visit(child, clip, group, root, scaleFactor, out, prepare);
    return end;
}

void UiSystem::collect(std::vector<Entry>& out, bool prepare) {
    out.clear();
    // A canvas element that raycast while being prepared would come back here: that inner
    // pass gets a list of its own, and walks the trees as the outer pass found them.
    const bool outer = !collecting_;
    if (outer) {
        sortedRootCanvases(collectRoots_);
        refreshTree(collectRoots_);
    }
    collecting_ = true;
    const Vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    std::uint32_t node = 0;
    for (const Canvas* c : treeRoots_) {
        node = visit(node, nullptr, Group{}, *c, c->scaleFactorFor(screen), out, prepare);
    }
    if (outer) collecting_ = false;
}

void UiSystem::raycastAll(Vec2 windowPixel, std::vector<Graphic*>& out) {
    out.clear();
    std::vector<Entry> fresh;
    if (!inBatch_) collect(fresh, false);
    const std::vector<Entry>& entries = inBatch_ ? batch_ : fresh;
    const Vec2 screenPoint{windowPixel.x, static_cast<float>(Screen::height()) - windowPixel.y};
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        Graphic* g = it->graphic;
        // A handler earlier in the batch may have switched it off.
        if (!it->raycasts || !g->raycastTarget || g->destroying() || !g->isActiveAndEnabled()) continue;
        if (it->clipped && !it->clip.Contains(windowPixel)) continue;
        const RectTransform* rt = g->rectTransform();
        if (!rt || !rt->ContainsScreenPoint(screenPoint) || !g->Raycast(screenPoint)) continue;
        out.push_back(g);
    }
}

Graphic* UiSystem::raycast(Vec2 windowPixel) {
    std::vector<Graphic*> hits;
    raycastAll(windowPixel, hits);
    return hits.empty() ? nullptr : hits.front();
}

void UiSystem::render() {
    UiDrawList& list = drawList();
    list.clear();
    keepAlive_.clear();
    updateLayout();
    // Canvas elements place what they move (a slider's fill) through the
    // rect transforms' setters, which lay out at once.
    collect(entries_, true);
    const std::uint64_t generation = UiAtlas::instance().generation();
    for (const Entry& e : entries_) emit(e, list);
    if (UiAtlas::instance().generation() != generation) {
        // The atlas was rebuilt while drawing glyphs: earlier uvs are stale. A
        // second pass finds everything in the new atlas.
        list.clear();
        keepAlive_.clear();
        for (const Entry& e : entries_) emit(e, list);
    }
}

void UiSystem::emit(const Entry& e, UiDrawList& list) {
    Graphic& g = *e.graphic;
    if (e.clipped && (e.clip.width <= 0 || e.clip.height <= 0)) return;  // masked away
    if (e.alpha <= 0) return;  // its group has faded it out
    if (e.raw) {
        if (const auto& texture = static_cast<RawImage&>(g).texture) keepAlive_.push_back(texture);
    }
    const UiAtlas& atlas = UiAtlas::instance();
    Graphic::DrawContext context{e.root, e.scaleFactor, atlas.generation()};
    const Mat4 toWorld = g.transform().localToWorldMatrix();
    const float height = static_cast<float>(Screen::height());
    Graphic::PlacedMesh& placed = g.placedMesh();
    // Ask first, whatever else changed: the graphic remembers its state each time it is asked.
    const bool unchanged = !e.effects && g.geometryUnchanged(context);
    if (!(unchanged && placed.valid && placed.alpha == e.alpha && placed.screenHeight == height &&
          placed.atlasGeneration == context.atlasGeneration && placed.toWorld == toWorld)) {
        g.buildMesh(builder_);
        // Room to grow (a count that gains a digit) without allocating each time it does.
        const std::size_t vertexCount = builder_.vertices().size();
        const std::size_t indexCount = builder_.indices().size();
        if (placed.vertices.capacity() < vertexCount) placed.vertices.reserve(2 * vertexCount);
        if (placed.indices.capacity() < indexCount) placed.indices.reserve(2 * indexCount);
        placed.vertices.clear();
        for (const UiVertex& v : builder_.vertices()) {
            Vec3 p = toWorld.MultiplyPoint3x4({v.position.x, v.position.y, 0});
            Color32 color = v.color;
            if (e.alpha < 1)
                color.a = static_cast<std::uint8_t>(std::nearbyint(static_cast<float>(color.a) * e.alpha));
            placed.vertices.push_back({{p.x, height - p.y}, v.uv, color});
        }
        placed.indices.assign(builder_.indices().begin(), builder_.indices().end());
        placed.toWorld = toWorld;
        placed.screenHeight = height;
        placed.alpha = e.alpha;
        // A text may have rebuilt the atlas while it was laid out: its uvs are the new atlas's.
        placed.atlasGeneration = atlas.generation();
        placed.valid = !e.effects;
    }
    if (placed.indices.empty()) return;
    append(list, g.mainTexture(), e.clipped ? &e.clip : nullptr, placed.vertices, placed.indices);
}

void UiSystem::append(UiDrawList& list, const ew::Image* texture, const Rect* clip,
                      const std::vector<UiVertex>& vertices,
                      const std::vector<std::uint32_t>& indices) {
    const auto base = static_cast<std::uint32_t>(list.vertices.size());
    const auto first = static_cast<std::uint32_t>(list.indices.size());
    list.vertices.insert(list.vertices.end(), vertices.begin(), vertices.end());
    list.indices.resize(first + indices.size());
    std::uint32_t* out = list.indices.data() + first;
    for (std::size_t k = 0; k < indices.size(); ++k) out[k] = base + indices[k];
    const Rect c = clip ? *clip : Rect{};
    if (!list.commands.empty()) {
        UiDrawCommand& last = list.commands.back();
        if (last.texture == texture && last.clipX == c.x && last.clipY == c.y &&
            last.clipW == c.width && last.clipH == c.height &&
            last.firstIndex + last.indexCount == first) {
            last.indexCount += static_cast<std::uint32_t>(indices.size());
            return;
        }
    }
    list.commands.push_back(
        {texture, first, static_cast<std::uint32_t>(indices.size()), c.x, c.y, c.width, c.height});
}

void UiSystem::drawGuiQuad(const Rect& pixels, const ew::Image* texture, const Rect& uv,
                           Color32 color) {
    if (!texture || pixels.width <= 0 || pixels.height <= 0) return;
    // Window pixels grow downwards, like the texture's rows.
    const std::vector<UiVertex> quad = {
        {{pixels.xMin(), pixels.yMax()}, {uv.xMin(), uv.yMax()}, color},
        {{pixels.xMin(), pixels.yMin()}, {uv.xMin(), uv.yMin()}, color},
        {{pixels.xMax(), pixels.yMin()}, {uv.xMax(), uv.yMin()}, color},
        {{pixels.xMax(), pixels.yMax()}, {uv.xMax(), uv.yMax()}, color},
    };
    static const std::vector<std::uint32_t> indices = {0, 1, 2, 2, 3, 0};
    append(drawList(), texture, nullptr, quad, indices);
}

}  // namespace ew::ui
