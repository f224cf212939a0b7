#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/base/Assets.h"
#include "platform/base/Gamepad.h"
#include "platform/base/Input.h"
#include "platform/base/Random.h"
#include "platform/render/RenderQuality.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneContext.h"
#include "platform/scene/Scheduler.h"
#include "platform/scene/Templates.h"

namespace pz {

class AudioDevice;
class Console;
class Physics;
class SpriteLoader;
class UiSystem;

struct EngineOptions {
    std::filesystem::path assetsDir;
    std::uint64_t seed = 0x5eed;
    int viewportWidth = 1280;  // pixels of the drawable area
    int viewportHeight = 720;
};

// The engine: owns the scene and the platform services and runs frames in
// the one order written down in RunFrame. It knows nothing of the game.
class Engine {
  public:
    Engine(Console& console, EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Console& GetConsole() const { return *console_; }
    // What the engine gives every component; see SceneContext.
    SceneContext& Context() { return context_; }
    Scene& GetScene() { return scene_; }
    Scheduler& GetScheduler() { return scheduler_; }
    Templates& GetTemplates() { return templates_; }
    Assets& GetAssets() { return assets_; }
    Random& GetRandom() { return random_; }
    Input& GetInput() { return input_; }
    // The controllers' buttons and stick; the front end applies their
    // events, and each frame turns them into keys of `GetInput()`.
    Gamepad& GetGamepad() { return gamepad_; }
    Physics& GetPhysics() { return *physics_; }
    UiSystem& GetUi() { return *ui_; }
    SpriteLoader& GetSprites() { return *sprites_; }
    // The sound output. Until the runner installs one it is a NullAudioDevice
    // on the game clock, which records what was played (headless runs, tests).
    // Install it at start-up, before any sound source plays; nullptr puts the
    // null device back.
    AudioDevice& GetAudio() { return *audio_; }
    void SetAudioDevice(std::unique_ptr<AudioDevice> device);

    int ViewportWidth() const { return context_.ViewportWidth(); }
    int ViewportHeight() const { return context_.ViewportHeight(); }
    void SetViewport(int width, int height);

    // Game time: frame number (1 for the first frame), seconds since start,
    // and this frame's duration.
    std::uint64_t FrameCount() const { return context_.FrameCount(); }
    double Time() const { return context_.Time(); }
    float DeltaTime() const { return context_.DeltaTime(); }

    // One frame of `frameTime` seconds.
    void RunFrame(double frameTime);

    // Drawing is the runner's business; it is called at its place in the frame.
    void SetRenderCallback(std::function<void()> render) { render_ = std::move(render); }
    // Extra per-frame work of platform backends that have no place of their
    // own in the order below (audio, HTTP polling); runs before the updates.
    void AddFrameService(std::function<void()> service) { services_.push_back(std::move(service)); }

    // Whether the screensaver may start while the game shows what it shows
    // now (menus, a paused game); the window applies it. Off at start, as
    // with any program that opens a window.
    void AllowScreenSaver(bool allowed) { screenSaverAllowed_ = allowed; }
    bool ScreenSaverAllowed() const { return screenSaverAllowed_; }
    // The render quality asked for (settings, command line, the options);
    // the window front end draws the next frame by it.
    void SetQualityPreference(QualityPreference preference) { qualityPreference_ = preference; }
    QualityPreference GetQualityPreference() const { return qualityPreference_; }
    // The level the frames are drawn at, as the front end reports it; none
    // without a window.
    void SetActiveQuality(std::optional<QualityLevel> level) { activeQuality_ = level; }
    std::optional<QualityLevel> ActiveQuality() const { return activeQuality_; }

    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

  private:
    std::unique_ptr<AudioDevice> MakeNullAudio();
    void ProvideServices();

    Console* console_;
    // First: every member below may reach it until it is gone.
    SceneContext context_;
    // Before the scene: the sound sources free their voices as the scene goes.
    std::unique_ptr<AudioDevice> audio_;
    Scene scene_;  // destroyed after everything below that holds objects
    Scheduler scheduler_;
    Templates templates_;
    Assets assets_;
    Random random_;
    Input input_;
    Gamepad gamepad_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<SpriteLoader> sprites_;  // joins its decoding threads when it goes
    std::function<void()> render_;
    std::vector<std::function<void()>> services_;
    bool quitRequested_ = false;
    bool screenSaverAllowed_ = false;
    QualityPreference qualityPreference_ = QualityPreference::Auto;
    std::optional<QualityLevel> activeQuality_;
};

}  // namespace pz
