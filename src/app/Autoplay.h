#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "combat/Hitable.h"
#include "platform/core/Handle.h"
#include "platform/core/PointerInput.h"
#include "platform/math/Random.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/InputSource.h"

namespace ew {

class World;
class GameObject;
class Player;
class TouchPad;

/// The game's bot (`--autoplay`): plays as a player would, with nothing but the on-screen
/// controls. It decides from what is on the screen's world (the character, the monsters around
/// it, the HUD's screens) and acts only by touching: it holds a finger on the joystick to walk
/// and turn, taps the HUD's buttons (skills, Fly, the panels, the mating offer, pause, retry) and
/// the menu's. Where the scene has no joystick it writes the virtual axes the joystick would.
///
/// Seeded and headless it is deterministic: it reads game state and a random stream of its own,
/// never the clock. What it did is counted in `stats()` for the run's report.
class Autoplay : public InputSource {
  public:
    struct Stats {
        int taps = 0;           ///< buttons tapped
        int casts = 0;          ///< skill buttons tapped
        int flees = 0;          ///< times it broke off a fight to recover
        int pointsSpent = 0;    ///< stat and skill points spent through the panels
        int takeOffs = 0;       ///< taps of Fly that lifted the character
        int scenesLoaded = 0;   ///< scenes it loaded through the menu or the pause screen
        int retries = 0;        ///< game-over screens it left through Retry
        int matesAccepted = 0;  ///< mates won through the mating button
    };

    Autoplay(World& world, std::uint32_t seed);

    void feedInput() override;
    const Stats& stats() const { return stats_; }

  private:
    enum class Mode { Fight, Flee };

    void play(Player& me);
    void menu();
    /// The sticks a player would hold for these axes: every pad showing gets its own finger,
    /// pressed down at its centre and dragged by the deflection. Without pads on the screen the
    /// axes are written as a pad would write them.
    void steer(float h, float v, float pitch = 0);
    void releaseSticks();
    /// Taps the active button bound to `key` (a GGUI button's key); false when none is showing.
    bool tap(std::string_view key);
    /// Taps the active object named `name`; false when none is showing.
    bool tapNamed(std::string_view name);
    bool press(GameObject* target);
    Hitable* nearestEnemy(const Player& me, float& distance);
    bool spendPoints();
    static bool showing(std::string_view screen);

    World& world_;
    Random random_;
    Stats stats_;
    Mode mode_ = Mode::Fight;
    std::vector<PointerSample> pendingUps_;
    std::vector<Hitable*> found_;
    struct Stick {
        TouchPad* pad = nullptr;
        int finger = 0;
        Vec2 origin, at;
        double since = 0;  ///< when the finger went down
    };
    std::vector<Stick> sticks_;
    std::vector<TouchPad*> pads_;
    bool wroteAxes_ = false;
    int lastScene_ = -2;
    double sceneStart_ = 0;
    double nextThink_ = 0;      ///< unscaled time of the next decision that may tap
    double nextSceneTrip_ = 0;  ///< when it next goes back to the menu
    double stuckSince_ = 0;
    Vec3 stuckFrom_;
    double wanderUntil_ = 0;
    float wanderTurn_ = 0;
    int mapTurn_ = 0;
    bool wasFlying_ = false;
    std::size_t matesBefore_ = 0;
    double lastMateTap_ = -1000;
    struct Ignored {
        Ref<Hitable> target;
        double until = 0;
    };
    std::array<Ignored, 4> ignored_{};
    std::size_t nextIgnored_ = 0;
    Ref<Hitable> target_;
    float targetHP_ = 0;
    double targetSince_ = 0;
    double nextFlyTry_ = 0;
    double nextSkillLook_ = 0;  ///< the skill panel had nothing to raise: look again then
};

}  // namespace ew
