/*
 * Answers animation events by clip name. PlayForward and PlayBackward first test the sign of the
 * animator's speed, and the three handlers end in play, which hands matching clips to
 * AssetManager.
 */
#include "assets/AnimSound.h"

#include "assets/AssetManager.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(AnimSound)
EW_ANIMATION_EVENT(AnimSound, PlayAudio)
EW_ANIMATION_EVENT(AnimSound, PlayForward)
EW_ANIMATION_EVENT(AnimSound, PlayBackward)

void AnimSound::Start() { anim_ = gameObject().GetComponent<Animator>(); }

void AnimSound::play(std::string_view audio, float pitch) {
    // No early exit: entries sharing a name all sound, and an unknown name plays nothing.
    for (const Clips& c : clips) {
        if (c.name == audio) AssetManager::PlayClip(c.clip, transform().position(), pitch);
    }
}

float AnimSound::layerSpeed() const {
    const Animator* a = anim_.get();
    // Zero passes neither direction test, so without an animator only PlayAudio sounds.
    return a ? a->GetCurrentAnimatorStateInfo(0).speed : 0.0f;
}

void AnimSound::PlayAudio(std::string_view audio) { play(audio, 1); }

void AnimSound::PlayForward(std::string_view audio) {
    if (layerSpeed() > 0) play(audio, 1);
}

void AnimSound::PlayBackward(std::string_view audio) {
    if (layerSpeed() < 0) play(audio, -1);
}

}  // namespace ew
