/*
 * Turns pointer events into text lines, appended in order of arrival to one list that both
 * components share, so tests can compare whole sequences.
 */
#include "PointerLog.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"

namespace ew::test {

EW_REGISTER_COMPONENT(PointerLog)
EW_REGISTER_COMPONENT(ClickLog)

std::vector<std::string>& PointerLog::lines() {
    // Lives until the program ends; nothing here clears it between tests.
    static std::vector<std::string> l;
    return l;
}

void PointerLog::note(const char* what, const ui::PointerEventData& e) {
    std::string line = gameObject().name + ":" + what;
    if (e.pointerId >= 0) line += "@" + std::to_string(e.pointerId);
    lines().push_back(line);
}

void ClickLog::OnPointerClick(ui::PointerEventData& e) {
    std::string line = gameObject().name + ":click";
    if (e.pointerId >= 0) line += "@" + std::to_string(e.pointerId);
    PointerLog::lines().push_back(line);
}

}  // namespace ew::test
