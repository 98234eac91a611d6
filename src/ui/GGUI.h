#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "ui/GUIVal.h"

namespace ew {

/// The base of the widgets bound to a GameGUI key. In its first frame a
/// widget looks its key up once and keeps the entry; later registrations under
/// the key replace the callbacks inside that entry, so the widget follows them.
/// A widget whose key has no entry, or whose entry lacks what it needs, does
/// nothing and logs one warning naming the key.
class GGUI : public Component {
    EW_COMPONENT(GGUI, Component)
  public:
    std::string key;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("key", &GGUI::key);
    }

    /// First frame: look the key up. Every widget kind extends it and calls it first.
    void Start() override = 0;

  protected:
    /// The entry found for `key` in the first frame, or none.
    std::shared_ptr<GUIVal> val;

    /// Call the action of `entry` (found under `entryKey`) with one value, or
    /// warn once that there is nothing to call.
    void callAction(const std::shared_ptr<GUIVal>& entry, std::string_view entryKey,
                    const GValue& arg);
    /// Log `problem` about `entryKey` once per widget.
    void warnOnce(std::string_view entryKey, std::string_view problem);
    /// False when a button on the object is not interactable (a click then does nothing).
    bool clickable() const;

  private:
    std::set<std::string> warned_;
};

}  // namespace ew
