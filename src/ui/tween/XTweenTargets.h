#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ew {

class Component;
class GameObject;
namespace ui {
class Graphic;
class RectTransform;
}  // namespace ui

/// Where the tween kinds find what they animate on their object: its graphic
/// (an image, a raw image or a text) and its UI rectangle.
class XTweenTargets {
  public:
    /// The first present of an Image, a RawImage and a Text on `object`, in
    /// that order of preference. `type` becomes "Image", "RawImage" or "Text",
    /// or empty when the object has none of them (the result is then nullptr).
    static ui::Graphic* firstGraphic(const GameObject& object, std::string& type);

    /// The graphic of the kind recorded by firstGraphic on `object`, or nullptr
    /// (also for an empty kind).
    static ui::Graphic* graphicOfKind(const GameObject& object, std::string_view type);

    /// Every Image, then every RawImage, then every Text on `object` and its
    /// active children (disabled graphics included), appended to `out`.
    static void graphicsInChildren(const GameObject& object, std::vector<ui::Graphic*>& out);

    /// The UI rectangle on the tween's object. Without one, writes an error
    /// naming the tween kind and the object and returns nullptr: the caller
    /// then leaves its property alone.
    static ui::RectTransform* requireRect(const Component& tween, std::string_view kind);
};

}  // namespace ew
