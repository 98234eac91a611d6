#include "ui/GGUI_Text.h"

#include "platform/core/Log.h"
#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(GGUI_Text)

void GGUI_Text::Start() {
    GGUI::Start();
    text = GetComponent<ui::Text>();
    if (!text) log::error("GGUI_Text on \"" + gameObject().name + "\" needs a Text on its object");
}

void GGUI_Text::Update() {
    ui::Text* t = text.get();
    if (!t) return;
    if (!val) {
        warnOnce(key, "has no entry; the text stays as it is");
        return;
    }
    if (!val->HasValue()) {
        warnOnce(key, "has no getter; the text stays as it is");
        return;
    }
    // Into the text's own string: a steady or changing text allocates nothing.
    val->WriteText(t->text);
}

}  // namespace ew
