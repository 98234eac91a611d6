/*
 * Takes the body off a falling ball in mid-air and prints its height and component count for four
 * more frames.
 */
#include "PhysicsFixture.h"
#include <cstdio>
namespace ew::test {
TEST_F(PhysicsTest, DbgDestroy) {
    floor();
    Rigidbody* rb = dynamic<SphereCollider>("Ball", {0, 5, 0});
    run(5);
    world().Destroy(rb);
    for (int i = 0; i < 4; ++i) { run(1); std::printf("frame %d y=%f comps=%zu\n", i, world().Find("Ball")->transform().position().y, world().Find("Ball")->components().size()); }
}
}
