#pragma once
// Thumbnails for the photo library's cells, made off the main thread.
//
//   AlbumThumbnailLoader loader(paths, {.cellPixels = 150, .scale = 2, .cacheFolder = folder},
//       [](size_t index, std::shared_ptr<UIImage> cell) { ... });   // on the main thread
//   loader.request({4, 5, 6, 7});   // the cells now visible, in the order they should come
//
// A small pool of worker threads takes the requested cells in order: the picture's thumbnail
// from the shared cache when it is fresh, else decoded at reduced size and stored there; then cut
// to the cell's square. Each cell goes back to the main thread as a task of its own; a cell whose
// picture cannot be read comes back as nullptr. Workers start as work comes and end when none is
// left (so the run loop's runUntilIdle(true) waits for them), never more than the pool's size.
// A new request drops the pending cells it no longer names; a cell is made at most once.
// Destroying the loader drops what is pending; cells still being made are not delivered.
//
// Main thread only; the handler is called there.
#include "platform/graphics/CGGeometry.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIImage;

class AlbumThumbnailLoader {
public:
    using Handler = std::function<void(size_t index, std::shared_ptr<UIImage> cell)>;
    struct Options {
        size_t cellPixels = 150;   // the cell's side in pixels
        CGFloat scale = 2;         // pixels per point of the cell pictures handed back
        std::string cacheFolder;   // the shared "thumbnails" folder; empty for none
        size_t workers = 0;        // the pool's size; 0 picks a few by the machine's cores
        // Makes a picture's thumbnail on a worker; empty for the shared cache's (tests put their
        // own here to hold a worker at a known point).
        std::function<std::shared_ptr<UIImage>(const std::string& path, std::string* cacheError)> thumbnailOf;
    };

    AlbumThumbnailLoader(std::vector<std::string> paths, Options options, Handler handler);
    ~AlbumThumbnailLoader();
    AlbumThumbnailLoader(const AlbumThumbnailLoader&) = delete;
    AlbumThumbnailLoader& operator=(const AlbumThumbnailLoader&) = delete;

    void request(const std::vector<size_t>& indexes);
    size_t poolSize() const;

private:
    struct State;
    static void work(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};
