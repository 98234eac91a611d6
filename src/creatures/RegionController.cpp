#include "creatures/RegionController.h"

#include <algorithm>
#include <string>

#include "combat/HealthBar.h"
#include "combat/Hitable.h"
#include "creatures/BasicPlayerController.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Terrain.h"

namespace ew {

EW_REGISTER_COMPONENT(RegionController)

namespace {
constexpr float kProbeLift = 30;     // the ground probe starts this far above the region
constexpr float kProbeLength = 100;  // and looks this far down
// A monster this far below its region has fallen out of the world (spawned inside a hill the
// probe could not see over, or pushed through the ground): it is replaced by a new one.
constexpr float kFellOut = 250;
}  // namespace

void RegionController::Start() {
    fade_ = fadeWanted();
    for (int i = 0; i < mobcount; ++i) spawnmob();
    StartCoroutine(dist());
}

float RegionController::fadeWanted() const {
    const Player* p = BasicPlayerController::pl.get();
    if (!p) return 0;
    const float d = Vec3::Distance(transform().position(), p->transform().position());
    return std::clamp((d - (switchOffDistance() - kFadeBand)) / kFadeBand, 0.0f, 1.0f);
}

void RegionController::Update() {
    const float step = Time::deltaTime() / kFadeSeconds;
    // Switched off, they stay faded out: switched on again, they fade in from nothing.
    const float next = Mathf::MoveTowards(fade_, on_ ? fadeWanted() : 1.0f, step);
    if (next == fade_ && !fadeDirty_) return;
    fade_ = next;
    applyFade();
}

void RegionController::applyFade() {
    fadeDirty_ = false;
    skins_.clear();
    meshes_.clear();
    bars_.clear();
    gameObject().GetComponentsInChildren(skins_, true);
    gameObject().GetComponentsInChildren(meshes_, true);
    gameObject().GetComponentsInChildren(bars_, true);
    for (SkinnedMeshRenderer* r : skins_) r->fade = fade_;
    for (MeshRenderer* r : meshes_) r->fade = fade_;
    for (HealthBar* b : bars_) b->opacity = 1 - fade_;
}

GameObject* RegionController::spawnmob() {
    GameObject* templ = templates.empty() ? nullptr : templates.front().get();
    if (!templ) {
        if (!reported_) {
            reported_ = true;
            log::error("RegionController on \"" + gameObject().name +
                       "\": its first template is missing; the region spawns nothing");
        }
        return nullptr;
    }
    // The spot seen from above is a random point of the ball: denser towards the centre.
    const Vec3 centre = transform().position();
    const Vec3 p = centre + Random::global().insideUnitSphere() * static_cast<float>(range);
    float y = centre.y;
    // Probed before the monster exists, so that the ray cannot land on the new monster itself.
    RaycastHit hit;
    if (Physics::Raycast({p.x, centre.y + kProbeLift, p.z}, Vec3::down(), kProbeLength,
                         kDefaultRaycastLayers, hit)) {
        y = hit.point.y;
    } else if (Terrain* terrain = Terrain::activeTerrain()) {
        // Steep ground the probe cannot reach: stand on the terrain rather than inside it.
        y = terrain->SampleHeight({p.x, 0, p.z}) + terrain->transform().position().y;
    }

    GameObject* mob = world().Instantiate(*templ, &transform());
    if (Hitable* h = mob->GetComponent<Hitable>()) {
        h->addDeadTrigger(this, [this](Hitable* d) { RegionController_deadtrigger(d); });
    } else if (!reported_) {
        reported_ = true;
        log::error("RegionController on \"" + gameObject().name + "\": the template \"" +
                   templ->name + "\" has no Hitable (Player); its monsters are never replaced");
    }
    mob->transform().setPosition({p.x, y, p.z});
    // A monster created while the region fades takes its fade on the next step.
    if (fade_ > 0) fadeDirty_ = true;
    return mob;
}

void RegionController::RegionController_deadtrigger(Hitable* d) {
    StartCoroutine(respawn(d));
}

Routine RegionController::respawn(Ref<Hitable> d) {
    co_await WaitForSeconds{kBodyTime};
    if (Hitable* body = d.get()) world().Destroy(&body->gameObject());
    spawnmob();
}

Routine RegionController::dist() {
    for (;;) {
        co_await WaitForSeconds{kDistancePeriod};
        bool on = true;
        if (const Player* p = BasicPlayerController::pl.get()) {
            on = Vec3::Distance(transform().position(), p->transform().position()) <=
                 switchOffDistance();
        }
        on_ = on;
        // By index: switching a monster off runs its components' disable steps.
        Transform& t = transform();
        const int count = t.childCount();
        for (int i = 0; i < count && i < t.childCount(); ++i) {
            GameObject& mob = t.GetChild(i)->gameObject();
            const Hitable* h = mob.GetComponent<Hitable>();
            if (!mob.destroying() && h && !h->Dead &&
                mob.transform().position().y < transform().position().y - kFellOut) {
                world().Destroy(&mob);
                spawnmob();
                continue;
            }
            mob.SetActive(on);
        }
    }
}

}  // namespace ew
