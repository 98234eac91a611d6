#pragma once

#include <vector>

#include "camera/CameraType.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

class GameObject;

/// A character's camera setups, in the order the camera switch cycles through
/// them. Each names a mode and a container: an empty object under the
/// character placed where, and turned as, the view should be in that mode.
class NewCameraSettings : public Component {
    EW_COMPONENT(NewCameraSettings, Component)
public:
    struct CameraSetting {
        EW_STRUCT()
        CameraType type = CameraType::SmoothFollow;
        Ref<GameObject> container;

        template <class F>
        static void Describe(F& f) {
            f("type", &CameraSetting::type);
            f("container", &CameraSetting::container);
        }
    };

    std::vector<CameraSetting> settings;
    /// The current setup; kept here, so each character starts at its own.
    int currindex = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("settings", &NewCameraSettings::settings);
        f("currindex", &NewCameraSettings::currindex, Range{0, 1000});
    }

    /// A character without setups has no settings: the component removes itself.
    void Start() override;

    /// The current setup. Call only with `settings` not empty; an index past the
    /// end (a template's `currindex` beyond its list) starts the list again.
    const CameraSetting& GetCam();
    /// Moves to the next setup, after the last back to the first, and returns it.
    const CameraSetting& NextCam();
};

}  // namespace ew
