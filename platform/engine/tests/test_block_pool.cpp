// The block pool objects come from: blocks never overlap, memory is reused (side by side once a slab is
// empty), and handles that outlive the runtime let go of their tokens safely from another thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/memory.h"

using namespace Engine;

namespace {

struct Held {
    unsigned char* block;
    std::size_t size;
    unsigned char mark;
};

bool Intact(const Held& h) {
    return std::all_of(h.block, h.block + h.size, [&](unsigned char b) { return b == h.mark; });
}

TEST(BlockPool, BlocksStayApartAndComeBackSideBySideOnceAllAreFree) {
    detail::BlockPool pool;
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 24, 100, 511, 512, 513, 4096};
    std::vector<Held> held;
    auto allocateAll = [&] {
        for (std::size_t size : sizes)
            for (int i = 0; i < 300; ++i) {  // several slabs of the larger classes
                auto* block = static_cast<unsigned char*>(pool.Allocate(size));
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << "size " << size;
                const auto mark = static_cast<unsigned char>(held.size() * 7 + 1);
                std::memset(block, mark, size);
                held.push_back({block, size, mark});
            }
    };
    allocateAll();
    for (const Held& h : held) ASSERT_TRUE(Intact(h)) << "size " << h.size;
    const std::size_t slabs = pool.slabCount();

    // Every other block goes back and is taken again: nothing overlaps, no memory is added.
    for (std::size_t i = 0; i < held.size(); i += 2) pool.Free(held[i].block, held[i].size);
    for (std::size_t i = 0; i < held.size(); i += 2) {
        held[i].block = static_cast<unsigned char*>(pool.Allocate(held[i].size));
        std::memset(held[i].block, held[i].mark, held[i].size);
    }
    for (const Held& h : held) ASSERT_TRUE(Intact(h)) << "size " << h.size;
    EXPECT_EQ(pool.slabCount(), slabs);

    // Once every block is back, the next ones are cut side by side again, in the order they are asked for.
    for (const Held& h : held) pool.Free(h.block, h.size);
    held.clear();
    std::vector<char*> small;
    for (int i = 0; i < 1000; ++i) small.push_back(static_cast<char*>(pool.Allocate(16)));
    for (std::size_t i = 1; i < small.size(); ++i) ASSERT_EQ(small[i], small[i - 1] + 16) << "block " << i;
    for (char* b : small) pool.Free(b, 16);
    allocateAll();
    EXPECT_EQ(pool.slabCount(), slabs);
    for (const Held& h : held) pool.Free(h.block, h.size);

    // Emptied slabs serve another class: blocks of a size never asked for take no new memory (a class keeps
    // its current slab, so half as many as fitted the emptied ones).
    held.clear();
    for (int i = 0; i < 2000; ++i) held.push_back({static_cast<unsigned char*>(pool.Allocate(96)), 96, 1});
    const std::size_t afterOneSize = pool.slabCount();
    for (const Held& h : held) pool.Free(h.block, h.size);
    held.resize(held.size() / 2);
    for (Held& h : held) {
        h.block = static_cast<unsigned char*>(pool.Allocate(80));
        std::memset(h.block, 2, 80);
        h.size = 80;
        h.mark = 2;
    }
    for (const Held& h : held) ASSERT_TRUE(Intact(h));
    EXPECT_EQ(pool.slabCount(), afterOneSize);
    for (const Held& h : held) pool.Free(h.block, h.size);
}

TEST(BlockPool, ThreadsAllocatingAndFreeingAtOnceKeepEveryBlockIntact) {
    detail::BlockPool pool;
    std::atomic<bool> broken{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<Held> mine;
            for (int round = 0; round < 2000; ++round) {
                const std::size_t size = 8 + static_cast<std::size_t>((round * 37 + t * 11) % 300);
                auto* block = static_cast<unsigned char*>(pool.Allocate(size));
                const auto mark = static_cast<unsigned char>(t * 50 + round % 50 + 1);
                std::memset(block, mark, size);
                mine.push_back({block, size, mark});
                if (round % 3 == 2) {  // let go of an older one
                    const Held h = mine[mine.size() / 2];
                    if (!Intact(h)) broken = true;
                    pool.Free(h.block, h.size);
                    mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(mine.size() / 2));
                }
            }
            for (const Held& h : mine) {
                if (!Intact(h)) broken = true;
                pool.Free(h.block, h.size);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_FALSE(broken);
}

TEST(BlockPool, HandlesOutliveTheirRuntimeAndLetGoOnAnotherThread) {
    std::vector<Ref<Component>> refs;
    {
        Runtime rt;
        for (int i = 0; i < 2000; ++i) refs.emplace_back(GameObject::Create("H")->AddComponent<Component>());
    }
    for (const auto& r : refs) ASSERT_FALSE(r) << "the teardown destroyed every object";
    // The last owners of the tokens go on a worker while this thread makes and destroys objects again.
    std::thread worker([moved = std::move(refs)]() mutable {
        while (!moved.empty()) moved.pop_back();
    });
    {
        Runtime rt;
        for (int i = 0; i < 2000; ++i) {
            GameObject* go = GameObject::Create("N");
            const Ref<GameObject> ref(go);
            DestroyImmediate(go);
            ASSERT_FALSE(ref);
        }
    }
    worker.join();
}

}  // namespace
