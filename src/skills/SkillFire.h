#pragma once

#include <vector>

#include "platform/core/Reflection.h"
#include "platform/math/Vec3.h"
#include "skills/GSkill.h"

namespace ew {

class Collider;

/// A breath of fire: for `time` seconds after its first frame, every
/// `damagetime` seconds, it hurts every creature with a collider in a box in
/// front of it (half-extents `range` in its own axes, centred on it) by 1 to
/// 1.5 times `multipler`, once per collider. One box query per tick. Afterwards
/// it stays inert until its object goes; it never removes itself.
class SkillFire : public GSkill {
    EW_COMPONENT(SkillFire, GSkill)
  public:
    float damagetime = 0.3f;
    float time = 1;
    /// x across, y up, z along the breath.
    Vec3 range{4, 4, 10};

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("damagetime", &SkillFire::damagetime, Range{0.001, 3600});
        f("time", &SkillFire::time, Range{0, 3600});
        f("range", &SkillFire::range, Range{0, 1000});
    }

    void Start() override;
    /// A tick once more than `damagetime` has passed since the last, while the breath lasts.
    void Update() override;

    /// Ticks dealt so far.
    int ticks() const { return ticks_; }

  private:
    double stime_ = 0;
    double atime_ = 0;
    int ticks_ = 0;
    std::vector<Collider*> found_;
};

}  // namespace ew
