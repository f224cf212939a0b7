/*
 * Holds the current value of each option as text, in a list that runs parallel to the option
 * descriptions. The constructor starts each value at its default and replaces it with the stored
 * one only if the option accepts that. Later changes come through Set, which Step also uses and
 * which saves and calls the listeners, or through Mirror, which only updates the value. Numbers
 * are parsed from the text each time they are read.
 */
#include "core/GameOptions.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/base/Console.h"
#include "platform/store/Settings.h"

namespace pz {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The whole text must be a number: from_chars takes no leading space or plus sign, and the test
// against `end` refuses anything left over. "50" gives 50, while "+50", "50%" and "" give nothing.
std::optional<int> ParseNumber(std::string_view text) {
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || at != end || text.empty()) {
        return std::nullopt;
    }
    return number;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) {
        out += (out.empty() ? "" : ", ") + word;
    }
    return out;
}

std::vector<GameOptions::Option> MakeOptions(const std::vector<std::string>& languages) {
    using Option = GameOptions::Option;
    // The system entry comes first and is there even when `languages` is empty, so the option's
    // default is one of its choices.
    std::vector<std::string> language{GameOptions::SYSTEM_LANGUAGE};
    language.insert(language.end(), languages.begin(), languages.end());
    const std::vector<std::string> flag{"false", "true"};
    return {
        Option{GameOptions::VOLUME, {}, 0, 100, 10, "100"},
        Option{GameOptions::AMBIENCE_VOLUME, {}, 0, 100, 10, "100"},
        Option{GameOptions::REDUCED_MOTION, flag, 0, 0, 1, "false"},
        Option{GameOptions::ANIMATION_SPEED, {"normal", "fast", "fastest"}, 0, 0, 1, "normal"},
        Option{GameOptions::INTERFACE_SCALE, {}, 90, 150, 10, "100"},
        Option{GameOptions::FULLSCREEN, flag, 0, 0, 1, "false"},
        Option{GameOptions::PAUSE_ON_FOCUS_LOSS, flag, 0, 0, 1, "true"},
        Option{GameOptions::GRAPHICS_QUALITY, {"auto", "low", "medium", "high"}, 0, 0, 1, "auto"},
        Option{GameOptions::LANGUAGE, language, 0, 0, 1, GameOptions::SYSTEM_LANGUAGE},
    };
}

}  // namespace

// Steps count from `lowest`, not from zero. With the interface scale's 90 to 150 by 10, "110"
// passes since 20 % 10 is 0, "95" fails with a remainder of 5, and "160" is out of range.
bool GameOptions::Option::Accepts(std::string_view value) const {
    if (!IsNumber()) {
        return std::find(choices.begin(), choices.end(), value) != choices.end();
    }
    const std::optional<int> number = ParseNumber(value);
    return number && *number >= lowest && *number <= highest && (*number - lowest) % step == 0;
}

GameOptions::GameOptions(Settings* settings, Console& console, std::vector<std::string> languages)
    : settings_(settings), console_(console), options_(MakeOptions(languages)) {
    values_.reserve(options_.size());
    for (std::size_t i = 0; i < options_.size(); ++i) {
        // The default goes in first, so Read can simply return when there is no settings file, no
        // stored line or no acceptable value.
        values_.push_back(options_[i].fallback);
        Read(i);
    }
}

void GameOptions::Read(std::size_t index) {
    const Option& option = options_[index];
    if (settings_ == nullptr) {
        return;
    }
    const std::optional<std::string> stored = settings_->Get(option.key);
    if (!stored) {
        return;
    }
    if (option.Accepts(*stored)) {
        values_[index] = *stored;
        return;
    }
    // The value itself is not repeated: the file is the player's to read.
    const std::string allowed = option.IsNumber()
                                    ? "a whole number from " + std::to_string(option.lowest) +
                                          " to " + std::to_string(option.highest) +
                                          " in steps of " + std::to_string(option.step)
                                    : "one of " + Joined(option.choices);
    console_.Warning("Settings file " + settings_->File().string() + ": \"" + option.key +
                     "\" is not " + allowed + "; using " + option.fallback);
}

// The index found here serves both options_ and values_, so the two must keep the same length and
// order.
std::size_t GameOptions::IndexOf(std::string_view key) const {
    for (std::size_t i = 0; i < options_.size(); ++i) {
        if (options_[i].key == key) {
            return i;
        }
    }
    return kNone;
}

const GameOptions::Option* GameOptions::Find(std::string_view key) const {
    const std::size_t index = IndexOf(key);
    return index == kNone ? nullptr : &options_[index];
}

// Hands out a reference to the stored text, so a later Set or Mirror changes what the caller sees;
// copy it to keep the old value. The static empty string gives an unknown key something lasting to
// refer to.
const std::string& GameOptions::Get(std::string_view key) const {
    static const std::string kEmpty;
    const std::size_t index = IndexOf(key);
    return index == kNone ? kEmpty : values_[index];
}

// A key that is no option, or one whose value is a word such as "true", gives 0.
int GameOptions::Number(std::string_view key) const {
    return ParseNumber(Get(key)).value_or(0);
}

float GameOptions::AnimationSpeed() const {
    const std::string& speed = Get(ANIMATION_SPEED);
    return speed == "fastest" ? 3.0f : speed == "fast" ? 1.75f : 1.0f;
}

// The value is in place before the listeners run, so one that reads the option gets the new value.
// Setting the value an option already has still calls them; Step avoids that for a number at its
// end.
bool GameOptions::Set(std::string_view key, const std::string& value) {
    const std::size_t index = IndexOf(key);
    if (index == kNone || !options_[index].Accepts(value)) {
        console_.Warning("Option \"" + std::string(key) + "\" cannot take \"" + value + "\"");
        return false;
    }
    values_[index] = value;
    if (settings_ != nullptr && settings_->Set(options_[index].key, value)) {
        settings_->Save();
    }
    // A copy: a listener may add another.
    const std::vector<Listener> listeners = listeners_;
    for (const Listener& listener : listeners) {
        listener(options_[index].key);
    }
    return true;
}

// Only the sign of `direction` counts: +5 moves one step, just like +1.
bool GameOptions::Step(std::string_view key, int direction) {
    const std::size_t index = IndexOf(key);
    if (index == kNone || direction == 0) {
        return false;
    }
    const Option& option = options_[index];
    const int sign = direction > 0 ? 1 : -1;
    if (option.IsNumber()) {
        // At an end the clamp gives the same number back: "100" with a highest of 100 goes to 110
        // and back to 100, the texts match, and the result is false without a call to Set.
        const int next =
            std::clamp(Number(key) + sign * option.step, option.lowest, option.highest);
        return std::to_string(next) != values_[index] && Set(key, std::to_string(next));
    }
    const auto count = static_cast<long>(option.choices.size());
    const long at = std::find(option.choices.begin(), option.choices.end(), values_[index]) -
                    option.choices.begin();
    // The remainder of a negative number is negative in C++, so the count is added before the
    // second one. Stepping back from the first of three choices gives (-1 % 3 + 3) % 3 = 2, the
    // last.
    const long next = ((at + sign) % count + count) % count;
    return Set(key, option.choices[static_cast<std::size_t>(next)]);
}

// A value the option does not accept, or an unknown key, is dropped without a warning.
void GameOptions::Mirror(std::string_view key, const std::string& value) {
    const std::size_t index = IndexOf(key);
    if (index != kNone && options_[index].Accepts(value)) {
        values_[index] = value;
    }
}

}  // namespace pz
