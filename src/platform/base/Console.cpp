/*
 * The four level methods all pass through Write, which masks the secrets once and hands the same
 * masked line to the capture, the log and a stream, in that order. Each has its own gate: the
 * capture takes debug lines even when not verbose, and turning echo off silences only the streams.
 * A secret is masked only in lines written after AddSecret, so it must be added before the first
 * line that could hold it.
 */
#include "platform/base/Console.h"

#include <iostream>

#include "platform/base/LogFile.h"

namespace pz {

namespace {
constexpr std::string_view kHidden = "[hidden]";
}  // namespace

Console::Console() : Console(std::cerr, std::cerr) {}

Console::Console(std::ostream& out, std::ostream& err) : out_(&out), err_(&err) {}

Console::~Console() = default;

void Console::Debug(std::string_view text) {
    Write(ConsoleChannel::Debug, text);
}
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
    std::string line(text);
    for (const std::string& secret : secrets_) {
        // The search goes on behind the inserted marker; otherwise a secret such as "hid", which
        // is part of "[hidden]", would match its own replacement for ever.
        for (std::size_t at = line.find(secret); at != std::string::npos;
             at = line.find(secret, at + kHidden.size())) {
            line.replace(at, secret.size(), kHidden);
        }
    }
    // Tests capture debug lines too; the log and the terminal get them only
    // when asked for with --verbose.
    if (capturing_) {
        captured_.push_back({channel, line});
    }
    if (channel == ConsoleChannel::Debug && !verbose_) {
        return;
    }
    if (log_) {
        log_->Write(LevelName(channel), line);
    }
    if (!echo_) {
        return;
    }
    const bool plain = channel == ConsoleChannel::Info || channel == ConsoleChannel::Debug;
    std::ostream& stream = plain ? *out_ : *err_;
    stream << line << '\n';
    // Warnings and errors are flushed at once; other lines may wait in the stream's buffer.
    if (!plain) {
        stream.flush();
    }
}

void Console::AttachLog(std::unique_ptr<LogFile> log) {
    log_ = std::move(log);
}

void Console::AddSecret(std::string secret) {
    if (!secret.empty()) {
        secrets_.push_back(std::move(secret));
    }
}

const char* Console::LevelName(ConsoleChannel channel) {
    switch (channel) {
        case ConsoleChannel::Debug:
            return "DEBUG";
        case ConsoleChannel::Info:
            return "INFO";
        case ConsoleChannel::Warning:
            return "WARNING";
        case ConsoleChannel::Error:
            return "ERROR";
    }
    return "INFO";
}

void Console::StartCapture() {
    capturing_ = true;
}

}  // namespace pz
