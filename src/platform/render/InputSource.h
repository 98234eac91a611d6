#pragma once

namespace ew {

/// Something that reports input the way a device does (the script player): it is
/// asked once per frame, in the events phase, after the real devices, to call
/// HardwareInput::SetKey / PointerInput::push for what happens in this frame.
class InputSource {
  public:
    virtual ~InputSource() = default;
    /// Report this frame's input. Called before the hardware axes are worked out,
    /// so keys reported here move the axes in the same frame.
    virtual void feedInput() = 0;
};

}  // namespace ew
