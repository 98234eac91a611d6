#pragma once

#include "assets/PoolData.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

/// Hands out pooled copies of a template on a ring around its object, one every
/// `interval` seconds, and takes each back `lifetime` seconds later. With more
/// copies out than the pool holds, the oldest one is recycled.
class PoolShowcase : public Component {
    EW_COMPONENT(PoolShowcase, Component)
public:
    Ref<GameObject> prefab;
    int amount = 6;
    float interval = 0.5f;
    float lifetime = 2.5f;
    float radius = 8;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("prefab", &PoolShowcase::prefab);
        f("amount", &PoolShowcase::amount, Range{0, 1000});
        f("interval", &PoolShowcase::interval, Range{0.01, 100000});
        f("lifetime", &PoolShowcase::lifetime, Range{0, 100000});
        f("radius", &PoolShowcase::radius, Range{0, 100000});
    }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// Copies handed out so far (for the report and tests).
    int handedOut() const { return handedOut_; }

private:
    struct Out {
        Ref<GameObject> copy;
        float returnAt;
    };
    PoolData pool_;
    std::vector<Out> out_;
    float nextAt_ = 0;
    int handedOut_ = 0;
};

}  // namespace ew
