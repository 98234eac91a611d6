#pragma once

namespace ew {

/// Which pointer holds an on-screen control. A control follows the finger that
/// first touched it and ignores every other finger until that one lets go, so
/// a thumb resting on the joystick is not disturbed by the other thumb sliding
/// over it on its way to a skill button. The mouse is one more pointer (id -1).
class PointerOwner {
public:
    /// Takes the control for `id` if it is free (or already held by `id`).
    bool take(int id) {
        if (held_ && id_ != id) return false;
        held_ = true;
        id_ = id;
        return true;
    }
    /// True while `id` holds the control.
    bool holds(int id) const { return held_ && id_ == id; }
    bool held() const { return held_; }
    void release() { held_ = false; }

private:
    int id_ = 0;
    bool held_ = false;
};

}  // namespace ew
