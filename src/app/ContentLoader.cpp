#include "app/ContentLoader.h"

#include "dragon/model/DragonModel.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Content.h"
#include "platform/core/ProjectSettings.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/render/QualitySettings.h"
#include "platform/services/Application.h"

namespace ew {

void loadGameContent(Content& content, World& world) {
    content.loadProject();
    // Check the physics and services sections now: a mistake there stops the game before play.
    PhysicsSettings::FromJson(ProjectSettings::current().physics);
    Application::CheckSettings(ProjectSettings::current().services);
    QualitySettings::load(ProjectSettings::current().quality);
    AnimationLibrary::loadContent(content.dir());
    SoundLibrary::loadContent(content.dir());
    DragonModelLibrary::loadContent(content.dir());
    content.loadTemplates(world);
}

}  // namespace ew
