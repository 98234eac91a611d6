#include "ui/GUIVal.h"

namespace ew {

GValue GUIVal::GetValue() const {
    if (text.callable()) {
        std::string s;
        text(s);
        return GValue(std::move(s));
    }
    return obj.call<GValue>();
}

void GUIVal::WriteText(std::string& out) const {
    if (text.callable()) {
        text(out);
    } else {
        obj.call<GValue>().writeText(out);
    }
}

void GUIVal::Invoke(const std::vector<GValue>& params) const {
    // A copy: an action may register its own key again (a new player, a next
    // camera mode), which replaces this list while it runs.
    const std::vector<GUIAction> callbacks = objparam;
    for (const GUIAction& cb : callbacks) cb(params);
}

bool GUIVal::HasAction() const {
    for (const GUIAction& cb : objparam) {
        if (cb.callable()) return true;
    }
    return false;
}

}  // namespace ew
