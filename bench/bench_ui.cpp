// What the screen-space interface costs per frame: building the draw list and
// routing the pointer for a busy screen (the game screen with an open dialog:
// 300 elements, a third of them buttons with a caption), and a headless frame
// in which 50 of its elements are being animated.
//
// Run with e.g. `bench_ui --benchmark_min_time=1`.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "platform/base/Console.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiSystem.h"

namespace {

constexpr double kFrameTime = 1.0 / 60.0;
constexpr int kPanels = 10;
constexpr int kButtonsPerPanel = 10;  // each: image + caption + icon = 3 objects

// The members are initialised in the order they stand and destroyed in reverse: the streams must
// come before the console that is given them, and the console before the engine that is built on
// it. The click handlers keep the address of this object, so a Screen has to stay where it was
// built.
struct Screen {
    std::ostringstream out;
    std::ostringstream err;
    pz::Console console{out, err};
    pz::Engine engine{console, Options()};
    int clicks = 0;

    // Static, because the initialiser of the engine calls it while the Screen is still being
    // constructed.
    static pz::EngineOptions Options() {
        pz::EngineOptions options;
        options.assetsDir = PLAZORA_SOURCE_ASSETS;
        options.viewportWidth = 2560;
        options.viewportHeight = 1440;
        return options;
    }

    // Returns the new object so that the caller can chain the component that makes it an image, a
    // caption or a button.
    pz::SceneObject& Element(const std::string& name, pz::SceneObject& parent, glm::vec2 position,
                             glm::vec2 size) {
        pz::SceneObject& o = engine.GetScene().CreateObject(name, &parent);
        auto& rect = o.AddComponent<pz::RectTransform>();
        rect.anchoredPosition = position;
        rect.sizeDelta = size;
        return o;
    }

    // The count is used up button by button in creation order, so 50 animates the buttons of the
    // first five panels and leaves the other five still.
    explicit Screen(int animated = 0) {
        pz::SceneObject& root = engine.GetScene().CreateObject("canvas");
        root.AddComponent<pz::Canvas>();
        for (int p = 0; p < kPanels; ++p) {
            // The offsets run from -100 to 80 in steps of 20 while a panel is 400 wide, so the
            // panels overlap heavily.
            pz::SceneObject& panel = Element("panel", root, {p * 20.0f - 100.0f, 0}, {400, 600});
            panel.AddComponent<pz::UIImage>().sprite.shape = pz::SpriteShape::RoundedRect;
            panel.AddComponent<pz::CanvasGroup>().alpha = 0.9f;
            for (int b = 0; b < kButtonsPerPanel; ++b) {
                // Rows are 50 apart and 40 high, which leaves a gap of 10 between neighbours.
                pz::SceneObject& button =
                    Element("button", panel, {0, b * 50.0f - 250.0f}, {300, 40});
                button.AddComponent<pz::UIImage>();
                button.AddComponent<pz::PointerEventTrigger>().onPointerClick = [this] {
                    ++clicks;
                };
                Element("caption", button, {0, 0}, {280, 36}).AddComponent<pz::UIText>().text =
                    "Button";
                Element("icon", button, {-130, 0}, {30, 30}).AddComponent<pz::UIImage>();
                if (animated > 0) {
                    --animated;
                    pz::AnimationClip pulse(1.0f, true);
                    // The last keys repeat the first, so a new round starts without a jump. The
                    // name "icon" must match the child created above.
                    pulse.Scale("", {{0.0f, {1, 1}}, {0.5f, {1.1f, 1.1f}}, {1.0f, {1, 1}}})
                        .ImageAlpha("icon", {{0.0f, 1.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
                    auto& animator = button.AddComponent<pz::Animator>();
                    animator.AddClip("Pulse", std::move(pulse));
                    animator.SetTrigger("Pulse");
                }
            }
        }
        // One frame runs before any timing, so the work of the first frame stays out of the
        // measured loops.
        engine.RunFrame(kFrameTime);
    }
};

void BM_BuildDrawList(benchmark::State& state) {
    Screen screen;
    std::size_t items = 0;
    for (auto _ : state) {
        auto draws = screen.engine.GetUi().BuildDrawList(screen.engine.Context());
        items = draws.size();
        // Keeps the compiler from dropping a list that nothing else reads.
        benchmark::DoNotOptimize(draws.data());
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_BuildDrawList);

void BM_DispatchPointer(benchmark::State& state) {
    Screen screen;
    float x = 0.0f;
    for (auto _ : state) {
        // Sweeps the pointer to the right in steps of 7: 2499 still moves on to 2506, which is
        // past the limit, so the next step starts again at 0. The pointer thus stays inside the
        // viewport width of 2560.
        x = x > 2500.0f ? 0.0f : x + 7.0f;
        screen.engine.GetInput().MovePointer({x, 700.0f});
        screen.engine.GetUi().DispatchPointerEvents(screen.engine.Context());
        // No RunFrame happens in this loop, so the input frame is closed by hand after the
        // dispatch.
        screen.engine.GetInput().EndFrame();
    }
}
BENCHMARK(BM_DispatchPointer);

// A whole headless frame: dispatch, 50 animators, and the draw list as the
// runner would build it for the renderer.
void BM_FrameWithAnimations(benchmark::State& state) {
    Screen screen(50);
    for (auto _ : state) {
        screen.engine.RunFrame(kFrameTime);
        auto draws = screen.engine.GetUi().BuildDrawList(screen.engine.Context());
        benchmark::DoNotOptimize(draws.data());
    }
}
BENCHMARK(BM_FrameWithAnimations);

}  // namespace

BENCHMARK_MAIN();
