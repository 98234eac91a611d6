#pragma once

#include <functional>
#include <vector>

#include "platform/core/Callback.h"
#include "ui/GValue.h"

namespace ew {

/// What a widget reads every frame (kind `val`): nothing in, one value out.
using GUIGetter = Callback<GValue()>;
/// What a widget triggers (kind `valwithparam`): a list of values in, nothing out.
using GUIAction = Callback<void(const std::vector<GValue>&)>;

/// One binding entry: a getter and an action. The registry and every widget
/// that looked the key up share the same entry (std::shared_ptr), so a later
/// registration under the key reaches widgets that hold it. Callbacks made
/// with an owner are never called once the owner is destroyed; they stay in
/// the entry until it is replaced.
class GUIVal {
public:
    GUIVal() = default;
    /// An entry made from a getter, with no action.
    explicit GUIVal(GUIGetter getter) : obj(std::move(getter)) {}
    /// An entry made from an action, with no getter.
    explicit GUIVal(GUIAction action) { objparam.push_back(std::move(action)); }

    /// Produces the entry's value; may be empty.
    GUIGetter obj;
    /// Performs the entry's action: every callback, in the order added; may be empty.
    std::vector<GUIAction> objparam;

    /// Replaces the getter.
    void SetObj(GUIGetter getter) { obj = std::move(getter); }
    /// The getter's result; nothing when there is no getter or its owner is gone.
    GValue GetValue() const;

    /// Calls every action callback whose owner lives, in the order added, with `params`.
    /// Callbacks registered or replaced meanwhile take effect from the next call.
    void Invoke(const std::vector<GValue>& params) const;
    /// True when at least one action callback can still be called.
    bool HasAction() const;
};

}  // namespace ew
