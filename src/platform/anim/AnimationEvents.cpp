#include "platform/anim/AnimationEvents.h"

#include <map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace ew {

namespace {
std::map<std::string, std::vector<AnimationEvents::Handler>, std::less<>>& handlers() {
    static std::map<std::string, std::vector<AnimationEvents::Handler>, std::less<>> table;
    return table;
}
}  // namespace

bool AnimationEvents::add(std::string_view method, Handler handler) {
    handlers()[std::string(method)].push_back(handler);
    return true;
}

int AnimationEvents::dispatch(GameObject& object, std::string_view method, std::string_view arg) {
    auto& table = handlers();
    auto it = table.find(method);
    if (it == table.end()) return 0;
    const std::vector<Handler>& list = it->second;
    int answered = 0;
    // By index: a handler may add components to the object while we go.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component* c = object.components()[i].get();
        if (c->destroying()) continue;
        // One call per component, even when a base and a subclass both list the method.
        for (Handler h : list) {
            if (h(*c, arg)) {
                ++answered;
                break;
            }
        }
    }
    return answered;
}

}  // namespace ew
