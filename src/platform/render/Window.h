#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Subsystem.h"
#include "platform/render/QualitySettings.h"

namespace ew {

class World;
class InputSource;

/// How the game's window is opened.
struct WindowSettings {
    int width = 1280;
    int height = 720;
    /// No display: SDL's offscreen video driver (EGL on Mesa). Screenshots and CI.
    bool offscreen = false;
    bool vsync = true;
    /// The window's framebuffer gets a depth buffer; by default only when the quality level
    /// it opens at draws the 3D scene at the window's own size.
    bool depthBuffer = QualitySettings::current().resolutionScale == 1.0f;
    std::string title = "Emberwing";
};

/// The game's window, its GL ES 3.0 context and the input devices (keyboard,
/// mouse, touch, game pads), on SDL2. A world service (`world.service<Window>()`)
/// that runs first in the events phase of every frame:
///   1. forgets the last frame's key presses and pointer samples;
///   2. reads SDL's events (when the window is open) into HardwareInput and PointerInput;
///   3. asks every InputSource (the script player) for its input;
///   4. works out the hardware axes from the keys held and the game pads.
/// Without an open window only steps 1, 3 and 4 run, so scripted input works headless.
class Window : public Subsystem {
  public:
    explicit Window(World& world);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int priority() const override { return -1000; }
    void beginFrame() override;

    /// Open the window with a GL ES 3.0 context made current. Returns false after
    /// logging what failed (no display, no GL ES 3). Opening an open window does nothing.
    bool open(const WindowSettings& settings);
    /// Close the window and its context (the destructor does it too).
    void close();
    bool isOpen() const { return window_ != nullptr; }
    bool offscreen() const { return offscreen_; }

    /// Show the frame drawn since the last swap.
    void swap();
    /// True when vsync was asked for and the driver accepted it. Some drivers accept
    /// it and still do not wait, so it is no frame cap on its own.
    bool vsync() const { return vsync_; }
    /// The refresh rate of the display the window is on, in Hz; 0 when unknown or
    /// when the window is not open.
    int refreshRate() const;
    /// The drawable size in pixels (the window's size when not open).
    int width() const;
    int height() const;

    /// Input sources are asked for input in the order added. The caller keeps
    /// ownership and removes the source before it dies.
    void addInputSource(InputSource* source);
    void removeInputSource(InputSource* source);

    /// The SDL key name for `name` in its usual spelling ("w" → "W", "space" →
    /// "Space"), or "" if SDL knows no such key. Works without an open window.
    static std::string canonicalKeyName(std::string_view name);

  private:
    void handleEvent(const void* sdlEvent);
    void updateAxes();
    int fingerId(std::int64_t sdlFinger, bool allocate);

    World& world_;
    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    bool offscreen_ = false;
    bool vsync_ = false;
    bool videoStarted_ = false;
    bool mouseDown_ = false;
    std::vector<InputSource*> sources_;
    std::vector<void*> pads_;  // SDL_GameController
    std::map<std::int64_t, int> fingers_;
};

}  // namespace ew
