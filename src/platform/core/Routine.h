#pragma once

#include <coroutine>
#include <cstdint>
#include <utility>

namespace ew {

/// Waits a timed sequence can make (`co_await` them inside a Routine).
struct WaitForSeconds {
    float seconds;  ///< game time: stops while the time scale is 0
};
struct WaitForSecondsRealtime {
    float seconds;  ///< real time: goes on at time scale 0
};
struct NextFrame {};       ///< resume in the next frame
struct WaitForEndOfFrame {};  ///< resume after this frame's rendering

/// A timed sequence: a C++20 coroutine returning Routine, started with
/// Component::StartCoroutine. It runs at once up to its first wait, then resumes
/// once per frame after its wait has ended. It belongs to the object of the
/// component that started it: deactivating or destroying that object (or
/// destroying the component) ends it for good.
///
///   Routine Blink::run() {
///       co_await WaitForSeconds{2};
///       gameObject().SetActive(false);   // also ends this sequence
///   }
///
/// `co_await other()` runs another Routine to its end before going on.
class Routine {
public:
    enum class WaitKind : std::uint8_t { None, GameTime, RealTime, NextFrame, EndOfFrame };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;      // game or real time at which the wait ends
        int frame = 0;         // frame in which the wait began
        std::coroutine_handle<promise_type> parent;  // who awaits this one
        std::coroutine_handle<promise_type> child;   // whom this one awaits

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto parent = h.promise().parent;
                if (parent) {
                    parent.promise().child = {};
                    return parent;  // the awaiting sequence goes on at once
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct WaitAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) noexcept {}
            void await_resume() noexcept {}
        };
        WaitAwaiter await_transform(WaitForSeconds w);
        WaitAwaiter await_transform(WaitForSecondsRealtime w);
        WaitAwaiter await_transform(NextFrame);
        WaitAwaiter await_transform(WaitForEndOfFrame);

        struct ChildAwaiter;
        ChildAwaiter await_transform(Routine&& child);
    };

    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    /// Give up ownership of the coroutine (the scheduler takes it).
    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct Routine::promise_type::ChildAwaiter {
    Routine child;
    bool await_ready() noexcept { return !child.handle_ || child.handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept {
        child.handle_.promise().parent = self;
        self.promise().child = child.handle_;
        self.promise().wait = WaitKind::None;
        return child.handle_;
    }
    void await_resume() noexcept {}
};

inline Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
    return ChildAwaiter{std::move(child)};
}

}  // namespace ew
