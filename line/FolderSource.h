#pragma once
// Pictures that land in a folder, as line cameras and frame grabbers write them: one file per
// part. A picture is taken once it is complete, never half-written: when it is closed after
// being written in the folder, or renamed into it (how writers publish a file). The kernel
// tells (inotify); nothing is polled.
#include <atomic>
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
    FolderSource(const std::string& folder, const std::unordered_set<std::string>& recorded);
    ~FolderSource() override;
    FolderSource(const FolderSource&) = delete;
    FolderSource& operator=(const FolderSource&) = delete;

    std::optional<Arrival> Next() override;
    // May be called from any thread, and from a signal handler.
    void Stop() override;
    std::string Failure() const override { return failure_; }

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
    // Hands out `name`, which is `now`, unless it is the very file handed out already.
    void Hand(const std::string& name, Seen now);
    bool ReadEvents();

    std::string folder_;
    int notify_ = -1;   // the inotify descriptor
    int stopper_ = -1;  // an eventfd that Stop() writes
    int watch_ = -1;
    std::atomic<bool> stopped_{false};
    std::deque<std::string> pending_;       // names, in the order they are to be handed out
    std::unordered_set<std::string> pendingNames_;
    std::map<std::string, Seen> handedOut_; // what each name was when it was handed out
    std::string failure_;
};

}  // namespace kensa
