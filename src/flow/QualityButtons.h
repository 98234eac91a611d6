#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

class GameObject;
namespace ui {
class Button;
}

/// Turns the buttons on its object and its children into a graphics-quality
/// selector: the button at sibling position i stands for level `qualitys`[i];
/// the button of the level in force is not clickable. A choice applies at once
/// and is saved under "quality".
class QualityButtons : public Component {
    EW_COMPONENT(QualityButtons, Component)
  public:
    std::vector<int> qualitys;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("qualitys", &QualityButtons::qualitys, Range{0, 100});
    }

    void Start() override;
    /// A click on the button of `g`.
    void QualityButtons_sendit(GameObject* g);
    /// The button of the level in force, or nullptr.
    ui::Button* current() const { return curr.get(); }

  private:
    /// The level of the button on `g`, or -1 (logged) when `qualitys` has no entry for it.
    int levelOf(GameObject& g) const;

    Ref<ui::Button> curr;
};

}  // namespace ew
