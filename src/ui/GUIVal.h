#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Callback.h"
#include "ui/GValue.h"

namespace ew {

/// What a widget reads every frame (kind `val`): nothing in, one value out.
using GUIGetter = Callback<GValue()>;
/// What a widget triggers (kind `valwithparam`): a list of values in, nothing out.
using GUIAction = Callback<void(const std::vector<GValue>&)>;
/// A getter of text that writes it into the widget's own string, whose storage it
/// reuses: a text that changes every frame then costs no allocation.
using GUITextWriter = Callback<void(std::string&)>;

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
    /// Or writes it as text (an entry has one or the other); may be empty.
    GUITextWriter text;
    /// Performs the entry's action: every callback, in the order added; may be empty.
    std::vector<GUIAction> objparam;

    /// Replaces the getter (and drops a text writer).
    void SetObj(GUIGetter getter) {
        obj = std::move(getter);
        text = {};
    }
    /// Replaces the getter with a text writer.
    void SetText(GUITextWriter writer) {
        text = std::move(writer);
        obj = {};
    }
    /// True when the getter or the text writer can be called.
    bool HasValue() const { return obj.callable() || text.callable(); }
    /// The getter's result (the text writer's text, as a text); nothing when there
    /// is neither or its owner is gone.
    GValue GetValue() const;
    /// The value as text into `out` (see GValue::toString), reusing its storage.
    void WriteText(std::string& out) const;

    /// Calls every action callback whose owner lives, in the order added, with `params`.
    /// Callbacks registered or replaced meanwhile take effect from the next call.
    void Invoke(const std::vector<GValue>& params) const;
    /// True when at least one action callback can still be called.
    bool HasAction() const;
};

}  // namespace ew
