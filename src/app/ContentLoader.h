#pragma once

namespace ew {

class Content;
class World;

/// Everything the game loads before a scene can be built, in the order the
/// pieces depend on each other: project settings and quality levels, animation
/// clips and controllers, synthesized sounds, the dragons' models and their meshes,
/// then templates (which name them).
/// Throws ContentError on bad content.
void loadGameContent(Content& content, World& world);

}  // namespace ew
