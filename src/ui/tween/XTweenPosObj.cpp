/*
 * Moves an object through world space by blending two stored positions, which SetValue prepares
 * from the settings and the object's place at that moment.
 */
#include "ui/tween/XTweenPosObj.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenPosObj)

void XTweenPosObj::SetValue() {
    value = transform().position();
    startPosition = from;
    endPosition = to;
    if (relativeToObject) {
        // Standing at x = 5 with `from` 1 and `to` 3, the object travels from 6 to 8.
        startPosition = from + value;
        endPosition = to + value;
    }
}

void XTweenPosObj::ChangeValue(float factor) {
    value = Vec3::Lerp(startPosition, endPosition, factor);
    ObjectType();
}

void XTweenPosObj::ObjectType() {
    transform().setPosition(value);
}

void XTweenPosObj::SetStartValue() {
    startPosition = value;
    endPosition = to;
}

void XTweenPosObj::SetEndValue() {
    startPosition = from;
    endPosition = value;
}

}  // namespace ew
