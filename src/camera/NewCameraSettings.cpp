/*
 * Keeps a character's place in its list of camera setups; NewCamera checks that the list is not
 * empty, then reads the current setup or steps to the next.
 */
#include "camera/NewCameraSettings.h"

#include <cassert>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ew {

EW_REGISTER_COMPONENT(NewCameraSettings)

void NewCameraSettings::Start() {
    if (settings.empty()) world().Destroy(this);
}

const NewCameraSettings::CameraSetting& NewCameraSettings::GetCam() {
    assert(!settings.empty() && "GetCam on a character without camera setups");
    // The corrected index is stored: 5 with three setups becomes 0, so the next switch goes to 1.
    if (currindex < 0 || currindex >= static_cast<int>(settings.size())) currindex = 0;
    return settings[static_cast<std::size_t>(currindex)];
}

const NewCameraSettings::CameraSetting& NewCameraSettings::NextCam() {
    assert(!settings.empty() && "NextCam on a character without camera setups");
    currindex += 1;
    if (currindex >= static_cast<int>(settings.size())) currindex = 0;
    return GetCam();
}

}  // namespace ew
