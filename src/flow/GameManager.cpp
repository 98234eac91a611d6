/*
 * Prepares a play scene when its manager awakes, then answers the back key and toggles pause. The
 * setup runs in a fixed order: the inactive holder first, because a spawned character is made
 * under it, then the search for a player, then the stored preferences and the reset of time, sound
 * and input. Other code reaches the manager through `instance`, which the latest one to awake
 * takes; without it SetPlayer and LevelLoad change nothing and GetPlayer returns null.
 */
#include "flow/GameManager.h"

#include <algorithm>
#include <string>

#include "flow/GItem.h"
#include "flow/GPref.h"
#include "flow/PlayerSettings.h"
#include "input/CrossInput.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/GameObject.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Terrain.h"
#include "platform/services/Prefs.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"

namespace ew {

EW_REGISTER_COMPONENT(GameManager)

Ref<GameManager> GameManager::instance;
Event<GameObject*> GameManager::PlayerChanged;
Ref<GameObject> GameManager::inactive_;

namespace {

constexpr int kFrameRate = 60;
constexpr int kDefaultQuality = 2;

// A value of -1 stands for a preference that was never stored, and leaves that setting of the
// terrains as the scene has it. With neither stored, the search for terrains is skipped.
void applyTerrainPreferences(World& world) {
    const Prefs& store = Prefs::global();
    const int drawtree = store.GetInt("drawtree", -1);
    const float terrainerror = store.GetFloat("terrainerror", -1.0f);
    if (drawtree == -1 && terrainerror == -1.0f) return;
    std::vector<Terrain*> terrains;
    world.FindObjectsOfType<Terrain>(terrains, true);
    for (Terrain* t : terrains) {
        if (drawtree != -1) t->drawTreesAndFoliage = drawtree == 1;
        // The stored value runs against the pixel error: 150 gives 200 - 150 = 50 and 195 gives 5,
        // so a higher preference means finer terrain.
        if (terrainerror != -1.0f) t->heightmapPixelError = 200.0f - terrainerror;
    }
}

}  // namespace

// A stored 9 with 6 levels gives 5, and a stored -3 gives 0. At least one level must exist, or the
// clamp's upper bound would fall below its lower one.
int GameManager::storedQualityLevel() {
    return std::clamp(Prefs::global().GetInt("quality", kDefaultQuality), 0,
                      QualitySettings::levelCount() - 1);
}

void GameManager::Awake() {
    if (!inactive_) {
        GameObject* holder = world().CreateGameObject("inactive");
        holder->SetActive(false);
        inactive_ = holder;
    }
    instance = this;
    // A preset player wins over a tagged one, and "startpos" counts only when both are missing.
    if (!player) player = world().FindWithTag("Player");
    if (GameObject* startpos = world().Find("startpos"); startpos && !player)
        player = spawnPlayer(*startpos);

    Time::setTargetFrameRate(kFrameRate);
    QualitySettings::SetQualityLevel(Prefs::global().GetInt("quality", kDefaultQuality));
    applyTerrainPreferences(world());
    PlayerSettings::apply();
    GameGUI::RegisterP(
        "pause", [this](const std::vector<GValue>& args) { pause(args); }, this);
    // A scene loaded while the game was paused starts running.
    Time::setTimeScale(1);
    AudioListener::setPause(false);
    CrossInput::Clear();
    log::info("GameManager");
    // A preset or spawned character may carry another tag; this lets later searches for "Player"
    // find it.
    if (GameObject* p = player.get()) p->tag = "Player";
}

GameObject* GameManager::spawnPlayer(const GameObject& startpos) {
    GPref* catalogue = world().FindObjectOfType<GPref>();
    if (!catalogue) {
        log::warning(
            "GameManager: the scene has \"startpos\" but no character catalogue (GPref); no player "
            "is spawned");
        return nullptr;
    }
    if (catalogue->players.empty()) {
        log::warning("GameManager: the character catalogue on \"" + catalogue->gameObject().name +
                     "\" is empty; no player is spawned");
        return nullptr;
    }
    const int count = static_cast<int>(catalogue->players.size());
    int index = Prefs::global().GetInt("player", 0);
    // With 3 entries the valid numbers are 0 to 2, so a stored 3 falls back to 0. An empty
    // catalogue was ruled out above, so entry 0 exists.
    if (index < 0 || index >= count) {
        log::warning("GameManager: the stored \"player\" " + std::to_string(index) +
                     " is outside the character catalogue (" + std::to_string(count) +
                     " entries); character 0 is spawned");
        index = 0;
    }
    GItem* item = catalogue->players[static_cast<std::size_t>(index)].get();
    if (!item) {
        log::warning("GameManager: entry " + std::to_string(index) +
                     " of the character catalogue names no character; no player is spawned");
        return nullptr;
    }
    // Made under the inactive holder, the character is not created yet; it is
    // created when detached, already standing at the start point.
    GameObject* character = world().Instantiate(item->gameObject(), inactive());
    character->transform().setPosition(startpos.transform().position());
    character->transform().setRotation(startpos.transform().rotation());
    character->transform().SetParent(nullptr, true);
    return character;
}

void GameManager::Update() {
    if (!HardwareInput::backReleased()) return;
    // A scene with no "Game" screen in the registry counts as not being in play, so the key opens
    // "exit" there.
    NavigationObject* game = NavigationManager::Get("Game");
    if (game && game->gameObject().activeInHierarchy()) {
        GameGUI::Clear();
        world().LoadScene(starter);
    } else {
        NavigationManager::SetActive("exit", true);
    }
}

void GameManager::pause(const std::vector<GValue>& args) {
    (void)args;
    paused_ = !paused_;
    // Leaving pause shows each listed object, whatever its state was before.
    for (const Ref<GameObject>& o : disableOnPause) {
        if (GameObject* g = o.get()) g->SetActive(!paused_);
    }
    Time::setTimeScale(paused_ ? 0.0f : 1.0f);
    AudioListener::setPause(paused_);
}

void GameManager::SetPlayer(GameObject* g, bool destroyold) {
    GameManager* m = instance.get();
    if (!m) {
        log::warning(
            "GameManager::SetPlayer: the scene has no game manager; the player is not changed");
        return;
    }
    if (destroyold) {
        // When the current player is passed in again it must survive, so only a different old
        // player is destroyed.
        GameObject* old = m->player.get();
        if (old && old != g) m->world().Destroy(old);
    }
    m->player = g;
    if (!PlayerChanged.empty()) PlayerChanged(g);
}

GameObject* GameManager::GetPlayer() {
    GameManager* m = instance.get();
    return m ? m->player.get() : nullptr;
}

void GameManager::LevelLoad() {
    GameManager* m = instance.get();
    if (!m || !m->keepplayer) return;
    if (GameObject* p = m->player.get()) m->world().DontDestroyOnLoad(p);
}

Transform* GameManager::inactive() {
    GameObject* holder = inactive_.get();
    return holder ? &holder->transform() : nullptr;
}

}  // namespace ew
