#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/PointerInput.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace ew::test {

/// A world with a window of a chosen size, helpers to build UI objects in code
/// and to report pointer samples frame by frame as the window does (it empties
/// the queue at the start of each frame's events and then reports).
class UiFixture {
  public:
    explicit UiFixture(int width = 1280, int height = 720) {
        Screen::setSize(width, height);
        PointerInput::clear();
    }
    ~UiFixture() {
        PointerInput::clear();
        Screen::setSize(1280, 720);
    }

    World world;

    ui::UiSystem& ui() { return world.service<ui::UiSystem>(); }

    GameObject* makeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject* o = world.CreateGameObject(name);
        auto* c = o->AddComponent<ui::Canvas>();
        c->sortingOrder = sortingOrder;
        return o;
    }

    /// A UI object with a RectTransform (and an Image unless `withImage` is false).
    GameObject* makeRect(const std::string& name, GameObject* parent, Vec2 anchorMin,
                         Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta,
                         bool withImage = true) {
        GameObject* o = world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
        auto* rt = o->AddComponent<ui::RectTransform>();
        rt->setAnchorMin(anchorMin);
        rt->setAnchorMax(anchorMax);
        rt->setPivot(pivot);
        rt->setSizeDelta(sizeDelta);
        rt->setAnchoredPosition(anchoredPosition);
        if (withImage) o->AddComponent<ui::Image>();
        return o;
    }

    /// A centred box of `size` at `offset` from its parent's centre.
    GameObject* makeBox(const std::string& name, GameObject* parent, Vec2 offset, Vec2 size,
                        bool withImage = true) {
        return makeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, offset, size,
                        withImage);
    }

    /// One frame in which the devices report `samples`.
    void frame(std::initializer_list<PointerSample> samples = {}) {
        PointerInput::clear();
        for (const PointerSample& s : samples) PointerInput::push(s);
        world.Tick(1.0f / 60);
        PointerInput::clear();
    }

    static PointerSample down(int id, Vec2 at) { return {PointerSample::Kind::Down, id, at}; }
    static PointerSample move(int id, Vec2 at) { return {PointerSample::Kind::Move, id, at}; }
    static PointerSample up(int id, Vec2 at) { return {PointerSample::Kind::Up, id, at}; }

    /// Press and release at a window pixel, in two frames.
    void tap(int id, Vec2 at) {
        frame({down(id, at)});
        frame({up(id, at)});
    }
};

/// A content folder for one scene file, removed afterwards.
class UiSceneFile {
  public:
    explicit UiSceneFile(const std::string& json) {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("ew-ui-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir_ / "scenes");
        std::ofstream(dir_ / "scenes" / "ui.json") << json;
    }
    ~UiSceneFile() { std::filesystem::remove_all(dir_); }
    /// Build the scene into `world` (throws ContentError on bad content).
    void build(World& world) const {
        Content(dir_).buildSceneFile(world, dir_ / "scenes" / "ui.json");
    }

  private:
    std::filesystem::path dir_;
};

}  // namespace ew::test
