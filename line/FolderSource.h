#pragma once
// Pictures that land in a folder, as line cameras and frame grabbers write them: one file per
// part. A picture is taken once it is complete, never half-written: when it is closed after
// being written in the folder, or renamed into it (how writers publish a file). The kernel
// tells (inotify); nothing is polled.
//
// A picture already in the folder may still be in its writer's hands: the writer began before
// the line started watching. One changed within the last `writerQuietTime` is taken when its
// writer closes it, or once it has stayed unchanged that long; the pictures after it wait, so
// that the order holds.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "line/PictureSource.h"

namespace kensa {

// Whether `name` is a picture file line mode takes: not hidden (".name"), with a picture
// extension (bmp, dib, png, jpg, jpeg, jpe, gif, tif, tiff, pbm, pgm, ppm, xbm, xpm, webp; any
// case). So a writer's temporary file ("part.png.tmp", ".part.png") is left alone until it is
// renamed to its name.
bool IsPictureName(const std::string& name);

class FolderSource final : public PictureSource {
public:
    // Watches `folder` (it must exist). First come the pictures already there, oldest first
    // (modification time, then name), except those in `recorded` (their paths, as Arrival's
    // source gives them: the folder made absolute, then the name); then every picture
    // completed in the folder, in the order the kernel reports them. Throws Error when the
    // folder cannot be watched.
    FolderSource(const std::string& folder, const std::unordered_set<std::string>& recorded,
                 std::chrono::milliseconds writerQuietTime = kWriterQuietTime);
    ~FolderSource() override;
    FolderSource(const FolderSource&) = delete;
    FolderSource& operator=(const FolderSource&) = delete;

    std::optional<Arrival> Next() override;
    // May be called from any thread, and from a signal handler.
    void Stop() override;
    std::string Failure() const override { return failure_; }

    // How long a writer that keeps a file open pauses at most: a picture found in the folder
    // that has not changed for this long is complete.
    static constexpr std::chrono::milliseconds kWriterQuietTime{1000};

    // The folder's absolute path, as sources begin with it.
    const std::string& Folder() const { return folder_; }

private:
    struct Seen {
        int64_t modified = 0;  // nanoseconds
        uint64_t size = 0;
        bool operator==(const Seen&) const = default;
    };
    void TakeExisting(const std::unordered_set<std::string>& recorded);
    void Offer(const std::string& name);
    // Hands out `name`, which is `now`, unless it is the very file handed out already (false).
    bool Hand(const std::string& name, Seen now);
    // How long the first pending picture is still to wait for its writer; zero when it is
    // ready to hand out.
    std::chrono::milliseconds StillToWait();
    bool ReadEvents();

    std::string folder_;
    int notify_ = -1;   // the inotify descriptor
    int stopper_ = -1;  // an eventfd that Stop() writes
    int watch_ = -1;
    std::atomic<bool> stopped_{false};
    std::deque<std::string> pending_;       // names, in the order they are to be handed out
    std::unordered_set<std::string> pendingNames_;
    std::map<std::string, Seen> handedOut_; // what each name was when it was handed out
    // Pending pictures found in the folder that their writers may still be writing: when each
    // is taken unless it changes (it was as handedOut_ holds) or its writer closes it.
    std::map<std::string, std::chrono::steady_clock::time_point> unsettled_;
    const std::chrono::milliseconds writerQuietTime_;
    std::string failure_;
};

}  // namespace kensa
