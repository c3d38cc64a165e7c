#include "engine/memory.h"

#include <cstdint>
#include <memory>
#include <new>
#include <thread>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include "world.h"

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define HX_ENGINE_SINGLE_THREAD_FLAG 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#define HX_ENGINE_HEAP_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HX_ENGINE_HEAP_BLOCKS 1
#endif
#endif

namespace Engine {

namespace detail {

namespace {
constexpr std::size_t kPoolSlabBytes = std::size_t{64} << 10;  // a power of two: a block finds its slab by mask
// Regions are huge-page sized and aligned, and asked for as huge pages where the system allows: a large
// scene's objects then sit on a few pages, not on thousands of small ones the address cache cannot hold.
constexpr std::size_t kPoolRegionBytes = 32 * kPoolSlabBytes;

// Taken only once the process has a second thread (as the standard library skips its reference-count
// atomics): a single-threaded program pays no locked instruction per block.
class PoolLock {
public:
    explicit PoolLock(std::atomic_flag& flag) : flag_(SingleThreaded() ? nullptr : &flag) {
        if (flag_ == nullptr) return;
        while (flag_->test_and_set(std::memory_order_acquire))
            while (flag_->test(std::memory_order_relaxed)) std::this_thread::yield();
    }
    ~PoolLock() {
        if (flag_ != nullptr) flag_->clear(std::memory_order_release);
    }
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;

private:
    static bool SingleThreaded() {
#if defined(HX_ENGINE_SINGLE_THREAD_FLAG)
        return __libc_single_threaded != 0;  // cleared before a second thread starts, never set again
#else
        return false;
#endif
    }
    std::atomic_flag* flag_;
};
}  // namespace

struct BlockPool::Slab {
    Slab* nextSpare = nullptr;  // in its class's spare list, or in the pool's empty list
    Slab* prevSpare = nullptr;  // in its class's spare list
    Slab* nextSlab = nullptr;   // in the pool's list of every slab
    void* free = nullptr;       // freed blocks of this slab, linked through their first bytes
    char* unused = nullptr;     // blocks from here on were never handed out since the slab (re)started
    std::uint32_t live = 0;     // blocks handed out and not freed
    std::uint32_t bytes = 0;    // block size of the slab's class
    bool listed = false;        // the class's current slab or in its spare list
};

namespace {
constexpr std::size_t kSlabHeader = 64;  // keeps the blocks aligned
}  // namespace

BlockPool::~BlockPool() {
    for (Slab* slab = slabs_; slab != nullptr;) {
        Slab* next = slab->nextSlab;
        slab->~Slab();
        slab = next;
    }
    for (void* region : regions_) ::operator delete(region, std::align_val_t{kPoolRegionBytes});
}

BlockPool::Slab* BlockPool::NewSlab(std::size_t classIndex) {
    if (regionNext_ == regionEnd_) {
        regions_.reserve(regions_.size() + 1);
        char* region = static_cast<char*>(::operator new(kPoolRegionBytes, std::align_val_t{kPoolRegionBytes}));
        regions_.push_back(region);
#if defined(MADV_HUGEPAGE)
        ::madvise(region, kPoolRegionBytes, MADV_HUGEPAGE);  // a hint: refused or unsupported changes nothing
#endif
        regionNext_ = region;
        regionEnd_ = regionNext_ + kPoolRegionBytes;
    }
    void* memory = regionNext_;
    regionNext_ += kPoolSlabBytes;
    auto* slab = new (memory) Slab();
    slab->bytes = static_cast<std::uint32_t>((classIndex + 1) * kGrain);
    slab->unused = static_cast<char*>(memory) + kSlabHeader;
    slab->nextSlab = slabs_;
    slabs_ = slab;
    ++slabCount_;
    return slab;
}

std::size_t BlockPool::slabCount() const {
    PoolLock lock(busy_);
    return slabCount_;
}

void BlockPool::Unlink(SizeClass& c, Slab* slab) {
    if (slab->prevSpare != nullptr)
        slab->prevSpare->nextSpare = slab->nextSpare;
    else
        c.spare = slab->nextSpare;
    if (slab->nextSpare != nullptr) slab->nextSpare->prevSpare = slab->prevSpare;
    slab->nextSpare = slab->prevSpare = nullptr;
}

void* BlockPool::Allocate(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    const std::size_t index = size == 0 ? 0 : (size - 1) / kGrain;
    PoolLock lock(busy_);
    SizeClass& c = classes_[index];
    Slab* slab = c.current;
    auto full = [](const Slab* s) {
        return s->free == nullptr &&
               reinterpret_cast<const char*>(s) + kPoolSlabBytes - s->unused < static_cast<std::ptrdiff_t>(s->bytes);
    };
    if (slab == nullptr || full(slab)) {
        if (slab != nullptr) slab->listed = false;  // listed again when one of its blocks comes back
        if (c.spare != nullptr) {
            slab = c.spare;
            Unlink(c, slab);
        } else if (empty_ != nullptr) {
            slab = empty_;
            empty_ = slab->nextSpare;
            slab->nextSpare = nullptr;
            slab->bytes = static_cast<std::uint32_t>((index + 1) * kGrain);
        } else {
            slab = NewSlab(index);
        }
        slab->listed = true;  // the current slab counts as listed (it is in no list)
        c.current = slab;
    }
    ++slab->live;
    if (void* block = slab->free) {
        slab->free = *static_cast<void**>(block);
        return block;
    }
    void* block = slab->unused;
    slab->unused += slab->bytes;
    return block;
}

void BlockPool::Free(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kPoolSlabBytes - 1));
    PoolLock lock(busy_);
    SizeClass& c = classes_[slab->bytes / kGrain - 1];
    if (--slab->live == 0) {
        // Every block is back: the slab starts over from its first one, in address order; one that is not
        // its class's current slab may serve any class.
        slab->free = nullptr;
        slab->unused = reinterpret_cast<char*>(slab) + kSlabHeader;
        if (slab == c.current) return;
        if (slab->listed) Unlink(c, slab);
        slab->listed = false;
        slab->nextSpare = empty_;
        empty_ = slab;
        return;
    }
    *static_cast<void**>(block) = slab->free;
    slab->free = block;
    if (!slab->listed) {
        slab->listed = true;
        slab->prevSpare = nullptr;
        slab->nextSpare = c.spare;
        if (c.spare != nullptr) c.spare->prevSpare = slab;
        c.spare = slab;
    }
}

#if defined(HX_ENGINE_HEAP_BLOCKS)
void* AllocateBlock(std::size_t size) { return ::operator new(size); }
void FreeBlock(void* block, std::size_t) noexcept { ::operator delete(block); }
#else
namespace {
BlockPool& EnginePool() {
    static BlockPool* const pool = new BlockPool();
    return *pool;
}
}  // namespace
void* AllocateBlock(std::size_t size) { return EnginePool().Allocate(size); }
void FreeBlock(void* block, std::size_t size) noexcept { EnginePool().Free(block, size); }
#endif

}  // namespace detail

void* Object::operator new(std::size_t size) { return detail::AllocateBlock(size); }
void Object::operator delete(void* block, std::size_t size) noexcept { detail::FreeBlock(block, size); }

namespace {
int collections = 0;
int releases = 0;
}  // namespace

void GC::Collect() { ++collections; }

int GC::collectionCount() { return collections; }

AsyncOperationPtr AssetMemory::UnloadUnusedAssets() {
    ++releases;
    auto op = std::make_shared<AsyncOperation>();
    EngineAccess::Finish(*op, nullptr, false);
    return op;
}

int AssetMemory::unloadUnusedAssetsCount() { return releases; }

}  // namespace Engine
