#pragma once

namespace ew::ui {

/// A component that brings its look up to date just before its canvas is
/// drawn (a button's tint for its state, a slider's fill for its value), so
/// that values set anywhere in the frame show in the same frame.
class ICanvasElement {
  public:
    virtual ~ICanvasElement() = default;
    /// Called in the render phase on enabled components of active objects, in
    /// hierarchy order, before any graphic of the canvas is built.
    virtual void updateBeforeDraw() = 0;
};

}  // namespace ew::ui
