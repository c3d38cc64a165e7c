#pragma once
// Memory clean-up calls a game makes on scene changes. The stand-in has no managed heap and keeps its
// assets for the whole run, so there is nothing to free: each call is counted (and an asset release
// completes at once) so callers can be checked. Main thread only; callback-safe.

#include "engine/scene.h"

namespace Engine {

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
