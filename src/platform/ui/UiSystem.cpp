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

void UiSystem::visit(GameObject& o, const Rect* clip, Group group, std::vector<Entry>& out,
                     bool prepare) {
    if (!o.activeInHierarchy()) return;
    if (const auto* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) {
        group.alpha *= Mathf::Clamp01(g->alpha);
        group.raycasts = group.raycasts && g->blocksRaycasts;
    }
    Rect inner;
    if (const auto* mask = o.GetComponent<RectMask2D>(); mask && mask->enabled()) {
        if (const auto* rt = o.GetComponent<RectTransform>()) {
            inner = clip ? Rect::Intersect(*clip, rt->screenRect()) : rt->screenRect();
            clip = &inner;
        }
    }
    if (prepare) {
        for (const auto& c : o.components()) {
            if (c->destroying() || !c->enabled()) continue;
            if (auto* element = dynamic_cast<ICanvasElement*>(c.get())) element->updateBeforeDraw();
        }
    }
    for (const auto& c : o.components()) {
        if (c->destroying() || !c->enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get()))
            out.push_back({g, clip ? *clip : Rect{}, clip != nullptr, group.alpha, group.raycasts});
    }
    // Copy: nothing here should change the hierarchy, but a canvas element
    // could, and the children list must not move under the loop. The copies share one
    // list: each visit appends its object's children and takes them off again.
    const std::vector<Transform*>& children = o.transform().children();
    const std::size_t first = visiting_.size();
    visiting_.insert(visiting_.end(), children.begin(), children.end());
    const std::size_t last = visiting_.size();
    for (std::size_t i = first; i < last; ++i) visit(visiting_[i]->gameObject(), clip, group, out, prepare);
    visiting_.resize(first);
}

void UiSystem::collect(std::vector<Entry>& out, bool prepare) {
    out.clear();
    // A canvas element that raycast while being prepared would come back here: that inner
    // pass gets a list of its own.
    const bool outer = !collecting_;
    std::vector<Canvas*> own;
    std::vector<Canvas*>& roots = outer ? collectRoots_ : own;
    sortedRootCanvases(roots);
    collecting_ = true;
    for (Canvas* c : roots) visit(c->gameObject(), nullptr, Group{}, out, prepare);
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
    g.buildMesh(builder_);
    if (builder_.currentIndexCount() == 0) return;
    if (auto* raw = dynamic_cast<RawImage*>(&g); raw && raw->texture)
        keepAlive_.push_back(raw->texture);
    const Mat4 toWorld = g.transform().localToWorldMatrix();
    const float height = static_cast<float>(Screen::height());
    placed_.clear();
    for (const UiVertex& v : builder_.vertices()) {
        Vec3 p = toWorld.MultiplyPoint3x4({v.position.x, v.position.y, 0});
        Color32 color = v.color;
        if (e.alpha < 1) color.a = static_cast<std::uint8_t>(std::nearbyint(static_cast<float>(color.a) * e.alpha));
        placed_.push_back({{p.x, height - p.y}, v.uv, color});
    }
    append(list, g.mainTexture(), e.clipped ? &e.clip : nullptr, placed_, builder_.indices());
}

void UiSystem::append(UiDrawList& list, const ew::Image* texture, const Rect* clip,
                      const std::vector<UiVertex>& vertices,
                      const std::vector<std::uint32_t>& indices) {
    const auto base = static_cast<std::uint32_t>(list.vertices.size());
    const auto first = static_cast<std::uint32_t>(list.indices.size());
    list.vertices.insert(list.vertices.end(), vertices.begin(), vertices.end());
    for (std::uint32_t i : indices) list.indices.push_back(base + i);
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
