#pragma once

#include <vector>

#include "platform/math/Vec2.h"

namespace ew {

/// One change of a pointer: the mouse (id -1) or a finger (its id), in pixels of
/// the window with the origin at the top left.
struct PointerSample {
    enum class Kind { Down, Move, Up };
    Kind kind;
    int id;
    Vec2 position;
};

/// The pointer changes of the current frame, in the order the devices (or a
/// script) reported them. Devices append during the events phase; the UI reads
/// them in the same phase; the queue is emptied when the next frame's events begin.
class PointerInput {
public:
    static void push(const PointerSample& s);
    static const std::vector<PointerSample>& samples();
    static void clear();
};

}  // namespace ew
