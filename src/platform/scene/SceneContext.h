#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/Check.h"

namespace pz {

class Console;
class Random;
class Scheduler;

// What a component may reach of the running engine: the clock, the viewport,
// the scheduler, the console, random numbers, and the services that layers
// above the scene provide (physics, sound, the interface, the engine itself),
// looked up by their type. The engine fills it and the scene hands it to
// every object, so nothing below the engine needs the engine's header, and a
// test of the scheduler or the scene needs only a context.
class SceneContext {
  public:
    SceneContext(Console& console, Scheduler& scheduler, Random& random)
        : console_(&console), scheduler_(&scheduler), random_(&random) {}
    SceneContext(const SceneContext&) = delete;
    SceneContext& operator=(const SceneContext&) = delete;

    Console& GetConsole() const { return *console_; }
    Scheduler& GetScheduler() const { return *scheduler_; }
    Random& GetRandom() const { return *random_; }

    // Game time: frame number (1 for the first frame), seconds since start,
    // and this frame's duration. Written by the frame loop only.
    std::uint64_t FrameCount() const { return frame_; }
    double Time() const { return time_; }
    float DeltaTime() const { return deltaTime_; }
    void SetClock(std::uint64_t frame, double time, float deltaTime) {
        frame_ = frame;
        time_ = time;
        deltaTime_ = deltaTime;
    }

    // The drawable area in pixels.
    int ViewportWidth() const { return viewportWidth_; }
    int ViewportHeight() const { return viewportHeight_; }
    void SetViewport(int width, int height) {
        viewportWidth_ = width;
        viewportHeight_ = height;
    }

    // Services by type. Provide replaces an earlier one of the same type
    // (the engine swaps its sound device); the context never owns them.
    template <class Service>
    void Provide(Service& service) {
        for (auto& [key, pointer] : services_) {
            if (key == KeyOf<Service>()) {
                pointer = &service;
                return;
            }
        }
        services_.emplace_back(KeyOf<Service>(), &service);
    }
    template <class Service>
    Service* Find() const {
        for (const auto& [key, pointer] : services_) {
            if (key == KeyOf<Service>()) {
                return static_cast<Service*>(pointer);
            }
        }
        return nullptr;
    }
    // A service the engine always provides; asking for one it does not is a
    // programmer's error.
    template <class Service>
    Service& Get() const {
        Service* service = Find<Service>();
        PZ_CHECK(service != nullptr, "no such service in the scene context");
        return *service;
    }

  private:
    // One address per service type; works for types that are only declared.
    template <class Service>
    static const void* KeyOf() {
        static const char key = 0;
        return &key;
    }

    Console* console_;
    Scheduler* scheduler_;
    Random* random_;
    std::uint64_t frame_ = 0;
    double time_ = 0.0;
    float deltaTime_ = 0.0f;
    int viewportWidth_ = 1280;
    int viewportHeight_ = 720;
    std::vector<std::pair<const void*, void*>> services_;  // a handful: a list beats a map
};

}  // namespace pz
