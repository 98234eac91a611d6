/*
 * Registers the two journal-writing test components under their class names.
 */
#include "Recorder.h"

#include "platform/core/Register.h"

namespace ew::test {
EW_REGISTER_COMPONENT(Recorder)
EW_REGISTER_COMPONENT(EarlyRecorder)
}  // namespace ew::test
