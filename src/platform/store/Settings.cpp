/*
 * Keeps a settings file in memory as a list of lines, each with its original text and, where it
 * could be parsed, its section, name and value. Load fills the list, Set changes or adds a line in
 * it, and Save writes the texts back, so comments and lines that were not understood survive a
 * round trip. Get asks the environment overrides before the lines, and overrides never enter the
 * list, so they are not saved. Set alone leaves the disk untouched until Save is called. A file
 * that exists but could not be read sets unreadable_, which makes Save refuse to replace it.
 */
#include "platform/store/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/base/Console.h"
#include "platform/base/XdgPaths.h"

namespace pz {

namespace {

// The "not found" index: the largest std::size_t, which no position in a vector can reach.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Far more than any settings file the game writes; a bigger "file" is not one.
constexpr std::size_t kMaxFileBytes = 256 * 1024;

// Returns a view into the caller's characters, so the text must outlive the result. For "  a b "
// the first kept index is 2 and the last is 4, which gives a length of 4 - 2 + 1 = 3 and the
// result "a b".
std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const std::size_t begin = text.find_first_not_of(kSpace);
    if (begin == std::string_view::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

// Keys and section names: dotted words of letters, digits, '_' and '-'.
bool IsValidName(std::string_view name) {
    // The dot tests keep every word between dots non-empty, so "a..b" and ".a" fail while "a.b"
    // passes. The character ranges are spelled out so that the locale has no say in what counts as
    // a letter.
    if (name.empty() || name.front() == '.' || name.back() == '.' ||
        name.find("..") != std::string_view::npos) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '.' || c == '_' || c == '-';
    });
}

// One full key can be spelled in two ways: "b.c" under [a] and "c" under [a.b] both give "a.b.c".
// That is why lookups compare full keys rather than section and name apart.
std::string FullKey(const std::string& section, const std::string& name) {
    return section.empty() ? name : section + "." + name;
}

bool IsBlank(const std::string& text) {
    return Trim(text).empty();
}

// Has to run before another library call can change errno.
std::string ErrnoText() {
    return std::strerror(errno);
}

// Closes the descriptor on every way out of Save.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    // Two owners would close the same number twice, and by then it might belong to another file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Forgetting the number makes a second call harmless, so Save can close early and the
    // destructor still run. With no descriptor to close the answer is true; false means that close
    // itself reported an error, which is then in errno.
    bool Close() {
        const bool ok = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

  private:
    int fd_;
};

// What the file holds, read from a regular file of at most kMaxFileBytes;
// otherwise nullopt and `problem` says why. The descriptor is opened without
// blocking, so a FIFO in the file's place cannot hold the game.
std::optional<std::string> ReadSmallRegularFile(const std::filesystem::path& file,
                                                std::string& problem) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        problem = ErrnoText();
        return std::nullopt;
    }
    struct stat info {};
    // The question goes to the open descriptor, not to the path, so the file examined is the very
    // one that is read below even if the path is replaced in between.
    if (::fstat(fd.Get(), &info) != 0) {
        problem = ErrnoText();
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = S_ISDIR(info.st_mode)    ? "it is a directory, not a regular file"
                  : S_ISFIFO(info.st_mode) ? "it is a FIFO, not a regular file"
                  : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)
                      ? "it is a device, not a regular file"
                      : "it is not a regular file";
        return std::nullopt;
    }
    std::string content;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            problem = ErrnoText();
            return std::nullopt;
        }
        if (n == 0) {
            return content;
        }
        content.append(buffer, static_cast<std::size_t>(n));
        // The size is checked against the bytes read so far, so a file that grows during the
        // reading is stopped too. Exactly 262144 bytes are still accepted, and at most one buffer
        // more is held before the refusal.
        if (content.size() > kMaxFileBytes) {
            problem = "it is larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB";
            return std::nullopt;
        }
    }
}

// Where saving has to write: through a symbolic link to the file it names
// (the player may keep the real file elsewhere), else the path itself.
// A link that cannot be followed (a loop, say) is written as the path.
std::filesystem::path WriteTarget(const std::filesystem::path& file) {
    // The limit also ends a loop of links: after 40 rounds the original path is returned.
    constexpr int kMaxLinks = 40;  // as many as the kernel follows
    std::filesystem::path path = file;
    for (int links = 0; links < kMaxLinks; ++links) {
        std::error_code error;
        // A path that does not exist is no link either, so a dangling link yields the missing file
        // it names and Save creates that one. Without this walk the rename in Save would replace
        // the link itself with a plain file.
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
            return path;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error) {
            return file;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return file;
}

}  // namespace

Settings::Settings(std::filesystem::path file, Console& console, std::vector<EnvOverride> overrides)
    : file_(std::move(file)), console_(console) {
    for (const auto& entry : overrides) {
        const char* value = std::getenv(entry.variable.c_str());
        // A variable that is set but empty counts as unset, so it cannot blank out a value from
        // the file.
        if (value != nullptr && *value != '\0') {
            overrides_.emplace_back(entry.key, value);
        }
    }
    Load();
}

std::filesystem::path Settings::DefaultFile(const std::filesystem::path& appFolder) {
    return XdgPaths::ConfigDirectory(appFolder) / "settings.ini";
}

void Settings::Warn(std::size_t lineNumber, const std::string& problem) const {
    // The line itself is not repeated: it may hold a credential.
    console_.Warning("Settings file " + file_.string() + ", line " + std::to_string(lineNumber) +
                     ": " + problem);
}

void Settings::Load() {
    std::error_code error;
    // A file that is simply missing leaves the error clear: the settings start empty and Save may
    // create it. An error means its existence is unknown, and then saving is blocked so that
    // nothing is overwritten unseen.
    if (!std::filesystem::exists(file_, error)) {
        if (error) {
            unreadable_ = true;
            console_.Warning("Settings file " + file_.string() + " cannot be checked: " +
                             error.message() + "; using no settings and not saving over it");
        }
        return;
    }
    std::string problem;
    const std::optional<std::string> content = ReadSmallRegularFile(file_, problem);
    if (!content) {
        unreadable_ = true;
        console_.Warning("Settings file " + file_.string() + " cannot be read (" + problem +
                         "); using no settings and not saving over it");
        return;
    }

    std::istringstream stream(*content);
    std::string text;
    std::string section;
    bool sectionBroken = false;
    std::size_t number = 0;
    while (std::getline(stream, text)) {
        ++number;
        // getline splits at '\n' only, so a file with CRLF endings leaves a '\r' on each line. It
        // is dropped from the kept text as well, and Save then writes plain '\n' endings.
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        // Every line read is appended at the end of the loop, the rejected ones included, because
        // Save rebuilds the file from this list alone.
        Line line;
        line.text = text;
        const std::string_view trimmed = Trim(text);
        if (trimmed.empty() || trimmed.front() == '#') {
            // A blank line or a comment.
        } else if (trimmed.front() == '[') {
            // "[ video ]" gives "video". A lone "[" lacks the closing bracket and "[]" has nothing
            // inside, so both end up as an empty name, which IsValidName refuses. Since the first
            // and last characters differ, the size is at least 2 and the subtraction cannot wrap.
            const std::string_view name =
                trimmed.back() == ']' ? Trim(trimmed.substr(1, trimmed.size() - 2)) : "";
            if (IsValidName(name)) {
                line.kind = LineKind::Section;
                line.section = name;
                section = name;
                sectionBroken = false;
            } else {
                line.kind = LineKind::BrokenSection;
                sectionBroken = true;
                Warn(number,
                     "not a valid [section] header; the keys below it up to the next header are "
                     "ignored (the lines stay in the file)");
            }
        } else if (sectionBroken) {
            // Already reported with the header: reading these keys into the
            // wrong section would be worse than not reading them.
        } else {
            // Only the first '=' separates, so "a = b=c" sets a to "b=c". A '#' after the value is
            // part of it, and "a =" is a valid entry with an empty value.
            const std::size_t equals = trimmed.find('=');
            const std::string_view name =
                equals == std::string_view::npos ? "" : Trim(trimmed.substr(0, equals));
            if (!IsValidName(name)) {
                Warn(number,
                     "not a 'key = value' line, a [section] header or a # comment; ignored (the "
                     "line stays in the file)");
            } else {
                line.kind = LineKind::Entry;
                line.section = section;
                line.name = name;
                line.value = Trim(trimmed.substr(equals + 1));
                // The current line is not in the list yet, so a match here is an earlier one. Both
                // lines are kept.
                if (FindEntry(FullKey(line.section, line.name)) != kNone) {
                    Warn(number, "sets \"" + FullKey(line.section, line.name) +
                                     "\" again; this later line wins");
                }
            }
        }
        lines_.push_back(std::move(line));
    }
}

std::size_t Settings::FindEntry(const std::string& key) const {
    // Runs from the back so that the last of several equal keys is found, the one Load announced
    // as the winner. The test comes before the decrement, which lets the unsigned index reach 0
    // and skips an empty list.
    for (std::size_t i = lines_.size(); i-- > 0;) {
        if (lines_[i].kind == LineKind::Entry &&
            FullKey(lines_[i].section, lines_[i].name) == key) {
            return i;
        }
    }
    return kNone;
}

std::size_t Settings::InsertionPoint(const std::string& section) const {
    // The block of `section` runs from its header (or the top) to the next header.
    std::size_t begin = kNone;
    // Keys without a section live above the first header, so their block starts at index 0 and
    // exists even in an empty file. For a named section that appears more than once, the last
    // header is used.
    if (section.empty()) {
        begin = 0;
    } else {
        for (std::size_t i = lines_.size(); i-- > 0;) {
            if (lines_[i].kind == LineKind::Section && lines_[i].section == section) {
                begin = i + 1;
                break;
            }
        }
    }
    if (begin == kNone) {
        return kNone;
    }
    std::size_t end = begin;
    // A broken header ends the block too, because Load ignores the keys below it and a key
    // inserted there would be lost on the next start.
    while (end < lines_.size() && lines_[end].kind != LineKind::Section &&
           lines_[end].kind != LineKind::BrokenSection) {
        ++end;
    }
    // Right after the block's last line that is not blank.
    while (end > begin && IsBlank(lines_[end - 1].text)) {
        --end;
    }
    return end;
}

std::optional<std::string> Settings::Get(const std::string& key) const {
    // The first matching override wins. It also hides later calls of Set for the same key: they
    // change the line to be saved, not what is returned here.
    for (const auto& [overridden, value] : overrides_) {
        if (overridden == key) {
            return value;
        }
    }
    if (const std::size_t index = FindEntry(key); index != kNone) {
        return lines_[index].value;
    }
    return std::nullopt;
}

bool Settings::Set(const std::string& key, const std::string& value) {
    if (!IsValidName(key)) {
        console_.Warning("Setting \"" + key +
                         "\" not changed: a key is made of letters, digits and \"._-\"");
        return false;
    }
    // The length 3 is given because a plain literal would end at its NUL. A line break would split
    // the value into two lines on the next Load, and outer white space would be trimmed away
    // there.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos ||
        Trim(value).size() != value.size()) {
        console_.Warning("Setting \"" + key +
                         "\" not changed: its value has a line break or white space at an end, "
                         "which the file cannot keep");
        return false;
    }
    // With duplicates this is the last line, the one Get reads. The text is rebuilt from the
    // line's own name, not the full key, since the section above it supplies the rest.
    if (const std::size_t index = FindEntry(key); index != kNone) {
        Line& line = lines_[index];
        line.value = value;
        line.text = line.name + " = " + value;
        return true;
    }

    // A new key goes into the section named by everything before its last dot.
    const std::size_t dot = key.rfind('.');
    Line line;
    line.kind = LineKind::Entry;
    line.section = dot == std::string::npos ? "" : key.substr(0, dot);
    line.name = dot == std::string::npos ? key : key.substr(dot + 1);
    line.value = value;
    line.text = line.name + " = " + value;
    const std::size_t at = InsertionPoint(line.section);
    // kNone means that the named section has no header yet, so one is appended at the end, set off
    // by a blank line unless the file is empty or already ends in one.
    if (at != kNone) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        return true;
    }
    if (!lines_.empty() && !IsBlank(lines_.back().text)) {
        lines_.push_back(Line{});
    }
    Line header;
    header.kind = LineKind::Section;
    // Has to be taken before the line is moved into the list below.
    header.section = line.section;
    header.text = "[" + line.section + "]";
    lines_.push_back(std::move(header));
    lines_.push_back(std::move(line));
    return true;
}

bool Settings::Save() {
    const std::string failure = "Settings not saved to " + file_.string() + ": ";
    if (unreadable_) {
        console_.Warning(failure + "the file could not be read and would be lost");
        return false;
    }
    std::string content;
    for (const auto& line : lines_) {
        content += line.text;
        content += '\n';
    }

    const std::filesystem::path target = WriteTarget(file_);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        console_.Warning(failure + "cannot create the folder: " + error.message());
        return false;
    }
    // The temporary file sits beside the target so the rename stays on one
    // file system and replaces the old file in one step.
    std::string temporary = (folder / (target.filename().string() + ".XXXXXX")).string();
    // mkstemp replaces the X characters in place, so from here on `temporary` holds the real name
    // that unlink and rename need.
    FileDescriptor fd(::mkstemp(temporary.data()));
    if (fd.Get() < 0) {
        console_.Warning(failure + "cannot create a temporary file: " + ErrnoText());
        return false;
    }
    // Ends a failed save with the old file untouched and the temporary one removed. Callers build
    // the message first, so the errno text is that of the failed step and not of the clean-up.
    auto abandon = [&](const std::string& why) {
        fd.Close();
        ::unlink(temporary.c_str());
        console_.Warning(failure + why);
        return false;
    };
    // Done before any content is written, as the values may include a credential. The rename
    // carries this mode over, so the saved file is open to its owner only, whatever mode the old
    // one had.
    if (::fchmod(fd.Get(), S_IRUSR | S_IWUSR) != 0) {
        return abandon("cannot restrict the file's permissions: " + ErrnoText());
    }
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd.Get(), content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // write may take fewer bytes than offered, so the loop goes on from `written`. A result of
        // 0 counts as failure, or the loop could turn for ever.
        if (n <= 0) {
            return abandon("cannot write: " + ErrnoText());
        }
        written += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd.Get()) != 0) {
        return abandon("cannot write: " + ErrnoText());
    }
    // Closed by hand because close can still report a write error, which the destructor would
    // drop.
    if (!fd.Close()) {
        return abandon("cannot write: " + ErrnoText());
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return abandon("cannot replace the file: " + ErrnoText());
    }
    // Make the rename itself durable; the file is already in place if this fails.
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (directory.Get() >= 0) {
        ::fsync(directory.Get());
    }
    return true;
}

}  // namespace pz
