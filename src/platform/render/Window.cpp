/*
 * Bridges SDL2 to the engine's window, input and screen state. open() makes the window, then the
 * context, then the pad list; close() takes them apart in reverse and also cleans up after an
 * open() that fails halfway. In a frame, beginFrame() drains SDL's queue through handleEvent(),
 * lets the input sources add theirs, and leaves updateAxes() for last so that it works from the
 * keys of both. The held mouse button, the fingers and the pads carry over from frame to frame
 * until close() drops them.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/HardwareInput.h"
#include "platform/core/Log.h"
#include "platform/core/PointerInput.h"
#include "platform/core/World.h"
#include "platform/render/InputSource.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/services/Prefs.h"

namespace ew {
namespace {

// A share of full deflection: raw readings up to 6553 of 32767 count as a stick at rest, so a
// stick that does not centre exactly moves nothing.
constexpr float kStickDeadZone = 0.2f;

SDL_Window* sdlWindow(void* w) {
    return static_cast<SDL_Window*>(w);
}

// SDL reports -32768 to 32767, so the far negative end comes to just under -1 and needs the clamp.
// What passes the dead zone is not rescaled: 6553 gives 0, while 6554 gives about 0.2.
float stick(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    float v = static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
    if (std::fabs(v) < kStickDeadZone) return 0;
    return std::clamp(v, -1.0f, 1.0f);
}

/// Pad buttons stand in for the keys a keyboard player would press.
const char* padButtonKey(Uint8 button) {
    // The names must be spelled as SDL_GetKeyName() spells them, because handleEvent() feeds pad
    // buttons and real keys to the same HardwareInput::SetKey(). Null means the button has no key
    // and is ignored.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "Space";
        case SDL_CONTROLLER_BUTTON_X:
            return "1";
        case SDL_CONTROLLER_BUTTON_Y:
            return "2";
        case SDL_CONTROLLER_BUTTON_B:
            return "3";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "4";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "C";
        case SDL_CONTROLLER_BUTTON_START:
            return "P";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "Escape";
        default:
            return nullptr;
    }
}

// Two keys for one direction count once and opposite directions cancel: W with Up gives 1, and S
// held as well gives 0. A null second name means there is no alternative key.
float keyAxis(const char* plus1, const char* plus2, const char* minus1, const char* minus2) {
    float v = 0;
    if (HardwareInput::GetKey(plus1) || (plus2 && HardwareInput::GetKey(plus2))) v += 1;
    if (HardwareInput::GetKey(minus1) || (minus2 && HardwareInput::GetKey(minus2))) v -= 1;
    return v;
}

/// Mesa unloads its EGL vendor library and software driver when the process ends, and
/// the few allocations they still hold then look leaked to leak checkers (CI runs the
/// tests under LeakSanitizer). Holding both for the life of the process keeps that memory
/// reachable; it costs nothing, as the offscreen context needs them anyway.
void keepSoftwareDriverLoaded() {
    static bool done = false;
    if (done) return;
    done = true;
    // RTLD_NODELETE keeps the library mapped whatever happens to the handle, so the handle need
    // not be stored. Where this library is absent there is nothing to hold.
    void* egl = dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    if (!egl) return;
    Dl_info info{};
    // The symbol only serves as an address inside the library, from which dladdr() finds the path
    // it was loaded from. A library at /usr/lib/libEGL_mesa.so.0 leads to
    // /usr/lib/dri/swrast_dri.so.
    void* entry = dlsym(egl, "__egl_Main");
    if (!entry || !dladdr(entry, &info) || !info.dli_fname) return;
    std::string dir = info.dli_fname;
    dir = dir.substr(0, dir.rfind('/'));
    dlopen((dir + "/dri/swrast_dri.so").c_str(), RTLD_NOW | RTLD_NODELETE);
}

}  // namespace

Window::Window(World& world) : world_(world) {}

// close() looks up the renderer through world_, so the world must still answer service lookups
// when the window is destroyed.
Window::~Window() {
    close();
}

bool Window::open(const WindowSettings& settings) {
    if (window_) return true;
    if (settings.offscreen) {
        // SDL picks its video driver when the subsystem starts, so this has to come before
        // SDL_InitSubSystem(). The last argument overrides a driver already named in the
        // environment.
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        keepSoftwareDriverLoaded();
    }
    // The mouse is one pointer and every finger another: no mouse events made up from touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Android's Back button then arrives as a key event, which handleEvent() turns into a back
    // release, instead of leaving the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        log::error(std::string("cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    // Set only after the start succeeded: SDL counts starts of a subsystem, and close() uses this
    // flag to match this one with exactly one quit.
    videoStarted_ = true;
    // Attributes go in before the window is created, since its pixel format is chosen from them;
    // set later they would not change this window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // A level that draws the scene scaled draws it off-screen with a depth buffer of its own;
    // the window's framebuffer then only takes the stretched scene and the UI, which the
    // driver draws for less without a depth buffer there. The renderer copes with either
    // (see Renderer: a later full-scale level is drawn off-screen too and copied over).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, settings.depthBuffer ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (!window_) {
        // The error text is read before close(), whose own SDL calls could replace it.
        log::error(std::string("cannot open a window: ") + SDL_GetError() +
                   (settings.offscreen ? "" : " (no display? run with --headless)"));
        close();
        return false;
    }
    context_ = SDL_GL_CreateContext(sdlWindow(window_));
    if (!context_) {
        log::error(std::string("cannot make a GL ES 3.0 context: ") + SDL_GetError());
        close();
        return false;
    }
    // The swap interval below applies to the current context, so this has to come first.
    SDL_GL_MakeCurrent(sdlWindow(window_), static_cast<SDL_GLContext>(context_));
    if (!settings.offscreen && settings.vsync) {
        // Adaptive vsync first; plain vsync where the driver has no late swaps.
        vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        // Offscreen there is no display to wait for, so swaps are not held back.
        SDL_GL_SetSwapInterval(0);
        vsync_ = false;
    }
    offscreen_ = settings.offscreen;
    // The size granted can differ from the size asked for. With window_ set, width() and height()
    // ask SDL for the real one instead of returning Screen's own values.
    Screen::setSize(width(), height());
    // Takes in the pads already plugged in; later ones come through SDL_CONTROLLERDEVICEADDED. A
    // pad that cannot be opened is skipped and does not fail the window.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) {
            if (SDL_GameController* pad = SDL_GameControllerOpen(i)) pads_.push_back(pad);
        }
    }
    return true;
}

// Each handle is tested and then reset, so this may run on a half-opened window or twice in a row.
// The input sources stay registered: they belong to their callers and feed input without a window
// too.
void Window::close() {
    // GL objects go while their context is still there.
    if (auto* renderer = world_.findService<Renderer>()) renderer->releaseGpu();
    for (void* pad : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    pads_.clear();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(sdlWindow(window_));
    window_ = nullptr;
    vsync_ = false;
    if (videoStarted_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    videoStarted_ = false;
    // No release events will come for what is still held down, so a later open() must start with
    // no fingers or button down.
    fingers_.clear();
    mouseDown_ = false;
}

void Window::swap() {
    if (window_) SDL_GL_SwapWindow(sdlWindow(window_));
}

int Window::refreshRate() const {
    if (!window_ || offscreen_) return 0;
    // The display's current mode: a window is shown at the desktop's rate.
    const int display = SDL_GetWindowDisplayIndex(sdlWindow(window_));
    SDL_DisplayMode mode{};
    // SDL also reports 0 for a rate it does not know, which matches the value returned here on
    // failure.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return std::max(mode.refresh_rate, 0);
}

int Window::width() const {
    if (!window_) return Screen::width();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdlWindow(window_), &w, &h);
    return w;
}

int Window::height() const {
    if (!window_) return Screen::height();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdlWindow(window_), &w, &h);
    return h;
}

// A source added twice is kept once, in its first place; otherwise it would feed its input twice a
// frame.
void Window::addInputSource(InputSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

void Window::removeInputSource(InputSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

// The name goes to a keycode and back, giving the spelling handleEvent() passes to SetKey(), so
// names from here match live key presses. The copy is needed because a string_view need not end in
// a null character.
std::string Window::canonicalKeyName(std::string_view name) {
    std::string text(name);
    SDL_Keycode key = SDL_GetKeyFromName(text.c_str());
    if (key == SDLK_UNKNOWN) return "";
    return SDL_GetKeyName(key);
}

// Clearing comes before polling, or the presses and samples of this very frame would be lost.
void Window::beginFrame() {
    HardwareInput::BeginFrame();
    PointerInput::clear();
    if (window_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handleEvent(&e);
    }
    // Copy: a source may remove itself when its script ends.
    std::vector<InputSource*> sources = sources_;
    // The copy still holds a source that another one removes during this loop, so a removed source
    // must stay alive until the loop is over.
    for (InputSource* s : sources) s->feedInput();
    updateAxes();
}

// Maps SDL's arbitrary 64-bit finger ids to small ones. An unknown finger gives -2 when allocation
// is off, because -1 is the mouse's id in pointer samples.
int Window::fingerId(std::int64_t sdlFinger, bool allocate) {
    auto it = fingers_.find(sdlFinger);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -2;
    // The lowest id no finger holds, so ids stay small and stable while a finger is down.
    auto taken = [this](int candidate) {
        for (const auto& [finger, used] : fingers_) {
            if (used == candidate) return true;
        }
        return false;
    };
    // With fingers 0 and 1 down, lifting the first frees 0 for the next touch while the other
    // keeps 1.
    int id = 0;
    while (taken(id)) ++id;
    fingers_[sdlFinger] = id;
    return id;
}

void Window::handleEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_QUIT:
            world_.requestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // Phones may kill a backgrounded app without warning: keep the player's progress now.
            log::info("going to the background: saving preferences");
            Prefs::global().Save();
            break;
        case SDL_WINDOWEVENT:
            // Read again from the drawable, in pixels, because the event carries the size in
            // window units.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Screen::setSize(width(), height());
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped so that a held key counts as one press.
            if (e.key.repeat) break;
            const bool down = e.type == SDL_KEYDOWN;
            const bool back =
                e.key.keysym.scancode == SDL_SCANCODE_AC_BACK || e.key.keysym.sym == SDLK_ESCAPE;
            HardwareInput::SetKey(SDL_GetKeyName(e.key.keysym.sym), down);
            // Back acts on release, so holding Escape or the phone's Back button triggers it once.
            if (back && !down) HardwareInput::setBackReleased(true);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // Motion is passed on only while this is set, so a mouse hovering with no button held
            // makes no samples.
            mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
            PointerInput::push(
                {mouseDown_ ? PointerSample::Kind::Down : PointerSample::Kind::Up, -1,
                 Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            PointerInput::push(
                {PointerSample::Kind::Move, -1,
                 Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool isDown = e.type == SDL_FINGERDOWN;
            // Only a touch going down may claim an id; moves and lifts must belong to a finger
            // already known.
            int id = fingerId(e.tfinger.fingerId, isDown);
            if (id < -1) break;  // a finger that went down before the window opened
            // SDL gives touch positions as fractions of the window: 0.25 across a 1280 pixel
            // screen is 320.
            Vec2 at(e.tfinger.x * static_cast<float>(Screen::width()),
                    e.tfinger.y * static_cast<float>(Screen::height()));
            auto kind = isDown ? PointerSample::Kind::Down
                               : (e.type == SDL_FINGERUP ? PointerSample::Kind::Up
                                                         : PointerSample::Kind::Move);
            PointerInput::push({kind, id, at});
            // The id is freed only after the Up sample has carried it.
            if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                // SDL returns the same pointer for a pad that is already open, so one found by
                // open() is not listed twice, which would count its sticks twice in updateAxes().
                if (std::find(pads_.begin(), pads_.end(), pad) == pads_.end()) pads_.push_back(pad);
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = pads_.begin(); it != pads_.end(); ++it) {
                auto* pad = static_cast<SDL_GameController*>(*it);
                // On removal `which` is the joystick's instance id, whereas on adding it is a
                // device index, so the two cannot be compared directly.
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which) {
                    SDL_GameControllerClose(pad);
                    pads_.erase(it);
                    // erase() has invalidated the iterator, so the loop must end here.
                    break;
                }
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const char* key = padButtonKey(e.cbutton.button)) {
                const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
                HardwareInput::SetKey(key, down);
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK && !down)
                    HardwareInput::setBackReleased(true);
            }
            break;
        default:
            break;
    }
}

// Keys and all pads are summed first and clamped last: W with a stick half forward makes 1.5 and
// is cut to 1, while S against a stick fully forward gives 0. The axes are written every frame, so
// letting go brings them back to 0.
void Window::updateAxes() {
    float vertical = keyAxis("W", "Up", "S", "Down");
    float horizontal = keyAxis("D", "Right", "A", "Left");
    float pitch = keyAxis("R", nullptr, "F", nullptr);
    float yaw = keyAxis("E", nullptr, "Q", nullptr);
    for (void* p : pads_) {
        auto* pad = static_cast<SDL_GameController*>(p);
        vertical -= stick(pad, SDL_CONTROLLER_AXIS_LEFTY);  // SDL's sticks grow downwards
        horizontal += stick(pad, SDL_CONTROLLER_AXIS_LEFTX);
        pitch -= stick(pad, SDL_CONTROLLER_AXIS_RIGHTY);
        yaw += stick(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    }
    HardwareInput::SetAxis("Vertical", std::clamp(vertical, -1.0f, 1.0f));
    HardwareInput::SetAxis("Horizontal", std::clamp(horizontal, -1.0f, 1.0f));
    HardwareInput::SetAxis("Pitch", std::clamp(pitch, -1.0f, 1.0f));
    HardwareInput::SetAxis("Yaw", std::clamp(yaw, -1.0f, 1.0f));
}

}  // namespace ew
