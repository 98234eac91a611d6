#pragma once

#include <vector>

#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "ui/GValue.h"

namespace ew {

class GameObject;
class Transform;

/// One per play scene. At creation it makes sure the scene has a player
/// character (spawning the one chosen in the store at "startpos"), applies the
/// graphics preferences, resets time, audio and the virtual input tables and
/// registers the binding "pause". Every frame it answers the back key.
///
/// The screen registry must be created before it (an earlier execution order):
/// the character spawned here looks its screens up while it is created.
class GameManager : public Component {
    EW_COMPONENT(GameManager, Component)
  public:
    /// The manager of the current scene, set at its creation.
    static Ref<GameManager> instance;
    /// Raised by SetPlayer with the new player object.
    static Event<GameObject*> PlayerChanged;

    /// The player character: preset by a designer, else found by the tag
    /// "Player" or spawned at creation.
    Ref<GameObject> player;
    /// Hidden while the game is paused.
    std::vector<Ref<GameObject>> disableOnPause;
    /// Build index of the scene the back key loads from the in-game screen.
    int starter = 0;
    /// Whether LevelLoad keeps the player object through the next scene load.
    bool keepplayer = false;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("player", &GameManager::player);
        f("disableOnPause", &GameManager::disableOnPause);
        f("starter", &GameManager::starter, Range{0, 1000});
        f("keepplayer", &GameManager::keepplayer);
    }

    void Awake() override;
    /// The back key: from the in-game screen back to `starter`, elsewhere the "exit" screen.
    void Update() override;

    /// Toggle pause: hides `disableOnPause`, stops game time and every sound, or undoes that.
    void pause(const std::vector<GValue>& args = {});
    bool paused() const { return paused_; }

    /// Destroy the current player if `destroyold`, make `g` the player and raise PlayerChanged.
    static void SetPlayer(GameObject* g, bool destroyold);
    /// The current manager's player, or nullptr.
    static GameObject* GetPlayer();
    /// If the manager keeps its player, mark the player to survive the next scene load.
    static void LevelLoad();
    /// The quality level play scenes draw at: the player's stored choice (level 2 until
    /// there is one), clamped to the levels that exist.
    static int storedQualityLevel();
    /// The hidden holder under which characters are spawned (nullptr until a
    /// manager made it, and again once its scene is gone).
    static Transform* inactive();

  private:
    GameObject* spawnPlayer(const GameObject& startpos);

    static Ref<GameObject> inactive_;
    bool paused_ = false;
};

}  // namespace ew
