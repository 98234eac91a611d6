/*
 * Keeps one process-wide queue of pointer samples, which push appends to, samples exposes by
 * reference and clear empties.
 */
#include "platform/core/PointerInput.h"

namespace ew {
namespace {
std::vector<PointerSample>& queue() {
    static std::vector<PointerSample> q;
    return q;
}
}  // namespace

void PointerInput::push(const PointerSample& s) { queue().push_back(s); }
const std::vector<PointerSample>& PointerInput::samples() { return queue(); }
void PointerInput::clear() { queue().clear(); }

}  // namespace ew
