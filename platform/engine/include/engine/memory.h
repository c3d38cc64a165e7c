#pragma once
// Memory clean-up calls a game makes on scene changes. The stand-in has no managed heap and keeps its
// assets for the whole run, so there is nothing to free: each call is counted (and an asset release
// completes at once) so callers can be checked. Main thread only; callback-safe.
// Also the block pool the engine takes its objects and their small parts from.

#include <atomic>
#include <cstddef>
#include <vector>

#include "engine/scene.h"

namespace Engine {

namespace detail {
/// Size-classed blocks (16-byte steps up to kLargest; larger ones come from the general heap), cut from
/// 64 KiB slabs that each serve one class at a time. A freed block goes back to its own slab, so a free
/// touches only the block and its slab's header (the general heap also reads and merges neighbours), and a
/// slab whose blocks are all free starts over from its first block, for any class: objects made after a
/// large scene went sit side by side again, in the order they are made. Memory is kept for reuse until the
/// pool goes. Thread-safe.
class BlockPool {
public:
    static constexpr std::size_t kLargest = 512;
    BlockPool() = default;
    ~BlockPool();  // gives back every slab: only once nothing of it is in use
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    /// At least `size` bytes aligned to 16; throws std::bad_alloc.
    void* Allocate(std::size_t size);
    /// A block from Allocate with the same size.
    void Free(void* block, std::size_t size) noexcept;
    /// Slabs taken from the general heap so far (none is given back while the pool lives).
    std::size_t slabCount() const;

private:
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kClasses = kLargest / kGrain;
    struct Slab;
    struct SizeClass {
        Slab* current = nullptr;  // blocks are taken from this slab
        Slab* spare = nullptr;    // other slabs with free blocks
    };
    Slab* NewSlab(std::size_t classIndex);
    static void Unlink(SizeClass& c, Slab* slab);
    mutable std::atomic_flag busy_;
    SizeClass classes_[kClasses]{};
    Slab* slabs_ = nullptr;  // every slab
    Slab* empty_ = nullptr;  // slabs with no block in use, for any class
    std::size_t slabCount_ = 0;
    // Slabs are cut from larger regions of the general heap (one aligned request per slab would cost a
    // mapping of twice its size each).
    std::vector<void*> regions_;
    char* regionNext_ = nullptr;
    char* regionEnd_ = nullptr;
};

/// The engine's pool (objects, liveness tokens, component lists). Never destroyed: weak handles may let go of
/// their tokens during static destruction. Under AddressSanitizer each block is its own heap block instead,
/// so a use after free or a leak is still reported.
void* AllocateBlock(std::size_t size);
void FreeBlock(void* block, std::size_t size) noexcept;
}  // namespace detail

class GC {
public:
    GC() = delete;
    /// A full collection.
    static void Collect();
    /// Collections asked for since the process started.
    static int collectionCount();
};

class AssetMemory {
public:
    AssetMemory() = delete;
    /// Starts the release of the assets that nothing references any more; the operation is done at once.
    static AsyncOperationPtr UnloadUnusedAssets();
    /// Releases asked for since the process started.
    static int unloadUnusedAssetsCount();
};

}  // namespace Engine
