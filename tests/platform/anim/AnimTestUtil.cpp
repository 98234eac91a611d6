/*
 * Gives the animation tests their inputs and their record of what happened. Clips and controllers
 * are parsed from JSON text in memory or written to a temporary content folder, while the probes
 * write state changes and animation events into one shared journal, stamped with the world's frame
 * count. The journal and the update switch are static, so they carry over from test to test unless
 * a test resets them.
 */
#include "AnimTestUtil.h"

#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationEvents.h"
#include "platform/core/GameObject.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ew::test {

// Registration makes the probes known by name, so test content can ask for a behaviour of type
// "ProbeBehaviour".
EW_REGISTER_COMPONENT(ProbeBehaviour)
EW_REGISTER_COMPONENT(EventProbe)
EW_REGISTER_COMPONENT(RootMotionProbe)
EW_ANIMATION_EVENT(EventProbe, hit)
EW_ANIMATION_EVENT(EventProbe, step)

bool ProbeBehaviour::recordUpdates = false;

AnimationClipPtr clipFromJson(std::string name, std::string_view text) {
    LoadContext ctx;
    // The name is copied into the context here, before the next line moves it away.
    ctx.file = "test clip " + name;
    return AnimationClip::FromJson(std::move(name), nlohmann::json::parse(text), ctx);
}

AnimatorControllerPtr controllerFromJson(std::string_view text, const std::vector<AnimationClipPtr>& clips) {
    LoadContext ctx;
    ctx.file = "test controller";
    // The lookup borrows the clips for the length of this call. The first clip with the name wins,
    // and an unknown name gives null.
    auto lookup = [&clips](std::string_view name) -> AnimationClipPtr {
        for (const auto& c : clips) {
            if (c->name == name) return c;
        }
        return nullptr;
    };
    return AnimatorController::FromJson("test", nlohmann::json::parse(text), ctx, lookup);
}

std::vector<std::string>& animJournal() {
    static std::vector<std::string> j;
    return j;
}

namespace {
// State info carries just a hash, so the name is found by searching the layers of the animator's
// controller, which must be set. A hash without a match gives "?".
std::string stateName(const Animator& a, const AnimatorStateInfo& s) {
    for (const AnimatorLayer& l : a.controller->layers) {
        for (const AnimatorState& st : l.states) {
            if (st.nameHash == s.nameHash) return st.name;
        }
    }
    return "?";
}
std::string at(const Animator& a) { return "@" + std::to_string(a.world().clock().frameCount); }
}  // namespace

void ProbeBehaviour::OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int) {
    ++enters;
    if (!resetInt.empty()) animator.SetInteger(resetInt, -1);
    animJournal().push_back(label + ":Enter " + stateName(animator, state) + at(animator));
}

void ProbeBehaviour::OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int) {
    if (recordUpdates) animJournal().push_back(label + ":Update " + stateName(animator, state) + at(animator));
}

void ProbeBehaviour::OnStateExit(Animator& animator, const AnimatorStateInfo& state, int) {
    animJournal().push_back(label + ":Exit " + stateName(animator, state) + at(animator));
}

void EventProbe::hit(std::string_view arg) {
    // The argument is a view, so its text is copied into the line, as in "Walker:hit idle@12".
    animJournal().push_back(gameObject().name + ":hit " + std::string(arg) + "@" +
                            std::to_string(world().clock().frameCount));
}

void EventProbe::step() {
    animJournal().push_back(gameObject().name + ":step@" + std::to_string(world().clock().frameCount));
}

void RootMotionProbe::OnAnimatorMove(Animator& animator) {
    ++calls;
    lastVelocity = animator.velocity();
}

TempContent::TempContent(const std::map<std::string, std::string>& files) {
    static int counter = 0;
    // The process id and a counter keep folders apart, both between test programs running at once
    // and within one. The last part is "content", so file names in messages begin with it.
    dir_ = std::filesystem::temp_directory_path() /
           ("ew-anim-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)) / "content";
    std::filesystem::create_directories(dir_);
    for (const auto& [name, text] : files) {
        std::filesystem::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name) << text;
    }
}

// Removes the numbered folder above "content" as well.
TempContent::~TempContent() { std::filesystem::remove_all(dir_.parent_path()); }

WarningCapture::WarningCapture() {
    log::setSink([this](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) lines.emplace_back(text);
    });
}

// This clears the sink and does not put an earlier one back, so captures must not be nested.
WarningCapture::~WarningCapture() { log::setSink(nullptr); }

}  // namespace ew::test
