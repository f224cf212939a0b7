#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

class Console;
class Settings;

// The player's choices on the Options screen, each kept under its own key
// in settings.ini. A value the file holds that is not one of the choices
// (or a number out of range) is reported in one warning and the default is
// used; the line stays in the file until the player changes the option.
// Every change is saved at once and handed to the listeners, which apply it.
// Components find the options through their context; without them (tests
// that build no application) every option has its default.
class GameOptions {
  public:
    static constexpr const char* VOLUME = "sound.volume";
    static constexpr const char* AMBIENCE_VOLUME = "sound.ambience";
    static constexpr const char* REDUCED_MOTION = "motion.reduced";
    static constexpr const char* ANIMATION_SPEED = "animation.speed";
    static constexpr const char* INTERFACE_SCALE = "interface.scale";
    static constexpr const char* FULLSCREEN = "window.fullscreen";
    static constexpr const char* PAUSE_ON_FOCUS_LOSS = "window.pause-on-focus-loss";
    static constexpr const char* GRAPHICS_QUALITY = "graphics.quality";
    static constexpr const char* LANGUAGE = "interface.language";
    static constexpr const char* SYSTEM_LANGUAGE = "system";

    // One option: a list of choices, or a whole number from `lowest` to
    // `highest` in steps of `step` when there are no choices.
    struct Option {
        std::string key;
        std::vector<std::string> choices;
        int lowest = 0;
        int highest = 0;
        int step = 1;
        std::string fallback;  // the default

        bool IsNumber() const { return choices.empty(); }
        // Whether `value` is one this option can take.
        bool Accepts(std::string_view value) const;
    };

    using Listener = std::function<void(const std::string& key)>;

    // `settings` may be null: nothing is read or saved then. `languages` are
    // the shipped tables' codes; the language option offers the system's
    // and each of them.
    GameOptions(Settings* settings, Console& console, std::vector<std::string> languages);

    const std::vector<Option>& Options() const { return options_; }
    // The option of that key; nullptr for a key that is no option.
    const Option* Find(std::string_view key) const;

    // The current value; "" for a key that is no option.
    const std::string& Get(std::string_view key) const;
    int Number(std::string_view key) const;
    bool Flag(std::string_view key) const { return Get(key) == "true"; }

    // Takes `value` when the option accepts it, saves settings.ini and calls
    // the listeners; a refused value changes nothing, warns and is false.
    bool Set(std::string_view key, const std::string& value);
    // The next (+1) or previous (-1) value: choices wrap around, numbers
    // stop at their ends. False when nothing changed.
    bool Step(std::string_view key, int direction);
    // Takes a value that changed elsewhere (F11 toggles fullscreen) without
    // saving or calling the listeners.
    void Mirror(std::string_view key, const std::string& value);

    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }

    // The values the game reads.
    float Volume() const { return static_cast<float>(Number(VOLUME)) / 100.0f; }
    // The island's ambience under the effects, on a volume of its own.
    float AmbienceVolume() const { return static_cast<float>(Number(AMBIENCE_VOLUME)) / 100.0f; }
    bool ReducedMotion() const { return Flag(REDUCED_MOTION); }
    // How many times faster than normal the board's animations run.
    float AnimationSpeed() const;
    float InterfaceScale() const { return static_cast<float>(Number(INTERFACE_SCALE)) / 100.0f; }

  private:
    std::size_t IndexOf(std::string_view key) const;
    void Read(std::size_t index);

    Settings* settings_;
    Console& console_;
    std::vector<Option> options_;
    std::vector<std::string> values_;  // in the order of options_
    std::vector<Listener> listeners_;
};

}  // namespace pz
