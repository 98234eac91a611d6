// The UI pass of a menu-sized canvas: 12 panels of 20 images and texts each, drawn every
// frame. With `faded` every panel sits under a CanvasGroup half way through a fade, so the
// figure shows what fading whole panels adds to building the draw list.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "AllocationCounter.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace ew::bench {
namespace {

constexpr int kPanels = 12;
constexpr int kRows = 10;

void BM_UiPassMenuCanvas(benchmark::State& state) {
    Screen::setSize(1280, 720);
    World world;
    GameObject* canvas = world.CreateGameObject("UI");
    canvas->AddComponent<ui::Canvas>();
    const bool faded = state.range(0) != 0;
    for (int p = 0; p < kPanels; ++p) {
        GameObject* panel = world.CreateGameObject("Panel", &canvas->transform());
        panel->AddComponent<ui::RectTransform>()->setSizeDelta({500, 340});
        panel->AddComponent<ui::Image>()->color = Color(0.05f, 0.06f, 0.09f, 0.8f);
        if (faded) panel->AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
        for (int r = 0; r < kRows; ++r) {
            GameObject* row = world.CreateGameObject("Row", &panel->transform());
            row->AddComponent<ui::RectTransform>()->setSizeDelta({460, 30});
            row->AddComponent<ui::Image>()->color = Color(1, 1, 1, 0.1f);
            GameObject* label = world.CreateGameObject("Label", &row->transform());
            label->AddComponent<ui::RectTransform>()->setSizeDelta({440, 30});
            label->AddComponent<ui::Text>()->text = "Row " + std::to_string(r);
        }
    }
    auto& ui = world.service<ui::UiSystem>();
    for (int f = 0; f < 3; ++f) ui.render();  // glyphs in the atlas, lists at their size

    std::uint64_t allocs = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const std::uint64_t before = allocationCount();
        ui.render();
        allocs += allocationCount() - before;
        ++frames;
        benchmark::DoNotOptimize(ui.drawList().vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(ui.drawList().vertices.size());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_UiPassMenuCanvas)->ArgName("faded")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ew::bench
