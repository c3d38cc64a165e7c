// Steady state: a tween pass over running tweens allocates nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "tween_fixture.h"

namespace {
// Counts heap allocations in the whole test binary and checks that running tweens add none. The
// counter is fed by sanitizer hooks under AddressSanitizer and by replaced operator new otherwise.
// The test builds a mix of looping tweens, shakes and sequences, lets them start, and compares the
// counter before and after a run of passes. Setup and start-up may allocate, so the first reading
// has to come after them.
std::atomic<long> g_allocations{0};
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the allocator's own hooks count (replacing operator new would clash with it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                        void (*)(const volatile void*));
namespace {
void CountMalloc(const volatile void*, std::size_t) { g_allocations.fetch_add(1, std::memory_order_relaxed); }
void IgnoreFree(const volatile void*) {}
// Kept as a variable so that its initializer installs the hooks during static initialization,
// before main runs.
const int g_hooks = __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree);
}  // namespace
#else
// Counting replacements of the global allocation functions (this test binary only).
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

using namespace Engine;
using namespace Tweening;

namespace {

using TweenAllocation = tweentest::TweenTest;

TEST_F(TweenAllocation, RunningTweensUpdateWithoutAllocating) {
    // Tweens keep pointers into this vector, so it is sized once and must not grow. Plain tweens
    // use elements 0 to 199, the sequences 200 to 219 and 300 to 319.
    std::vector<float> values(400, 0.0f);
    std::vector<Transform*> transforms;
    for (int i = 0; i < 100; ++i) transforms.push_back(GameObject::Create("T")->transform());
    int updates = 0;
    for (int i = 0; i < 200; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.5f + 0.01f * static_cast<float>(i))
            .SetLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Incremental)
            .OnUpdate([&updates] { ++updates; });
    }
    for (int i = 0; i < 100; ++i) {
        Transform* t = transforms[static_cast<std::size_t>(i)];
        LocalMove(t, Vector3(1, 2, 3), 1.0f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutElastic);
        LocalRotate(t, Vector3(0, 0, 90), 0.7f, RotateMode::LocalAxisAdd).SetLoops(-1);
        ShakeScale(t, 2.0f, 0.2f).SetLoops(-1);
    }
    for (int i = 0; i < 20; ++i) {
        float* a = &values[static_cast<std::size_t>(200 + i)];
        float* b = &values[static_cast<std::size_t>(300 + i)];
        NewSequence()
            .Append(To([a] { return *a; }, [a](float x) { *a = x; }, 1.0f, 0.3f))
            .Join(To([b] { return *b; }, [b](float x) { *b = x; }, 1.0f, 0.2f))
            .AppendCallback([&updates] { ++updates; })
            .AppendInterval(0.1f)
            .SetEase(Ease::OutBack)
            .SetLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Restart);
    }
    Frames(3);  // every tween started (start values read, shake paths made)
    const long before = g_allocations.load();
    ASSERT_GT(before, 0) << "the allocation counter is not counting";
    // Calls the pass directly, so allocations made by the rest of an engine frame stay out of the
    // count. The 200 steps cover about 3.3 s, enough for the longest plain tween, 2.49 s, to cross
    // a loop end.
    for (int i = 0; i < 200; ++i) Tweening::Update(1.0f / 60.0f, 1.0f / 60.0f);
    EXPECT_EQ(g_allocations.load() - before, 0);
    // The 200 plain tweens report once per pass, 40000 in the measured run. The start-up frames
    // and sequence callbacks come on top, hence strictly greater.
    EXPECT_GT(updates, 200 * 200);
    // 200 plain, 300 on transforms and 20 sequences; the 40 tweens nested in the sequences are not
    // counted.
    EXPECT_EQ(TotalPlayingTweens(), 520);
}

}  // namespace
