/*
 * Makes square cell pictures for indexed picture paths on detached worker threads and hands each
 * to a handler on the main run loop. request() rebuilds the pending queue under the mutex and
 * starts only enough workers to reach the smaller of the pool size and the pending count. Each
 * worker pops indexes front first, gets a thumbnail from Options::thumbnailOf or the cache, crops
 * it to the cell and posts it. All of this lives in one State that the loader and every worker
 * hold, so workers may outlive the loader; once its handler is emptied, their posts deliver
 * nothing.
 */
#include "platform/components/AlbumThumbnailLoader.h"

#include "platform/components/ThumbnailCache.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// kNotAsked may be requested, kPending sits in the queue, and kTaken was popped by a worker and is
// never queued again, so each cell is made at most once.
enum Phase : uint8_t { kNotAsked, kPending, kTaken };

size_t defaultPoolSize() {
    // Decoding is bound by the processor: one worker per core, but one core is left to the main
    // thread, and a large machine gets no more than a screenful of work needs.
    const unsigned cores = std::thread::hardware_concurrency();
    // With 8 cores this gives 7 workers and with 16 it is capped at 8; 0 (cores unknown) or 1
    // gives 1.
    return std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, 8);
}

// The thumbnail scaled to fill the cell's square, cut to its middle.
std::shared_ptr<UIImage> cellPicture(const std::shared_ptr<UIImage>& thumbnail, CGFloat side, CGFloat scale) {
    const CGSize size = thumbnail->size();
    // An empty thumbnail gives no cell, which also keeps the divisions below off zero.
    if (size.width <= 0 || size.height <= 0) return nullptr;
    // The larger factor makes both sides cover the square. For 300x200 into side 75, f = max(0.25,
    // 0.375) = 0.375, so 112.5x75 is drawn at x = -18.75, and the overflow is cut evenly from left
    // and right.
    const CGFloat f = std::max(side / size.width, side / size.height);
    const CGSize drawn{size.width * f, size.height * f};
    UIGraphicsBeginImageContextWithOptions({side, side}, true, scale);
    thumbnail->drawInRect({{(side - drawn.width) / 2, (side - drawn.height) / 2}, drawn});
    auto cell = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return cell;
}

} // namespace

struct AlbumThumbnailLoader::State {
    State(std::vector<std::string> p, Options o, Handler h)
        : paths(std::move(p)), options(std::move(o)), cache(options.cacheFolder, options.cellPixels),
          poolSize(options.workers ? options.workers : defaultPoolSize()), handler(std::move(h)),
          phase(paths.size(), kNotAsked) {}

    // Fixed before any worker starts.
    const std::vector<std::string> paths;
    const Options options;
    const ThumbnailCache cache;
    const size_t poolSize;
    Handler handler; // main thread only; emptied when the loader goes

    std::mutex mutex; // guards what follows
    std::deque<size_t> pending;
    // Indexed like paths, so request can check and mark an index without searching the deque.
    std::vector<uint8_t> phase;
    // Raised by request before its threads exist and lowered by each worker as it returns, or by
    // request when a thread cannot start.
    size_t liveWorkers = 0;
    bool cancelled = false;

    // Atomic so that, across all workers, only the first cache error is logged, without taking the
    // mutex.
    std::atomic<bool> cacheFailureLogged{false};
};

AlbumThumbnailLoader::AlbumThumbnailLoader(std::vector<std::string> paths, Options options, Handler handler)
    : state_(std::make_shared<State>(std::move(paths), std::move(options), std::move(handler))) {}

AlbumThumbnailLoader::~AlbumThumbnailLoader() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->cancelled = true;
        state_->pending.clear();
    }
    // Cleared on the main thread, where posted deliveries run, so a delivery that runs after this
    // finds it empty.
    state_->handler = nullptr;
}

size_t AlbumThumbnailLoader::poolSize() const { return state_->poolSize; }

void AlbumThumbnailLoader::request(const std::vector<size_t>& indexes) {
    size_t start = 0;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Cells the last request queued but no worker took become requestable again; taken ones
        // stay taken.
        for (size_t index : state_->pending) state_->phase[index] = kNotAsked;
        state_->pending.clear();
        for (size_t index : indexes) {
            // Skips indexes past the end and duplicates in the list, since the second one finds
            // its index already kPending.
            if (index >= state_->phase.size() || state_->phase[index] != kNotAsked) continue;
            state_->phase[index] = kPending;
            state_->pending.push_back(index);
        }
        const size_t wanted = std::min(state_->poolSize, state_->pending.size());
        // With a pool of 3, 5 pending and 1 worker live, 2 more start; with 3 live, none start.
        if (wanted > state_->liveWorkers) start = wanted - state_->liveWorkers;
        state_->liveWorkers += start;
    }
    for (size_t i = 0; i < start; ++i) {
        try {
            NSThread::detachNewThread([state = state_] { work(state); });
        } catch (const std::exception& e) {
            // No thread to be had: the cells that are pending wait for a worker that runs.
            NSLog("Thumbnails: cannot start a worker: %s", e.what());
            std::lock_guard<std::mutex> lock(state_->mutex);
            --state_->liveWorkers;
        }
    }
}

void AlbumThumbnailLoader::work(const std::shared_ptr<State>& state) {
    for (;;) {
        size_t index;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // The exit check and the decrement share one lock, so a request arriving just after
            // sees the lower count and starts a replacement.
            if (state->cancelled || state->pending.empty()) {
                --state->liveWorkers;
                return;
            }
            index = state->pending.front();
            state->pending.pop_front();
            // Marked under the lock so a request made while the picture is being made cannot
            // re-queue it.
            state->phase[index] = kTaken;
        }
        std::shared_ptr<UIImage> cell;
        try {
            std::string storeError;
            const std::string& path = state->paths[index];
            auto thumbnail = state->options.thumbnailOf ? state->options.thumbnailOf(path, &storeError)
                                                        : state->cache.thumbnailForFile(path, &storeError);
            if (thumbnail) {
                // A scale of 0 or less counts as 1. The side in points is cellPixels / scale, so
                // 150 / 2 = 75 points drawn at scale 2 gives 150 pixels.
                const CGFloat scale = state->options.scale > 0 ? state->options.scale : 1;
                cell = cellPicture(thumbnail, static_cast<CGFloat>(state->options.cellPixels) / scale, scale);
            }
            if (!storeError.empty() && !state->cacheFailureLogged.exchange(true))
                NSLog("Thumbnails: the cache cannot be written (%s); thumbnails are made without it",
                      storeError.c_str());
        } catch (const std::exception& e) {
            NSLog("Thumbnails: cannot make the thumbnail of %s: %s", state->paths[index].c_str(), e.what());
            cell = nullptr;
        }
        // Posted even when the cell is null, so the handler learns of a picture that could not be
        // read.
        NSRunLoop::mainRunLoop().post([state, index, cell = std::move(cell)]() mutable {
            if (state->handler) state->handler(index, std::move(cell));
        });
    }
}
