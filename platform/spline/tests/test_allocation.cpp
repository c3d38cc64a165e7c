// Following, projecting and crossing nodes allocate nothing once running.

#include <atomic>
#include <cstdlib>
#include <new>

#include "spline_fixtures.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its header is not shipped with this compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

// Gates the counter, so that set-up and warm-up allocations are left out.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer brings its own allocator, so its malloc hook does the counting in that build;
// it sees plain malloc calls as well as new.
void OnMalloc(const volatile void*, std::size_t) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void*) {}
// A result of 0 means the hooks were not installed. The test asserts this first, since a count of
// zero would otherwise prove nothing.
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
#else
const bool hooksInstalled = true;  // the counting operator new below
#endif

/// Counts allocations made while alive.
struct AllocationCount {
    // Clears the total before opening the gate. Both are shared globals, so only one counter may
    // be alive at a time.
    AllocationCount() {
        allocations = 0;
        counting = true;
    }
    ~AllocationCount() { counting = false; }
    long value() const { return allocations.load(); }
};

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
// Replaces the global operator for the whole test program. malloc(0) may return null, which would
// look like a failure here, so a size of 0 asks for one byte.
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using namespace spline_test;

using SplineAllocationTest = Scene;

TEST_F(SplineAllocationTest, SteadyFramesAllocateNothing) {
    ASSERT_TRUE(hooksInstalled);
    Splines::SplineComputer* track =
        MakePath({{0, 0, 0}, {2, 0, 10}, {-2, 1, 20}, {0, 0, 30}, {3, 0, 40}}, Splines::SplineType::CatmullRom);
    for (int i = 1; i < 5; ++i) MakeNode({{track, i}}, "Node");
    std::vector<Splines::SplineFollower*> followers;
    int passes = 0;
    for (int i = 0; i < 20; ++i) {
        auto* f = Attach<Splines::SplineFollower>(track);
        f->SetWrapMode(i % 2 ? Splines::WrapMode::Loop : Splines::WrapMode::PingPong);
        f->SetFollowSpeed(5.0f + static_cast<float>(i));
        f->SetMotionOffset({0.5f, 0.0f});
        f->SetRotationOffset({0.0f, static_cast<float>(i), 0.0f});
        f->onNode().Subscribe([&passes](const std::vector<Splines::NodePass>& p) { passes += static_cast<int>(p.size()); });
        f->onEndReached().Subscribe([&passes](double) { ++passes; });
        followers.push_back(f);
    }
    auto* proj = Attach<Splines::SplineProjector>(track, "Rig");
    proj->SetTarget(followers[0]->transform());
    proj->SetMode(Splines::ProjectionMode::Cached);
    rt.RunFrames(30, 0.1f);  // every buffer has grown to its size

    AllocationCount count;
    for (int frame = 0; frame < 200; ++frame) {
        // Calls Move directly, which keeps the runtime's frame loop out of the count. The slowest
        // follower covers 5 * 0.1 = 0.5 units a step, 100 over the 200 steps, so even it runs the
        // path's length of 40-odd units about twice.
        for (Splines::SplineFollower* f : followers) f->Move(f->followSpeed() * 0.1f);
        proj->Project();
    }
    EXPECT_EQ(count.value(), 0);
    // Guards against an empty success: followers that stood still would allocate nothing either.
    EXPECT_GT(passes, 100) << "nodes and ends were crossed while counting";
}

}  // namespace
