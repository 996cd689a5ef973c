// Linked into every test program of a ThreadSanitizer build. The image library runs its thread
// pool on an uninstrumented TBB, whose internals the checker would report; with the pool off the
// library works on the calling thread and only our own hand-offs are checked.
#include <opencv2/core.hpp>

namespace {
const bool kSingleThreaded = [] {
    cv::setNumThreads(0);
    return true;
}();
} // namespace
