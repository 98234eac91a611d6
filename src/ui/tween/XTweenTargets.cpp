/*
 * Finds the components that tweens animate. firstGraphic picks a graphic and hands back its kind
 * as a string, which the tween keeps and later passes to graphicOfKind to reach the same kind
 * again. The other two helpers collect graphics from a hierarchy and look up the UI rectangle.
 */
#include "ui/tween/XTweenTargets.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ew {

ui::Graphic* XTweenTargets::firstGraphic(const GameObject& object, std::string& type) {
    if (auto* g = object.GetComponent<ui::Image>()) {
        type = "Image";
        return g;
    }
    if (auto* g = object.GetComponent<ui::RawImage>()) {
        type = "RawImage";
        return g;
    }
    if (auto* g = object.GetComponent<ui::Text>()) {
        type = "Text";
        return g;
    }
    // Clears a kind left from an earlier start, so graphicOfKind then yields nullptr.
    type.clear();
    return nullptr;
}

ui::Graphic* XTweenTargets::graphicOfKind(const GameObject& object, std::string_view type) {
    // These strings must match the ones firstGraphic writes; an unknown kind gives nullptr without
    // an error.
    if (type == "Image") return object.GetComponent<ui::Image>();
    if (type == "RawImage") return object.GetComponent<ui::RawImage>();
    if (type == "Text") return object.GetComponent<ui::Text>();
    return nullptr;
}

void XTweenTargets::graphicsInChildren(const GameObject& object, std::vector<ui::Graphic*>& out) {
    // Entries the caller already had in `out` lie before this index and are neither sorted nor
    // removed.
    const std::size_t first = out.size();
    object.GetComponentsInChildren<ui::Graphic>(out);
    // Images first, then raw images, then texts, each kind in hierarchy order; a game's own
    // kinds of graphic are not the tweens' business.
    auto rank = [](const ui::Graphic* g) {
        if (dynamic_cast<const ui::Image*>(g)) return 0;
        if (dynamic_cast<const ui::RawImage*>(g)) return 1;
        if (dynamic_cast<const ui::Text*>(g)) return 2;
        return 3;
    };
    // Taken after the append, which may reallocate the vector and invalidate earlier iterators.
    auto begin = out.begin() + static_cast<std::ptrdiff_t>(first);
    std::stable_sort(begin, out.end(),
                     [&](const ui::Graphic* a, const ui::Graphic* b) { return rank(a) < rank(b); });
    // Rank 3 sorts last, so one cut removes all of them: Text, other, Image becomes Image, Text.
    out.erase(std::find_if(begin, out.end(), [&](const ui::Graphic* g) { return rank(g) == 3; }),
              out.end());
}

ui::RectTransform* XTweenTargets::requireRect(const Component& tween, std::string_view kind) {
    if (auto* rect = tween.GetComponent<ui::RectTransform>()) return rect;
    log::error(std::string(kind) + " on '" + tween.gameObject().name +
               "' needs a RectTransform (a UI rectangle) on its object; the tween does nothing");
    return nullptr;
}

}  // namespace ew
