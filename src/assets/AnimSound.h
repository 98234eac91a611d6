#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

class Animator;

/// A named clip an animation event can ask for.
struct Clips {
    EW_STRUCT()
    std::string name;
    AudioClipPtr clip;

    template <class F>
    static void Describe(F& f) {
        f("name", &Clips::name);
        f("clip", &Clips::clip);
    }
};

/// Plays named clips from animation events; `PlayForward` only while the
/// animation runs forwards and `PlayBackward` (reversed) only while it runs
/// backwards, so one event can carry both sounds.
class AnimSound : public Component {
    EW_COMPONENT(AnimSound, Component)
public:
    std::vector<Clips> clips;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("clips", &AnimSound::clips);
    }

    void Start() override;

    /// Play every clip named `audio`, forwards.
    void PlayAudio(std::string_view audio);
    /// As PlayAudio, only while the current state of animator layer 0 plays forwards.
    void PlayForward(std::string_view audio);
    /// Every clip named `audio`, reversed, only while that state plays backwards.
    void PlayBackward(std::string_view audio);

private:
    void play(std::string_view audio, float pitch);
    float layerSpeed() const;
    Ref<Animator> anim_;
};

}  // namespace ew
