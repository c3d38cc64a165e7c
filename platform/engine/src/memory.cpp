#include "engine/memory.h"

#include <memory>

#include "world.h"

namespace Engine {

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
