#include "platform/base/Console.h"

#include <iostream>

namespace pz {

Console::Console() : Console(std::cerr, std::cerr) {}

Console::Console(std::ostream& out, std::ostream& err) : out_(&out), err_(&err) {}

void Console::Info(std::string_view text) {
    Write(ConsoleChannel::Info, text);
}
void Console::Warning(std::string_view text) {
    Write(ConsoleChannel::Warning, text);
}
void Console::Error(std::string_view text) {
    Write(ConsoleChannel::Error, text);
}

void Console::Write(ConsoleChannel channel, std::string_view text) {
    if (capturing_) {
        captured_.push_back({channel, std::string(text)});
    }
    if (!echo_) {
        return;
    }
    std::ostream& stream = channel == ConsoleChannel::Info ? *out_ : *err_;
    stream << text << '\n';
    if (channel != ConsoleChannel::Info) {
        stream.flush();
    }
}

void Console::StartCapture() {
    capturing_ = true;
}

}  // namespace pz
