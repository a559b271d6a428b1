#include "line/FolderSource.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <tuple>

#include <kensa/Errors.h>

namespace kensa {

namespace {

constexpr const char* kPictureExtensions[] = {"bmp", "dib", "png", "jpg", "jpeg", "jpe", "gif", "tif",
                                             "tiff", "pbm", "pgm", "ppm", "xbm", "xpm", "webp"};
// A file closed after writing, or renamed into the folder: a complete picture.
constexpr uint32_t kCompleted = IN_CLOSE_WRITE | IN_MOVED_TO;
// The folder itself went away: nothing more can arrive.
constexpr uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
constexpr size_t kEventBufferBytes = 64 * 1024;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Reason() { return std::strerror(errno); }

int64_t NanosecondsSinceEpoch(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

struct FileState {
    bool regular = false;
    int64_t modified = 0;
    uint64_t size = 0;
};

FileState StateOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    return {true, int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec,
            static_cast<uint64_t>(status.st_size)};
}

}  // namespace

bool IsPictureName(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) return false;
    const std::string extension = Lower(name.substr(dot + 1));
    return std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                       [&](const char* known) { return extension == known; });
}

FolderSource::FolderSource(const std::string& folder, const std::unordered_set<std::string>& recorded,
                           std::chrono::milliseconds writerQuietTime)
    : folder_(std::filesystem::absolute(folder).lexically_normal().string()), writerQuietTime_(writerQuietTime) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    std::error_code error;
    if (!std::filesystem::is_directory(folder_, error))
        throw Error("--watch: " + folder + " is not a folder");
    notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    stopper_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Watched before the folder is listed, so that nothing completed in between is missed.
    if (notify_ >= 0 && stopper_ >= 0)
        watch_ = inotify_add_watch(notify_, folder_.c_str(), kCompleted | kFolderGone | IN_ONLYDIR);
    if (watch_ < 0) {
        const std::string reason = Reason();
        if (notify_ >= 0) close(notify_);
        if (stopper_ >= 0) close(stopper_);
        throw Error("--watch: cannot watch " + folder + ": " + reason);
    }
    TakeExisting(recorded);
}

FolderSource::~FolderSource() {
    if (notify_ >= 0) close(notify_);
    if (stopper_ >= 0) close(stopper_);
    notify_ = stopper_ = -1;
}

// The pictures already in the folder, oldest first; those with a row are not taken again. One
// changed only just now may still be open for writing: it waits until its writer closes it or
// it has stayed as it is for the writer's quiet time.
void FolderSource::TakeExisting(const std::unordered_set<std::string>& recorded) {
    std::vector<std::tuple<int64_t, std::string, uint64_t>> existing;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        if (!IsPictureName(name) || recorded.count(folder_ + "/" + name)) continue;
        const FileState state = StateOf(entry.path().string());
        if (state.regular) existing.emplace_back(state.modified, name, state.size);
    }
    std::sort(existing.begin(), existing.end());
    const int64_t now = NanosecondsSinceEpoch(std::chrono::system_clock::now());
    const int64_t quietNs = std::chrono::nanoseconds(writerQuietTime_).count();
    for (const auto& [modified, name, size] : existing) {
        // One still pending (listed again after lost events) is not handed out again.
        if (!Hand(name, {modified, size}) || modified < now - quietNs) continue;
        // Waits for the rest of the quiet time since its last change, and never longer than
        // the whole of it (a clock ahead of this one stamped the file).
        const int64_t rest = std::clamp<int64_t>(modified + quietNs - now, 0, quietNs);
        unsettled_[name] = std::chrono::steady_clock::now() + std::chrono::nanoseconds(rest);
    }
}

// A completed picture is handed out unless it is the very file already handed out (a writer
// that closes a file twice, or a picture both listed and reported at start): a file written
// again under a name already seen is a new picture.
void FolderSource::Offer(const std::string& name) {
    if (!IsPictureName(name)) return;
    const FileState state = StateOf(folder_ + "/" + name);
    if (!state.regular) return;
    if (const auto unsettled = unsettled_.find(name); unsettled != unsettled_.end()) {
        // Found in the folder while its writer still had it: complete now, and taken once.
        unsettled_.erase(unsettled);
        handedOut_[name] = {state.modified, state.size};
        return;
    }
    Hand(name, {state.modified, state.size});
}

bool FolderSource::Hand(const std::string& name, Seen now) {
    const auto known = handedOut_.find(name);
    if (known != handedOut_.end() && known->second == now) return false;
    if (!pendingNames_.insert(name).second) return false;
    handedOut_[name] = now;
    pending_.push_back(name);
    return true;
}

std::chrono::milliseconds FolderSource::StillToWait() {
    const auto unsettled = unsettled_.find(pending_.front());
    if (unsettled == unsettled_.end()) return std::chrono::milliseconds(0);
    const auto now = std::chrono::steady_clock::now();
    if (now < unsettled->second) return std::chrono::ceil<std::chrono::milliseconds>(unsettled->second - now);
    const FileState state = StateOf(folder_ + "/" + pending_.front());
    Seen& seen = handedOut_[pending_.front()];
    if (state.regular && Seen{state.modified, state.size} != seen) {
        // Still growing: the quiet time begins again.
        seen = {state.modified, state.size};
        unsettled->second = now + writerQuietTime_;
        return writerQuietTime_;
    }
    // Quiet for long enough (or gone, which its read will tell).
    unsettled_.erase(unsettled);
    return std::chrono::milliseconds(0);
}

// Reads what the kernel reported; false when the folder is gone. A queue overflow loses
// events, so the folder is listed again for what was missed.
bool FolderSource::ReadEvents() {
    alignas(inotify_event) std::array<char, kEventBufferBytes> buffer;
    while (true) {
        const ssize_t got = read(notify_, buffer.data(), buffer.size());
        if (got <= 0) return true;  // EAGAIN: everything read
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                TakeExisting({});
            } else if (event->mask & kFolderGone) {
                failure_ = "the watched folder " + folder_ + " is gone";
                return false;
            } else if ((event->mask & kCompleted) && event->len > 0) {
                Offer(event->name);
            }
        }
    }
}

std::optional<Arrival> FolderSource::Next() {
    while (!stopped_.load() && failure_.empty()) {
        int waitMs = -1;  // until the kernel or Stop() tells
        if (!pending_.empty()) waitMs = static_cast<int>(StillToWait().count());
        if (waitMs == 0) {
            Arrival arrival;
            arrival.source = folder_ + "/" + pending_.front();
            arrival.arrived = std::chrono::system_clock::now();
            pendingNames_.erase(pending_.front());
            pending_.pop_front();
            return arrival;
        }
        pollfd waiting[] = {{notify_, POLLIN, 0}, {stopper_, POLLIN, 0}};
        if (poll(waiting, 2, waitMs) < 0 && errno != EINTR) {
            failure_ = "cannot wait for pictures in " + folder_ + ": " + Reason();
            break;
        }
        if (waiting[1].revents & POLLIN) break;
        if (waiting[0].revents & POLLIN) ReadEvents();
    }
    return std::nullopt;
}

void FolderSource::Stop() {
    stopped_.store(true);
    const uint64_t one = 1;
    // write(2) is safe in a signal handler; a failure only means the eventfd is already set.
    [[maybe_unused]] const ssize_t written = write(stopper_, &one, sizeof one);
}

}  // namespace kensa
