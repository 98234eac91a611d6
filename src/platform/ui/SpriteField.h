#pragma once

// Lets components have sprite fields that content names by string:
//   "sprite": "panel"      a registered sprite (an unknown name is a content error)
//   "sprite": null         none
// Include from the .cpp that registers such a component.

#include <string>

#include "platform/core/Register.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteRegistry.h"

namespace ew {

template <>
struct FieldType<const ui::Sprite*> {
    static const char* name() { return "sprite name"; }
    static void load(const ui::Sprite*& v, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) ctx.fail("expected a sprite name, got " + describeJson(j));
        const auto& text = j.get_ref<const std::string&>();
        v = ui::SpriteRegistry::find(text);
        if (!v) {
            std::string hint = closestName(text, ui::SpriteRegistry::names());
            ctx.fail("unknown sprite \"" + text + "\"" +
                     (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
        }
    }
    static nlohmann::json save(const ui::Sprite* const& v) {
        return v ? nlohmann::json(v->name) : nlohmann::json(nullptr);
    }
    static void copy(const ui::Sprite* const& from, const ui::Sprite*& to, CloneContext&) {
        to = from;
    }
};

}  // namespace ew
