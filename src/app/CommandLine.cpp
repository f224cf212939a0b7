/*
 * Turns the argument words into a CommandLine value and supplies the usage text and the default
 * places for saves, logs and settings. Parse walks the words once from left to right, taking a
 * following word where an option needs one, and stops at the first error. Nothing here prints or
 * exits: GameApp::Run looks at the error first, then at help and version, and only then starts the
 * game.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>

#include "app/GameFacts.h"
#include "platform/base/XdgPaths.h"
#include "platform/store/Settings.h"

namespace pz {

namespace {

// Succeeds only when the whole text is one number that fits T: "12x" stops at the x and fails, as
// do an empty text, a leading space or a plus sign. A failed call may still have written to out,
// as "12x" does.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Splits at the first lower-case x, so "1280x720" gives 1280 and 720, while "1280x720x2" fails on
// the rest "720x2". The outputs count only when it returns true.
bool ParseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    return x != std::string::npos && ParseNumber(text.substr(0, x), width) &&
           ParseNumber(text.substr(x + 1), height) && width > 0 && height > 0;
}

}  // namespace

// The list must not hold the program's name, which would be taken for an unknown option. When an
// option is repeated the later one wins, so --fullscreen --windowed ends up windowed.
CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next word whatever it looks like, so "--lang --fps" makes "--fps" the
        // language. Moving i on keeps the loop from reading that word as an option.
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                cl.error = arg + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            cl.help = true;
        } else if (arg == "--version") {
            cl.version = true;
        } else if (arg == "--headless") {
            cl.headless = true;
        } else if (arg == "--quickstart") {
            cl.quickstart = true;
        } else if (arg == "--fps") {
            cl.showFps = true;
        } else if (arg == "--verbose") {
            cl.verbose = true;
        } else if (arg == "--fullscreen") {
            cl.fullscreen = true;
        } else if (arg == "--windowed") {
            cl.fullscreen = false;
        } else if (arg == "--script") {
            if (auto v = value("a file name or -")) {
                cl.script = *v;
            }
        } else if (arg == "--seed") {
            if (auto v = value("a number")) {
                // Unsigned, so a minus sign is refused, and so is a number beyond 64 bits.
                std::uint64_t seed = 0;
                if (!ParseNumber(*v, seed)) {
                    cl.error = "--seed needs a whole number, not \"" + *v + "\"";
                } else {
                    cl.seed = seed;
                }
            }
        } else if (arg == "--frame-time") {
            if (auto v = value("seconds")) {
                char* end = nullptr;
                const double seconds = std::strtod(v->c_str(), &end);
                // Refuses text without a number, text after the number, and values outside the
                // range; 1 itself is allowed, 0 is not. The negated comparison also catches NaN,
                // which would pass a plain test for seconds <= 0.
                if (end == v->c_str() || *end != '\0' || !(seconds > 0.0) || seconds > 1.0) {
                    cl.error = "--frame-time needs seconds between 0 and 1, not \"" + *v + "\"";
                } else {
                    cl.frameTime = seconds;
                }
            }
        } else if (arg == "--data-dir") {
            if (auto v = value("a directory")) {
                cl.dataDir = *v;
            }
        } else if (arg == "--lang") {
            if (auto v = value("a language code such as en, de or fr")) {
                cl.lang = *v;
            }
        } else if (arg == "--quality") {
            if (auto v = value("auto, low, medium or high")) {
                // An unknown word leaves the option unset, which is what the test below detects.
                cl.quality = ParseQualityPreference(*v);
                if (!cl.quality) {
                    cl.error = "--quality needs auto, low, medium or high, not \"" + *v + "\"";
                }
            }
        } else if (arg == "--size") {
            if (auto v = value("WIDTHxHEIGHT")) {
                // Parsed into locals first, so width and height are set together or not at all.
                int w = 0;
                int h = 0;
                if (!ParseSize(*v, w, h)) {
                    cl.error = "--size needs WIDTHxHEIGHT such as 1280x720, not \"" + *v + "\"";
                } else {
                    cl.width = w;
                    cl.height = h;
                }
            }
        } else {
            // Options are compared as whole words, so "--lang=de" lands here too.
            cl.error = "unknown option \"" + arg + "\"";
        }
        // Stops here so that a later word cannot replace the first message.
        if (!cl.error.empty()) {
            break;
        }
    }
    return cl;
}

// Written by hand apart from Parse, so a new option or a changed default has to be entered in both
// places. The frame time shown is the rounded 1/60 from the header.
std::string CommandLine::Usage() {
    return "Usage: plazora [OPTION]...\n"
           "Grow a city on a 5 x 5 board: three of a kind merge into the next building.\n"
           "\n"
           "  --help               show this help and exit\n"
           "  --version            show the version and exit\n"
           "  --lang CODE          language of the texts (en, de, fr); default: the system's\n"
           "  --fullscreen         start in fullscreen\n"
           "  --windowed           start in a window\n"
           "  --size WxH           window size in pixels, for example 1280x720\n"
           "  --data-dir DIR       where saves live (default ~/.local/share/plazora)\n"
           "  --fps                show the frame rate\n"
           "  --quality LEVEL      picture quality: auto (default), low, medium or high\n"
           "  --headless           run without window, sound or GPU, as fast as possible\n"
           "  --script FILE        run automation commands from FILE (- for standard input)\n"
           "  --seed N             make every random choice reproducible\n"
           "  --frame-time SECONDS fixed frame time in headless mode (default 0.016667)\n"
           "  --quickstart         start a new game at once, without menus\n"
           "  --verbose            write debug lines too, to the log and standard error\n"
           "\n"
           "Each run writes a log to ~/.local/state/plazora/plazora.log ($XDG_STATE_HOME);\n"
           "the runs before it are kept as plazora.1.log to plazora.4.log. A copy\n"
           "started while another runs leaves that one's log in place and appends\n"
           "to plazora.concurrent.log instead.\n";
}

std::filesystem::path CommandLine::DefaultDataDir() {
    return XdgPaths::DataDirectory(GameFacts::kName);
}

// Does not depend on --data-dir: a run with its own data directory still logs here, and the
// settings file below stays shared in the same way.
std::filesystem::path CommandLine::DefaultLogDir() {
    return XdgPaths::StateDirectory(GameFacts::kName);
}

std::filesystem::path CommandLine::DefaultSettingsFile() {
    return Settings::DefaultFile(GameFacts::kName);
}

}  // namespace pz
