/*
 * Turns pointer samples into handler calls, keeping one state per pointer id between samples.
 * process flips each position to y up and hands it to down, move or up, which raycast for the
 * object underneath, keep the hover chain current and send calls to objects found by climbing the
 * parents. The press and drag targets are chosen at down and remembered, so later calls reach them
 * wherever the pointer is. Handlers can change the scene during a call, so objects are held by Ref
 * between samples.
 */
#include "platform/ui/UiEvents.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Screen.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiSystem.h"

namespace ew::ui {
namespace {

template <class H>
bool handles(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (!c->destroying() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    }
    return false;
}

/// The first object from `from` up its parents with an enabled H.
template <class H>
GameObject* handlerUp(GameObject* from) {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent()) {
        if (handles<H>(t->gameObject())) return &t->gameObject();
    }
    return nullptr;
}

/// Call `fn` on every enabled H of `target`. Handlers may switch objects off
/// or destroy them: each is checked again just before its call.
template <class H, class Fn>
void execute(GameObject* target, Fn fn) {
    if (!target) return;
    // Collected first because a handler may add or remove components, which would upset a loop
    // over the live list. Whether one is enabled is asked only at its turn, so one switched on by
    // an earlier handler is called too.
    std::vector<Ref<Component>> found;
    for (const auto& c : target->components()) {
        if (!c->destroying() && dynamic_cast<H*>(c.get())) found.emplace_back(c.get());
    }
    for (const Ref<Component>& r : found) {
        Component* c = r.get();
        if (!c || c->destroying() || !c->isActiveAndEnabled()) continue;
        fn(*dynamic_cast<H*>(c));
    }
}

}  // namespace

const PointerEventData* UiEvents::pointer(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

void UiEvents::process(const std::vector<PointerSample>& samples) {
    // Copy: a handler may start something that reports more samples.
    const std::vector<PointerSample> batch = samples;
    const float height = static_cast<float>(Screen::height());
    for (const PointerSample& s : batch) {
        const Vec2 at{s.position.x, height - s.position.y};
        auto [it, made] = pointers_.try_emplace(s.id);
        Pointer& p = it->second;
        if (made) {
            p.data.pointerId = s.id;
            p.data.position = at;
        }
        switch (s.kind) {
            case PointerSample::Kind::Down:
                if (p.data.pressed) up(p, p.data.position);  // its release was lost
                down(p, at);
                break;
            case PointerSample::Kind::Move:
                move(p, at);
                break;
            case PointerSample::Kind::Up:
                up(p, at);
                break;
        }
        if (s.id >= 0 && !p.data.pressed) pointers_.erase(s.id);  // a lifted finger is gone
    }
}

GameObject* UiEvents::hitAt(Vec2 screenPoint) {
    const float height = static_cast<float>(Screen::height());
    // raycast wants the origin at the top left, so this undoes the flip in process: with a height
    // of 600, y 100 became 500 and is 100 again.
    Graphic* g = ui_.raycast({screenPoint.x, height - screenPoint.y});
    return g ? &g->gameObject() : nullptr;
}

void UiEvents::setPosition(Pointer& p, Vec2 screenPoint) {
    p.data.delta = screenPoint - p.data.position;
    p.data.position = screenPoint;
}

void UiEvents::down(Pointer& p, Vec2 at) {
    PointerEventData& e = p.data;
    setPosition(p, at);
    // Landing on a new spot is not a movement, so the delta that setPosition worked out is
    // dropped.
    e.delta = Vec2::zero();
    e.pressPosition = at;
    e.pressed = true;
    e.dragging = false;
    e.eligibleForClick = true;
    GameObject* hit = hitAt(at);
    e.pointerCurrentRaycast = hit;
    updateHover(p, hit);

    e.rawPointerPress = hit;
    e.pointerDrag = handlerUp<IDragHandler>(hit);
    GameObject* press = handlerUp<IPointerDownHandler>(hit);
    // An object that takes only clicks becomes the press target without getting a call now; up
    // needs it there to send the click.
    e.pointerPress = press ? press : handlerUp<IPointerClickHandler>(hit);
    if (press)
        execute<IPointerDownHandler>(press, [&e](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void UiEvents::move(Pointer& p, Vec2 at) {
    PointerEventData& e = p.data;
    setPosition(p, at);
    GameObject* hit = hitAt(at);
    e.pointerCurrentRaycast = hit;
    updateHover(p, hit);
    if (!e.pressed) return;

    GameObject* drag = e.pointerDrag.get();
    // Measured from the press point, so slow moves add up. Squares are compared to save a root:
    // with a threshold of 10, a move of (6, 8) gives 36 + 64 = 100 and starts the drag.
    if (drag && !e.dragging &&
        (at - e.pressPosition).sqrMagnitude() >= dragThreshold * dragThreshold) {
        e.dragging = true;
        execute<IBeginDragHandler>(drag, [&e](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        // When the pressed object is also the dragged one, it stays pressed and eligible, so a
        // release over it can still click after the drag.
        if (e.pointerPress.get() != drag) {
            execute<IPointerUpHandler>(e.pointerPress.get(),
                                       [&e](IPointerUpHandler& h) { h.OnPointerUp(e); });
            e.eligibleForClick = false;
            e.pointerPress = nullptr;
            e.rawPointerPress = nullptr;
        }
    }
    if (e.dragging)
        execute<IDragHandler>(e.pointerDrag.get(), [&e](IDragHandler& h) { h.OnDrag(e); });
}

void UiEvents::up(Pointer& p, Vec2 at) {
    PointerEventData& e = p.data;
    setPosition(p, at);
    GameObject* hit = hitAt(at);
    e.pointerCurrentRaycast = hit;
    if (e.pressed) {
        GameObject* press = e.pointerPress.get();
        execute<IPointerUpHandler>(press, [&e](IPointerUpHandler& h) { h.OnPointerUp(e); });
        // The climb starts at the release point, so letting go over a button's child still finds
        // the button. A press target that takes no clicks never matches.
        if (press && e.eligibleForClick && handlerUp<IPointerClickHandler>(hit) == press) {
            execute<IPointerClickHandler>(press,
                                          [&e](IPointerClickHandler& h) { h.OnPointerClick(e); });
        }
        if (e.dragging)
            execute<IEndDragHandler>(e.pointerDrag.get(),
                                     [&e](IEndDragHandler& h) { h.OnEndDrag(e); });
    }
    // Cleared only after the calls above, so that their handlers still see the pressed and
    // dragging state.
    e.pressed = false;
    e.dragging = false;
    e.eligibleForClick = false;
    e.pointerPress = nullptr;
    e.rawPointerPress = nullptr;
    e.pointerDrag = nullptr;
    // A lifted finger is over nothing any more; the mouse stays where it is.
    updateHover(p, e.pointerId >= 0 ? nullptr : hit);
}

// Sends only the difference between the old and new chains, exits before enters and innermost
// first. Between two children of one panel, the first gets an exit, the second an enter and the
// panel nothing.
void UiEvents::updateHover(Pointer& p, GameObject* over) {
    PointerEventData& e = p.data;
    std::vector<Ref<GameObject>> chain;
    for (Transform* t = over ? &over->transform() : nullptr; t; t = t->parent()) {
        chain.emplace_back(&t->gameObject());
    }
    auto contains = [](const std::vector<Ref<GameObject>>& list, const Ref<GameObject>& o) {
        return std::find(list.begin(), list.end(), o) != list.end();
    };
    const std::vector<Ref<GameObject>> old = std::move(p.hovered);
    p.hovered = chain;
    e.pointerEnter = over;
    for (const Ref<GameObject>& o : old) {
        if (o && !contains(chain, o)) {
            execute<IPointerExitHandler>(o.get(),
                                         [&e](IPointerExitHandler& h) { h.OnPointerExit(e); });
        }
    }
    for (const Ref<GameObject>& o : chain) {
        if (o && !contains(old, o)) {
            execute<IPointerEnterHandler>(o.get(),
                                          [&e](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
        }
    }
}

}  // namespace ew::ui
