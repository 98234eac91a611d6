/*
 * Runs the life of a scene: it makes, clones, activates, steps and destroys objects and their
 * components, and decides when game code is called. Activation settles the active flags of a
 * subtree, then takes components through Awake and OnEnable into a start queue; Start then moves
 * them into the sorted step lists that a tick walks. Destroy requests wait for the end of the
 * tick, when a subtree is torn down and its handles released, with the memory freed later. Because
 * callbacks can change all of this, state flags are set before the call they guard, and a handle
 * with generation 0 marks a destroyed object.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "platform/core/LoadContext.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace ew {

World* World::current_ = nullptr;

namespace {

// Engine code that walks objects or components holds one of these: objects
// destroyed meanwhile keep their memory until the outermost walk has ended.
struct BusyScope {
    // A count and not a flag, because walks nest: a destroyNow called from flushDestroys inside
    // Tick brings it to 3, and only the return to 0 lets Tick free memory.
    explicit BusyScope(int& n) : count(n) { ++count; }
    ~BusyScope() { --count; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    int& count;
};

// The table hands back an untyped pointer, so the caller must know which kind of handle it holds.
// Both kinds are registered under exactly these pointer types, which is what makes the casts
// valid. Null means the target has been released.
GameObject* objectOf(Handle h) { return static_cast<GameObject*>(HandleTable::resolve(h)); }
Component* componentOf(Handle h) { return static_cast<Component*>(HandleTable::resolve(h)); }

// Frame order: lower execution order first, then the older serial. A component with order -10 and
// serial 50 goes before one with order 0 and serial 3. Serials come from one growing counter, so
// two different components do not tie.
bool orderLess(const Component* a, const Component* b) {
    if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
    return a->serial() < b->serial();
}

// The position in this table is the slot number used by lists_ and listIndex_: 0 is Update, 1
// fixed, 2 late, 3 GUI. tick() addresses the lists by these numbers, so the order here must match
// it.
constexpr std::uint32_t kListSteps[kStepListCount] = {kStepUpdate, kStepFixedUpdate, kStepLateUpdate,
                                                      kStepOnGUI};

}  // namespace

// One per-frame step list, kept sorted by frame order. While it is being run,
// removals leave a hole and additions wait, so the running loop never sees the
// vector move under it.
struct World::StepList {
    explicit StepList(int k) : slot(k) {}

    int slot;
    // Sorted by orderLess, with null for an entry removed since the last compact. The list does
    // not own its components, so one must be taken out before its memory goes.
    std::vector<Component*> items;
    std::vector<Component*> pending;
    bool running = false;
    bool holes = false;

    // A component's listIndex_ for this slot is its position in items, -1 when it is not in the
    // list, or this value while it waits in pending. remove() relies on the difference to know
    // which vector to search.
    static constexpr std::int32_t kPending = -2;

    // The caller checks that listIndex_ is -1 first; a second insert would make the component step
    // twice. A component added during a run gets its first step in the next run of this list.
    void insert(Component* c) {
        if (running) {
            c->listIndex_[slot] = kPending;
            pending.push_back(c);
            return;
        }
        place(c);
    }

    // Puts the component at its sorted place and renumbers everything from there on, because the
    // insertion shifted those entries by one. Must not be called during a run: it moves the
    // vector.
    void place(Component* c) {
        compact();  // the sorted search needs a list without holes
        auto it = std::upper_bound(items.begin(), items.end(), c,
                                   [](const Component* a, const Component* b) {
                                       if (!b) return false;
                                       return orderLess(a, b);
                                   });
        auto at = static_cast<std::size_t>(it - items.begin());
        items.insert(it, c);
        for (std::size_t i = at; i < items.size(); ++i) {
            if (items[i]) items[i]->listIndex_[slot] = static_cast<std::int32_t>(i);
        }
    }

    // Constant time for a placed component, since its index is stored; only a pending one is
    // searched for. Clearing the index first means a later insert is accepted again, even in the
    // same run.
    void remove(Component* c) {
        std::int32_t i = c->listIndex_[slot];
        c->listIndex_[slot] = -1;
        if (i == kPending) {
            std::erase(pending, c);
        } else if (i >= 0) {
            // Leave a hole: compacting here would make mass destruction quadratic.
            items[static_cast<std::size_t>(i)] = nullptr;
            holes = true;
        }
    }

    // Closes the holes in one pass, keeping the order: A, null, B becomes A, B, and the stored
    // index of B goes from 2 to 1.
    void compact() {
        if (!holes) return;
        std::size_t w = 0;
        for (std::size_t r = 0; r < items.size(); ++r) {
            if (!items[r]) continue;
            items[w] = items[r];
            items[w]->listIndex_[slot] = static_cast<std::int32_t>(w);
            ++w;
        }
        items.resize(w);
        holes = false;
    }

    template <class F>
    void run(F&& step) {
        // Holes left since the last run are closed before the loop, and those made by the steps
        // after it. In between, a component removed by an earlier step is null by the time its
        // turn comes, so it is not stepped.
        compact();
        running = true;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (Component* c = items[i]) step(*c);
        }
        running = false;
        compact();
        if (!pending.empty()) {
            // Emptied by a swap before placing, so each waiting component is placed once and
            // pending is ready for the next run.
            std::vector<Component*> add;
            add.swap(pending);
            for (Component* c : add) place(c);
        }
    }
};

// One started sequence. The entry owns the coroutine frame of root, which is destroyed when
// runRoutines drops the entry or the world ends. An entry that is not cancelled counts as one in
// its object's runningRoutines_.
struct World::RoutineEntry {
    Routine::Handle root;
    Component* owner;
    GameObject* object;
    int order;             // the owner's frame-order key, kept so that sorting
    std::uint64_t serial;  // never reads an owner that has gone meanwhile
    bool cancelled = false;

    // The sequence that is waiting: the innermost of a chain of awaited routines.
    Routine::Handle innermost() const {
        // The child links lead from the started routine to the one it is awaiting, and so on down.
        // Only the last has a wait condition to test, and only that one may be resumed.
        Routine::Handle h = root;
        while (h.promise().child) h = h.promise().child;
        return h;
    }
};

// --- Routine promise ---

void Routine::promise_type::unhandled_exception() {
    log::error("a timed sequence ended with an exception");
}

// Notes when the wait ends and in which frame it began. With game time 2.0, waiting 0.5 seconds
// gives until = 2.5. The frame is kept so that even a wait of zero seconds lasts until a later
// frame.
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitForSeconds w) {
    const Clock& c = World::current().clock();
    wait = WaitKind::GameTime;
    until = c.time + static_cast<double>(w.seconds);
    frame = c.frameCount;
    return {};
}

// Measured on realtime, which tick() advances by the full dt, without timeScale or the frame cap.
// Such a wait therefore goes on while timeScale is 0.
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    const Clock& c = World::current().clock();
    wait = WaitKind::RealTime;
    until = c.realtime + static_cast<double>(w.seconds);
    frame = c.frameCount;
    return {};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
    wait = WaitKind::NextFrame;
    frame = World::current().clock().frameCount;
    return {};
}

// The frame is stored here too, but runRoutines accepts the same frame for this kind: a wait begun
// during Update in frame 10 ends at the close of frame 10.
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitForEndOfFrame) {
    wait = WaitKind::EndOfFrame;
    frame = World::current().clock().frameCount;
    return {};
}

// --- World ---

World::World() : started_(std::chrono::steady_clock::now()) {
    // Worlds stack: the newest becomes the current one, and the one before is remembered so that
    // the destructor can put it back.
    previous_ = current_;
    current_ = this;
    for (int k = 0; k < kStepListCount; ++k) lists_[k] = std::make_unique<StepList>(k);
}

World::~World() {
    // Tear down without running game steps: the world is going away.
    for (auto& r : routines_) {
        // An entry owns only a raw coroutine handle, so the frame has to be destroyed by hand
        // before the list is cleared.
        if (r && r->root) r->root.destroy();
    }
    routines_.clear();
    deadComponents_.clear();
    // All handles of a list are released before any of its objects is deleted, so a destructor
    // that resolves a handle to a neighbour in the list gets null and not a half-destroyed object.
    auto release = [](std::vector<std::unique_ptr<GameObject>>& list) {
        for (auto& o : list) {
            for (auto& c : o->components_) HandleTable::release(c->handle_);
            HandleTable::release(o->handle_);
        }
        list.clear();
    };
    release(objects_);
    release(templates_);
    ++GameObject::componentChanges_;
    // Services last: components may still use them while they are destroyed.
    subsystems_.clear();
    while (!services_.empty()) services_.pop_back();
    // Only the current world steps back to its predecessor; destroying another one leaves current_
    // as it is.
    if (current_ == this) current_ = previous_;
}

World& World::current() {
    assert(current_ && "no world exists");
    return *current_;
}

World* World::currentOrNull() { return current_; }

// Returns an owning raw pointer: each caller puts it into objects_ or templates_ at once. Objects
// and components draw serials from the same counter.
GameObject* World::newObject(std::string name) {
    auto* o = new GameObject(*this, std::move(name), nextSerial_++);
    o->handle_ = HandleTable::acquire(o);
    return o;
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    GameObject* o = newObject(std::move(name));
    objects_.emplace_back(o);
    if (parent) {
        // Linked before activation is worked out, because the parent's active state decides the
        // child's. The new transform goes last among its siblings.
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
        // Made under an object that is being torn down: it goes with it, unborn.
        if (parent->gameObject().dying_) o->destroying_ = o->dying_ = true;
    }
    // unborn_ is set in the last round of unloadScene. A dying object is held inactive by
    // collectActivation, so components added to it are not awoken.
    if (unborn_) o->destroying_ = o->dying_ = true;
    propagateActivation(*o);
    return o;
}

// Activation is not propagated for a template, and collectActivation treats template objects as
// inactive, so its components are stored without running Awake.
GameObject* World::CreateTemplate(std::string name) {
    GameObject* o = newObject(std::move(name));
    o->isTemplate_ = true;
    templates_.emplace_back(o);
    return o;
}

GameObject* World::findTemplate(std::string_view name) const {
    for (const auto& t : templates_) {
        // Only roots are matched: a child inside a template tree cannot be found by its name here.
        // With equal names the one created first is returned.
        if (!t->transform_.parent_ && t->name == name) return t.get();
    }
    return nullptr;
}

// Registers a component that is already attached to its object. On an active object Awake and
// OnEnable run before this returns; on an inactive one they wait until propagateActivation reaches
// it.
void World::componentAdded(Component& c) {
    c.serial_ = nextSerial_++;
    c.handle_ = HandleTable::acquire(&c);
    c.order_ = c.info_ ? c.info_->executionOrder : 0;
    GameObject& o = *c.object_;
    if (o.dying_) {
        // Added while its object is torn down (from OnDisable or OnDestroy): it
        // is never created and goes with the object.
        c.destroying_ = c.dying_ = true;
        return;
    }
    if (!o.activeInHierarchy_) return;
    c.awoken_ = true;
    c.Awake();
    // Awake may have disabled the component, deactivated the object or destroyed either, so the
    // conditions are read again after it. Awake itself runs even for a disabled component.
    if (c.enabled_ && o.activeInHierarchy_ && !c.destroying_) goLive(c);
}

// Turns a component on. One that has had its Start goes straight into the step lists; a new one is
// queued and enters them from runStarts. A component made during Update of frame 5 thus gets
// Start, and then its first Update, in frame 6.
void World::goLive(Component& c) {
    if (c.live_) return;
    c.live_ = true;
    c.OnEnable();
    if (!c.live_) return;  // OnEnable turned it off again
    if (!c.started_) {
        // Switching off and on again before the queue is run leaves the flag set, so the component
        // is queued once and started once.
        if (!c.pendingStart_) {
            c.pendingStart_ = true;
            pendingStart_.push_back(c.handle_);
        }
        return;
    }
    for (int k = 0; k < kStepListCount; ++k) {
        // The index test matters when OnEnable switched the component off and on: the inner call
        // has then already inserted it.
        if ((c.info_->steps & kListSteps[k]) && c.listIndex_[k] == -1) lists_[k]->insert(&c);
    }
}

// Taken out of the lists before OnDisable runs, so whatever that callback does, the component gets
// no further step. A queued start stays in the queue; runStarts skips it while live_ is false.
void World::goDead(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    for (int k = 0; k < kStepListCount; ++k) {
        if (c.listIndex_[k] != -1) lists_[k]->remove(&c);
    }
    c.OnDisable();
}

void World::componentEnabledChanged(Component& c) {
    // A component marked for destruction still obeys until the frame ends.
    if (!c.object_->activeInHierarchy_ || c.dying_) return;
    // While the object is inactive the change is only stored in enabled_, and the next activation
    // reads it. Awake can still be due here if another component's callback changes this one
    // before the activation pass has reached it.
    if (c.enabled_) {
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        if (c.enabled_) goLive(c);
    } else {
        goDead(c);
    }
}

void World::hierarchyChanged(GameObject& object) { propagateActivation(object); }

// Sets the active flag over a whole subtree and reports just the objects whose flag changed.
// Because this finishes before any callback, game code sees one consistent state: under an
// inactive parent, every descendant already reads as inactive when the first OnDisable runs.
void World::collectActivation(GameObject& o, bool parentActive, std::vector<Handle>& nowActive,
                              std::vector<Handle>& nowInactive) {
    // Depth first, parents before children, without recursion: no chain of
    // children is too deep. Runs no game code, so one stack serves every call.
    auto& stack = activationStack_;
    stack.clear();
    stack.push_back({&o, parentActive});
    while (!stack.empty()) {
        auto [g, above] = stack.back();
        stack.pop_back();
        const bool active = above && g->activeSelf_ && !g->isTemplate_ && !g->dying_;
        if (active != g->activeInHierarchy_) {
            g->activeInHierarchy_ = active;
            (active ? nowActive : nowInactive).push_back(g->handle_);
        }
        const auto& children = g->transform_.children_;
        // Pushed in reverse so that the first child is popped first. The value passed down is the
        // combined one, so one inactive object switches off everything below it.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({&(*it)->gameObject(), active});
    }
}

void World::propagateActivation(GameObject& root) {
    // The shared root list can be used only by the outermost call: a nested one would overwrite
    // the list its caller is working from.
    if (activationDepth_ == 0) {
        rootScratch_.assign(1, &root);  // no allocation in the common case
        propagateActivation(rootScratch_);
    } else {
        propagateActivation(std::vector<GameObject*>{&root});
    }
}

// The one place where activation takes effect. Flags are settled for all roots first, then
// components that lost activity are disabled, then those that gained it are awoken and enabled in
// frame order across all the objects together.
void World::propagateActivation(const std::vector<GameObject*>& roots) {
    // While a load is suspended the flags are left untouched as well; activateLoaded makes up for
    // it with the loaded roots.
    if (activationSuspended_ > 0) return;
    BusyScope busy(busy_);
    // Nested activations (an Awake that activates something) get their own lists.
    std::vector<Handle> localActive, localInactive, localHandles;
    std::vector<Component*> localComponents;
    const bool outer = activationDepth_ == 0;
    auto& nowActive = outer ? activeScratch_ : localActive;
    auto& nowInactive = outer ? inactiveScratch_ : localInactive;
    auto& comps = outer ? componentScratch_ : localComponents;
    auto& handles = outer ? componentHandleScratch_ : localHandles;
    nowActive.clear();
    nowInactive.clear();
    comps.clear();
    handles.clear();
    ++activationDepth_;

    for (GameObject* root : roots) {
        Transform* parent = root->transform_.parent_;
        // A root object has no parent to ask and counts as standing under something active, unless
        // it is a template.
        bool parentActive = parent ? parent->gameObject().activeInHierarchy_ : !root->isTemplate_;
        collectActivation(*root, parentActive, nowActive, nowInactive);
    }

    // Every callback below may add components, make or destroy objects, or
    // change activation again: walk by handle and by index, never by iterator.
    for (Handle h : nowInactive) {
        GameObject* o = objectOf(h);
        if (!o) continue;
        // Sequences are stopped before OnDisable, and not resumed when the object becomes active
        // again. The counter spares a scan of all routines for objects that have none.
        if (o->runningRoutines_ > 0) stopRoutines(*o);
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            // An earlier OnDisable may have made this object active again; its components then
            // stay live.
            if (c->live_ && !c->object_->activeInHierarchy_) goDead(*c);
        }
    }

    for (Handle h : nowActive) {
        if (GameObject* o = objectOf(h)) {
            for (auto& c : o->components_) comps.push_back(c.get());
        }
    }
    std::stable_sort(comps.begin(), comps.end(), orderLess);
    // The raw pointers are good only up to here, as no game code has run since they were gathered.
    // From now on a callback can destroy a component, so each is looked up by handle at its turn.
    for (Component* c : comps) handles.push_back(c->handle_);
    for (Handle h : handles) {
        Component* c = componentOf(h);
        // Re-check: an earlier Awake may have deactivated or destroyed this one.
        if (!c || c->destroying_ || !c->object_->activeInHierarchy_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (c->enabled_ && c->object_->activeInHierarchy_ && !c->destroying_) goLive(*c);
    }
    --activationDepth_;
}

void World::suspendActivation() { ++activationSuspended_; }

// Ends one suspendActivation. Loads may nest: until the count is back at 0 the propagation below
// does nothing. Roots that were destroyed or marked for it during the load are left out.
void World::activateLoaded(const std::vector<GameObject*>& roots) {
    if (activationSuspended_ > 0) --activationSuspended_;
    std::vector<GameObject*> live;
    for (GameObject* r : roots) {
        if (r && r->handle_.generation != 0 && !r->destroying_) live.push_back(r);
    }
    propagateActivation(live);
}

GameObject* World::CreateTemplateChild(GameObject& parent, std::string name) {
    GameObject* o = newObject(std::move(name));
    o->isTemplate_ = true;
    o->transform_.parent_ = &parent.transform_;
    parent.transform_.children_.push_back(&o->transform_);
    templates_.emplace_back(o);
    return o;
}

// Unlike Destroy, this runs OnDisable and OnDestroy before it returns. Templates are refused, and
// an object already destroyed is ignored.
void World::DestroyImmediate(GameObject* object) {
    if (!object || object->handle_.generation == 0 || object->isTemplate_) return;
    destroyNow(*object);
    // The memory goes when objects() is next read or the frame ends, so that a
    // loader destroying many objects does not compact the list each time.
}

// Frees what destruction left behind. It must not run while a walk still holds pointers, hence the
// busy count tested in Tick. The dropping_ guard stops a component destructor that leads back here
// from starting a second pass over the same lists.
void World::dropDestroyed() const {
    if (dropping_) return;
    dropping_ = true;
    // Components first: their destructors may still look at their object.
    auto dead = std::move(deadComponents_);
    dead.clear();
    std::erase_if(objects_, [](const auto& o) { return o->handle_.generation == 0; });
    objectsDirty_ = false;
    dropping_ = false;
}

// --- instantiate ---

GameObject* World::cloneTree(const GameObject& src, Transform* parent, CloneContext& ctx) {
    // Parents before children, in child order, without recursion.
    GameObject* top = nullptr;
    // Each entry pairs an original with the copied transform its copy goes under. The first object
    // made is the top of the new tree and the return value.
    std::vector<std::pair<const GameObject*, Transform*>> stack{{&src, parent}};
    while (!stack.empty()) {
        auto [from, under] = stack.back();
        stack.pop_back();
        GameObject* o = cloneOne(*from, under, ctx);
        if (!top) top = o;
        const auto& children = from->transform_.children_;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (!(*it)->gameObject().destroying_) stack.push_back({&(*it)->gameObject(), &o->transform_});
        }
    }
    return top;
}

// Copies one object without running game code: components are made and registered, but not awoken,
// and their fields still hold defaults. The template mark is not copied, so a copy of a template
// is an ordinary scene object.
GameObject* World::cloneOne(const GameObject& src, Transform* parent, CloneContext& ctx) {
    GameObject* o = newObject(src.name);
    objects_.emplace_back(o);
    ctx.map[&src] = o->handle_;
    o->tag = src.tag;
    o->layer_ = src.layer_;
    o->activeSelf_ = src.activeSelf_;
    o->transform_.localPosition_ = src.transform_.localPosition_;
    o->transform_.localRotation_ = src.transform_.localRotation_;
    o->transform_.localScale_ = src.transform_.localScale_;
    if (parent) {
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
    }
    for (const auto& c : src.components_) {
        // Components about to go, and those whose type has no factory, are left out. They get no
        // map entry, by which instantiate recognises them.
        if (c->destroying_ || !c->info_ || !c->info_->create) continue;
        std::unique_ptr<Component> copy = c->info_->create();
        copy->info_ = c->info_;
        copy->enabled_ = c->enabled_;
        copy->object_ = o;
        copy->serial_ = nextSerial_++;
        copy->handle_ = HandleTable::acquire(copy.get());
        copy->order_ = copy->info_->executionOrder;
        ctx.map[c.get()] = copy->handle_;
        o->components_.push_back(std::move(copy));
    }
    ++GameObject::componentChanges_;
    return o;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent,
                               bool worldPositionStays) {
    return instantiate(original, parent, worldPositionStays, nullptr, nullptr);
}

GameObject* World::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    return instantiate(original, parent, false, &position, &rotation);
}

GameObject* World::instantiate(const GameObject& original, Transform* parent, bool worldPositionStays,
                               const Vec3* position, const Quat* rotation) {
    CloneContext ctx;
    // Cloned without a parent, which is attached only after both walks over the original. An
    // object can therefore be instantiated under itself without the walks running into its own
    // copy.
    GameObject* copy = cloneTree(original, nullptr, ctx);
    // Field values once every copy exists, so references inside the tree are remapped.
    std::vector<const GameObject*> stack{&original};
    while (!stack.empty()) {
        const GameObject* s = stack.back();
        stack.pop_back();
        for (const auto& c : s->components_) {
            auto it = ctx.map.find(c.get());
            if (it == ctx.map.end()) continue;
            auto* to = static_cast<Component*>(HandleTable::resolve(it->second));
            // Field descriptions work on the class that declares them, whose address need not
            // equal that of its Component base, so both pointers are converted first.
            const void* fromOwner = c->info_->upcastConst(c.get());
            void* toOwner = to->info_->upcast(to);
            for (const FieldInfo& f : c->info_->fields) f.copy(fromOwner, toOwner, ctx);
        }
        for (const Transform* child : s->transform_.children_) {
            if (!child->gameObject().destroying_) stack.push_back(&child->gameObject());
        }
    }
    // Place before activating, so creation steps already see the final place.
    if (parent) copy->transform_.reparent(parent, worldPositionStays);
    if (unborn_ || (parent && parent->gameObject().dying_)) {
        std::vector<GameObject*> unborn{copy};
        // The list grows while it is walked, until it holds the whole copied tree. Every object is
        // flagged, so the activation below awakens none of them.
        for (std::size_t i = 0; i < unborn.size(); ++i) {
            unborn[i]->destroying_ = unborn[i]->dying_ = true;
            for (Transform* child : unborn[i]->transform_.children_) unborn.push_back(&child->gameObject());
        }
    }
    // These are world values, so they are set after the parent is attached; set before it, the
    // parent's own placement would shift them.
    if (position) copy->transform_.setPosition(*position);
    if (rotation) copy->transform_.setRotation(*rotation);
    propagateActivation(*copy);
    return copy;
}

// --- destroy ---

void World::Destroy(GameObject* object, float delay) {
    if (!object || object->destroying_ || object->isTemplate_) return;
    // A delay counts in game time: at time 3.0 a delay of 2 is due at 5.0, later in real terms if
    // timeScale is below 1. The object is not marked yet, so it can still be found, and an
    // immediate Destroy can overtake the delay.
    if (delay > 0) {
        delayed_.push_back({object->handle_, clock_.time + static_cast<double>(delay), true});
        return;
    }
    // The mark hides the object from the Find functions and refuses a second request at once, but
    // the object stays active and goes on stepping until flushDestroys.
    object->destroying_ = true;
    destroyQueue_.push_back(object->handle_);
}

void World::Destroy(Component* component, float delay) {
    // A component of an object that is going anyway goes with it.
    if (!component || component->destroying_ || component->object_->destroying_) return;
    if (delay > 0) {
        delayed_.push_back({component->handle_, clock_.time + static_cast<double>(delay), false});
        return;
    }
    component->destroying_ = true;
    ++GameObject::componentChanges_;
    componentDestroyQueue_.push_back(component->handle_);
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    Transform* t = &object->transform_;
    while (t->parent_) t = t->parent_;
    // The flag goes on the root because unloadScene looks only at roots. Calling this for a child
    // therefore keeps its whole tree.
    t->gameObject().keepOnLoad_ = true;
}

void World::destroyComponentNow(Component& c) {
    if (c.dying_) return;
    BusyScope busy(busy_);
    // Set before any callback, so that destroying the same component again from its own OnDisable
    // or OnDestroy returns at once.
    c.dying_ = true;
    // Kept as a copy because the callbacks may destroy the whole object, which releases this
    // handle. The test after OnDestroy uses it to see whether the rest has been done already.
    Handle h = c.handle_;
    if (c.live_) goDead(c);
    stopRoutines(c);
    if (c.awoken_) {
        c.awoken_ = false;
        c.OnDestroy();
    }
    if (HandleTable::resolve(h) != &c) return;  // its object went meanwhile
    for (int k = 0; k < kStepListCount; ++k) {
        if (c.listIndex_[k] != -1) lists_[k]->remove(&c);
    }
    HandleTable::release(c.handle_);
    GameObject& o = *c.object_;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        if (o.components_[i].get() != &c) continue;
        // Only ownership moves: the component's memory stays until dropDestroyed, since a caller
        // further up may be inside one of its methods.
        deadComponents_.push_back(std::move(o.components_[i]));
        o.components_.erase(o.components_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    ++GameObject::componentChanges_;
    objectsDirty_ = true;
}

namespace {

// Collects level by level: out serves as both queue and result. Parents come before their
// children, so walking it backwards gives children first.
void collectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.clear();
    out.push_back(&root);
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (Transform* child : out[i]->transform().children()) out.push_back(&child->gameObject());
    }
}

}  // namespace

// Tears a subtree down in a fixed order: mark everything, disable, call OnDestroy, collect again,
// unlink, release. After it the objects exist only as memory with an empty handle, for
// dropDestroyed to free.
void World::destroyNow(GameObject& object) {
    if (object.tornDown_ || object.handle_.generation == 0) return;
    BusyScope busy(busy_);
    // Everything below may run game code that adds components, makes children
    // or destroys other objects: the subtree is walked by index, and collected
    // again before it is released, so that whatever was made meanwhile goes too.
    std::vector<GameObject*> subtree;
    collectSubtree(object, subtree);
    for (GameObject* o : subtree) {
        // tornDown_ guards this function against entering twice, not dying_, because objects made
        // unborn are dying from the start and still have to be released here.
        o->destroying_ = o->dying_ = o->tornDown_ = true;
        for (auto& c : o->components_) c->dying_ = true;
    }
    // Disable the whole subtree first (OnDisable everywhere), then OnDestroy,
    // children before their parent.
    object.activeSelf_ = false;
    propagateActivation(object);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        if (o->handle_.generation == 0) continue;  // destroyed from a callback meanwhile
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            // Components that a callback added after the marking are caught here, since the size
            // is read anew each time round. They were not awoken and so get no OnDestroy.
            c->destroying_ = c->dying_ = true;
            ++GameObject::componentChanges_;
            if (c->awoken_) {
                c->awoken_ = false;
                c->OnDestroy();
            }
        }
        forEachSubsystem([&](Subsystem& s) { s.objectDestroyed(*o); });
    }

    // Objects made under the subtree by those callbacks are released with it;
    // one that a callback moved out of it is cut loose from its new parent.
    std::vector<GameObject*> release;
    collectSubtree(object, release);
    for (GameObject* o : subtree) {
        if (o->handle_.generation != 0 && !o->transform_.IsChildOf(&object.transform_)) release.push_back(o);
    }
    for (GameObject* o : release) {
        if (o->handle_.generation == 0) continue;
        Transform* parent = o->transform_.parent_;
        // Links inside the dying tree may stay, as both ends go together. Only a link from a
        // surviving parent has to be cut, or that parent would keep a pointer to freed memory.
        if (o == &object || (parent && !parent->gameObject().dying_)) o->transform_.detachFromParent();
    }
    for (GameObject* o : release) {
        if (o->handle_.generation == 0) continue;
        o->destroying_ = o->dying_ = o->tornDown_ = true;
        if (o->runningRoutines_ > 0) stopRoutines(*o);
        for (auto& c : o->components_) {
            for (int k = 0; k < kStepListCount; ++k) {
                if (c->listIndex_[k] != -1) lists_[k]->remove(c.get());
            }
            HandleTable::release(c->handle_);
            deadComponents_.push_back(std::move(c));
        }
        o->components_.clear();
        HandleTable::release(o->handle_);
        // Generation 0 is the mark by which dropDestroyed, and the loops above, recognise a
        // released object.
        o->handle_ = {};
    }
    ++GameObject::componentChanges_;
    objectsDirty_ = true;
}

// Carries out the requests gathered by Destroy. Delayed ones that are due join the queues first,
// then the queues are worked until both are empty, because OnDestroy may request more.
void World::flushDestroys() {
    BusyScope busy(busy_);
    if (!delayed_.empty()) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < delayed_.size(); ++r) {
            // Entries not yet due are moved to the front and the rest cut off. Destroy is called
            // without a delay here, so it adds to the queues and leaves this vector alone.
            Delayed d = delayed_[r];
            if (d.due > clock_.time) {
                delayed_[w++] = d;
                continue;
            }
            void* p = HandleTable::resolve(d.target);
            if (!p) continue;
            if (d.isObject) {
                Destroy(static_cast<GameObject*>(p));
            } else {
                Destroy(static_cast<Component*>(p));
            }
        }
        delayed_.resize(w);
    }
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        while (!componentDestroyQueue_.empty()) {
            Handle h = componentDestroyQueue_.back();
            componentDestroyQueue_.pop_back();
            if (Component* c = componentOf(h)) destroyComponentNow(*c);
        }
        destroyBatch_.clear();
        // Swapped out so that requests made by the callbacks land in an empty queue and are taken
        // in the next round. Components queued meanwhile go before that next batch of objects.
        destroyBatch_.swap(destroyQueue_);
        for (Handle h : destroyBatch_) {
            if (GameObject* o = objectOf(h)) destroyNow(*o);
        }
    }
}

// --- routines ---

void World::startRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    GameObject& o = owner.gameObject();
    if (!o.activeInHierarchy_ || owner.destroying_) {
        log::warning("timed sequence not started: \"" + o.name + "\" is inactive");
        h.destroy();
        return;
    }
    auto entry = std::make_unique<RoutineEntry>(RoutineEntry{h, &owner, &o, owner.order_, owner.serial_});
    // The entry is held by pointer, so this address stays good when the sequence starts others and
    // routines_ grows during resume().
    RoutineEntry* e = entry.get();
    routines_.push_back(std::move(entry));
    routinesUnsorted_ = true;
    ++o.runningRoutines_;
    // Saved and put back because a running sequence or step can start another one, and its own
    // owner must be current again afterwards.
    Component* before = runningOwner_;
    runningOwner_ = &owner;
    h.resume();
    runningOwner_ = before;
    if (e->root.done() || e->cancelled) {
        // Finished at once or stopped itself: nothing more to run.
        if (!e->cancelled) {
            e->cancelled = true;
            --o.runningRoutines_;
        }
    }
}

// Only marks the entries. The sequence being stopped may be the one now running, and its frame
// cannot be destroyed under it.
void World::stopRoutines(Component& owner) {
    for (auto& r : routines_) {
        if (r->owner == &owner && !r->cancelled) {
            r->cancelled = true;
            --r->object->runningRoutines_;
        }
    }
}

void World::stopRoutines(GameObject& object) {
    for (auto& r : routines_) {
        if (r->object == &object && !r->cancelled) {
            r->cancelled = true;
            --object.runningRoutines_;
        }
    }
}

std::size_t World::routineCount() const {
    std::size_t n = 0;
    for (const auto& r : routines_) n += r->cancelled ? 0 : 1;
    return n;
}

// Resumes each sequence whose wait is over, at most once per pass. It runs twice a frame: after
// Update for time and next-frame waits, and at the close for end-of-frame waits.
void World::runRoutines(bool endOfFrame) {
    if (routinesUnsorted_) {
        // Frame order like every other phase: the owner's class order, then its
        // creation; sequences of one owner in the order they were started.
        std::stable_sort(routines_.begin(), routines_.end(), [](const auto& a, const auto& b) {
            if (a->order != b->order) return a->order < b->order;
            return a->serial < b->serial;
        });
        routinesUnsorted_ = false;
    }
    const std::size_t n = routines_.size();  // sequences started now wait for the next pass
    for (std::size_t i = 0; i < n; ++i) {
        // A reference to the entry and not to its slot: sequences started during resume() may move
        // the vector, but not the entries.
        RoutineEntry& e = *routines_[i];
        if (e.cancelled) continue;
        Routine::Handle h = e.innermost();
        auto& p = h.promise();
        bool ready = false;
        switch (p.wait) {
            case Routine::WaitKind::GameTime:
                // The frame test comes on top of the time: a wait with until = 2.5 begun in frame
                // 10 needs game time 2.5 and at least frame 11.
                ready = !endOfFrame && p.frame < clock_.frameCount && clock_.time >= p.until;
                break;
            case Routine::WaitKind::RealTime:
                ready = !endOfFrame && p.frame < clock_.frameCount && clock_.realtime >= p.until;
                break;
            case Routine::WaitKind::NextFrame:
            case Routine::WaitKind::None:
                ready = !endOfFrame && p.frame < clock_.frameCount;
                break;
            case Routine::WaitKind::EndOfFrame:
                // The same frame is allowed here. A sequence that waits for the end of frame in a
                // loop still runs once per frame, because the pass does not return to an entry.
                ready = endOfFrame && p.frame <= clock_.frameCount;
                break;
        }
        if (!ready) continue;
        // Reset before resuming, since the sequence sets its next wait during resume(). If it
        // suspends without one, None with this frame number makes it continue in the next frame.
        p.wait = Routine::WaitKind::None;
        p.frame = clock_.frameCount;
        runningOwner_ = e.owner;
        h.resume();
        runningOwner_ = nullptr;
        if (!e.cancelled && e.root.done()) {
            e.cancelled = true;
            --e.object->runningRoutines_;
        }
    }
    // Drop finished and stopped sequences, keeping the order of the rest.
    bool any = false;
    for (const auto& r : routines_) any |= r->cancelled;
    if (!any) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < routines_.size(); ++r) {
        if (routines_[r]->cancelled) {
            // No sequence is being resumed in this pass any more, so the stopped frames can be
            // destroyed.
            routines_[r]->root.destroy();
            continue;
        }
        routines_[w++] = std::move(routines_[r]);
    }
    routines_.resize(w);
}

// --- frame ---

void World::runStarts() {
    while (!pendingStart_.empty()) {
        startScratch_.clear();
        for (Handle h : pendingStart_) {
            // Order and serial are copied next to the handle, so sorting need not look at the
            // components again.
            if (Component* c = componentOf(h)) startScratch_.push_back({c->order_, c->serial_, h});
        }
        pendingStart_.clear();
        // Serials are unique, so the order is total: a plain sort, which, unlike a stable
        // one, takes no buffer from the heap when new things start.
        std::sort(startScratch_.begin(), startScratch_.end(), [](const StartItem& a, const StartItem& b) {
            if (a.order != b.order) return a.order < b.order;
            return a.serial < b.serial;
        });
        for (const StartItem& item : startScratch_) {
            Component* c = componentOf(item.component);
            if (!c) continue;
            c->pendingStart_ = false;
            // A component switched off before its turn loses its place in the queue; clearing the
            // flag above lets goLive queue it again when it is switched on.
            if (!c->live_ || c->started_) continue;
            c->started_ = true;
            if (c->info_->steps & kStepStart) c->Start();
            if (!c->live_) continue;
            for (int k = 0; k < kStepListCount; ++k) {
                // Start may have switched the component off and on. As started_ is already set,
                // goLive has then inserted it, and the index test prevents a second entry.
                if ((c->info_->steps & kListSteps[k]) && c->listIndex_[k] == -1) lists_[k]->insert(c);
            }
        }
    }
}

void World::Tick(float dt) {
    {
        BusyScope busy(busy_);
        tick(dt);
    }
    // The inner block has ended this call's own busy count. If Tick was called from within another
    // walk the count is still above 0 and the memory stays.
    if (objectsDirty_ && busy_ == 0) dropDestroyed();
}

void World::tick(float dt) {
    using clock = std::chrono::steady_clock;
    auto mark = clock::now();
    // Stores the time since the previous lap under the given phase, so a phase covers everything
    // between two calls. Flush thus includes the end-of-frame sequences and a scene load.
    auto lap = [&](Phase ph) {
        auto now = clock::now();
        phaseSeconds_[static_cast<std::size_t>(ph)] = std::chrono::duration<double>(now - mark).count();
        mark = now;
    };

    // 1. events
    forEachSubsystem([&](Subsystem& s) { s.beginFrame(); });
    lap(Phase::Events);

    // 2. time
    ++clock_.frameCount;
    clock_.unscaledDeltaTime = dt;
    clock_.unscaledTime += dt;
    clock_.realtime += dt;
    // Capped first, then scaled: with a maximum of 0.1 and a timeScale of 0.5, a dt of 0.3 gives
    // 0.05. The unscaled clocks above keep the full 0.3.
    float scaledDt = std::min(dt, clock_.maximumDeltaTime) * clock_.timeScale;
    clock_.deltaTime = scaledDt;
    clock_.time += scaledDt;

    // 3. first-frame steps
    runStarts();
    lap(Phase::Start);

    // 4. fixed steps
    clock_.fixedAccumulator += scaledDt;
    const double fixedDt = clock_.fixedDeltaTime;
    // A small tolerance so 0.02 s frames give exactly one step despite rounding.
    while (fixedDt > 0 && clock_.fixedAccumulator + 1e-7 >= fixedDt) {
        clock_.fixedAccumulator -= fixedDt;
        clock_.fixedTime += fixedDt;
        clock_.inFixedStep = true;
        // Components step before the subsystems do, so what FixedUpdate sets is there when the
        // subsystems take the same step.
        lists_[1]->run([](Component& c) { c.FixedUpdate(); });
        forEachSubsystem([&](Subsystem& s) { s.fixedStep(clock_.fixedDeltaTime); });
        clock_.inFixedStep = false;
        runStarts();  // components made inside fixed steps start before their first step
    }
    lap(Phase::Fixed);

    // 5. per-frame steps
    lists_[0]->run([](Component& c) { c.Update(); });
    lap(Phase::Update);

    // 6. timed sequences
    if (!routines_.empty()) runRoutines(false);
    lap(Phase::Routines);

    // 7. animators
    forEachSubsystem([&](Subsystem& s) { s.animate(clock_.deltaTime); });
    lap(Phase::Anim);

    // 8. after-update steps
    lists_[2]->run([](Component& c) { c.LateUpdate(); });
    lap(Phase::Late);

    // 9. render, GUI pass
    forEachSubsystem([&](Subsystem& s) { s.render(); });
    lists_[3]->run([](Component& c) { c.OnGUI(); });
    lap(Phase::Render);

    // 10. end of frame
    if (!routines_.empty()) runRoutines(true);

    // 11. destructions, scene load
    flushDestroys();
    if (requestedScene_ >= 0) {
        int index = requestedScene_;
        // Cleared before loading, so a LoadScene called while the new scene is being built is kept
        // for the end of the next frame. Of several requests in one frame the last one counts.
        requestedScene_ = -1;
        LoadSceneNow(index);
    }
    lap(Phase::Flush);
}

// --- scenes ---

void World::LoadScene(int index) { requestedScene_ = index; }

// Destroys all root objects, and so their trees, except those marked to be kept. Up to 16 rounds
// run normally; if the 17th pass still finds something, creation is switched off and that pass
// ends it.
void World::unloadScene() {
    BusyScope busy(busy_);
    forEachSubsystem([&](Subsystem& s) { s.sceneUnloading(); });
    // Destroying the scene runs its OnDisable and OnDestroy steps, which may make
    // new objects (a death sound): those go too, round after round, unless they
    // were marked to survive.
    constexpr int kMaxRounds = 16;
    for (int round = 0;; ++round) {
        bool any = false;
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            GameObject* o = objects_[i].get();
            // Children are skipped because they go with their root.
            if (o->transform_.parent_ || o->keepOnLoad_ || o->handle_.generation == 0) continue;
            if (o->destroying_) {
                if (!o->dying_) {
                    any = true;  // queued already; flushed below
                }
                continue;
            }
            Destroy(o);
            any = true;
        }
        if (!any) break;
        if (round == kMaxRounds) {
            // Each round's OnDestroy makes the next: from here on what they
            // make is never created, and goes in this last round.
            log::error("objects keep being made while the scene closes; the last ones are not created");
            unborn_ = true;
            flushDestroys();
            for (std::size_t i = 0; i < objects_.size(); ++i) {
                GameObject* o = objects_[i].get();
                // Calls destroyNow directly because objects made while unborn_ is set are already
                // marked as destroying, and Destroy would ignore them.
                if (!o->transform_.parent_ && !o->keepOnLoad_ && o->handle_.generation != 0) destroyNow(*o);
            }
            unborn_ = false;
            break;
        }
        flushDestroys();
    }
}

// Replaces the scene at once; tick() does this at its end, when no step list is running. The index
// is set before the builder runs, so code called by the builder sees the new one. Without a
// builder the scene stays empty apart from kept objects.
void World::LoadSceneNow(int index) {
    BusyScope busy(busy_);
    unloadScene();
    sceneIndex_ = index;
    if (sceneBuilder_) sceneBuilder_(*this, index);
    sceneLoaded(index);
}

// --- subsystems, quit ---

void World::forEachSubsystem(const std::function<void(Subsystem&)>& fn) {
    // Index, not iterator, and additions wait: a step may make a new service
    // (the first sound of a scene brings the audio system).
    ++subsystemsRunning_;
    for (std::size_t i = 0; i < subsystems_.size(); ++i) {
        if (subsystems_[i]) fn(*subsystems_[i]);
    }
    // Calls can nest, so only the outermost closes the holes and adds the waiting subsystems.
    // Doing it earlier would shift the indexes of a loop still running.
    if (--subsystemsRunning_ == 0) {
        std::erase(subsystems_, nullptr);
        if (!pendingSubsystems_.empty()) {
            std::vector<Subsystem*> add;
            add.swap(pendingSubsystems_);
            for (Subsystem* s : add) addSubsystem(s);
        }
    }
}

void World::addSubsystem(Subsystem* s) {
    if (subsystemsRunning_ > 0) {
        pendingSubsystems_.push_back(s);
        return;
    }
    // Lower priority values run first, and equal ones in the order they were added, which the
    // stable sort keeps.
    subsystems_.push_back(s);
    std::stable_sort(subsystems_.begin(), subsystems_.end(),
                     [](const Subsystem* a, const Subsystem* b) { return a->priority() < b->priority(); });
}

void World::removeSubsystem(Subsystem* s) {
    // It may still be waiting to be added; left there, it would be inserted after its removal.
    std::erase(pendingSubsystems_, s);
    if (subsystemsRunning_ > 0) {
        // Replaced by null during a walk, so the positions of the others do not change;
        // forEachSubsystem skips the hole and removes it at the end.
        std::replace(subsystems_.begin(), subsystems_.end(), s, static_cast<Subsystem*>(nullptr));
    } else {
        std::erase(subsystems_, s);
    }
}

void World::ApplicationQuit() {
    // Gathered before the first call, so the callbacks run in frame order and not while objects_
    // is being walked. Components that were not awoken are left out.
    std::vector<Component*> all;
    for (const auto& o : objects_) {
        for (const auto& c : o->components_) {
            if (c->awoken_ && (c->info_->steps & kStepQuit)) all.push_back(c.get());
        }
    }
    std::stable_sort(all.begin(), all.end(), orderLess);
    for (Component* c : all) c->OnApplicationQuit();
}

// --- finding ---

GameObject* World::Find(std::string_view name) const {
    auto slash = name.find('/');
    std::string_view first = name.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->destroying_ || !o->activeInHierarchy_) continue;
        if (slash == std::string_view::npos) {
            if (o->name == name) return o.get();
        } else if (!o->transform_.parent_ && o->name == first) {
            Transform* t = o->transform_.Find(name.substr(slash + 1));
            // The root is active but something along the path may not be, so the object found is
            // checked as well.
            if (t && t->gameObject().activeInHierarchy_) return &t->gameObject();
        }
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_) {
        if (!o->destroying_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
    }
    return nullptr;
}

// Matches are appended: out is not cleared, so a caller reusing the vector has to empty it first.
void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    for (const auto& o : objects_) {
        if (!o->destroying_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
    }
}

}  // namespace ew
