#pragma once
// Collection helpers: next and previous with wrap-around, random and weighted random choice, shuffle,
// duplicates removal and small sequence utilities. Elements are compared with their own ==; a missing
// result is the element type's default value (nullptr for pointers, the zero vector for vectors).
//
// All randomness uses the engine's shared generator and draws exactly as documented per operation (the
// level choice replays a seeded shuffle, so Shuffle's draws are part of its contract). Main thread only
// (the shared generator); otherwise pure and callback-safe.

#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/random.h"

namespace HalvixGames {

struct CollectionExtensions {
    static constexpr std::string_view kTypeName = "HalvixGames.CollectionExtensions";

    /// An index from stored or authored data wrapped into [0, count): value modulo count, never negative;
    /// 0 when count is not positive.
    static constexpr int WrapIndex(int value, int count) { return count > 0 ? ((value % count) + count) % count : 0; }

    /// The element after the first occurrence of current; with loop, the first element when current is
    /// the last. Default when there is none.
    template <class T>
    static T GetNext(const std::vector<T>& source, const T& current, bool loop) {
        for (std::size_t i = 0; i < source.size(); ++i) {
            if (!(source[i] == current)) continue;
            if (i + 1 < source.size()) return source[i + 1];
            return loop ? source.front() : T{};
        }
        return T{};
    }

    /// The element before the first occurrence of current; with loop, the last element when current is
    /// the first; the last element when current is absent. Default for an empty source, or for the first
    /// element without loop.
    template <class T>
    static T GetPrevious(const std::vector<T>& source, const T& current, bool loop) {
        if (source.empty()) return T{};
        for (std::size_t i = 0; i < source.size(); ++i) {
            if (!(source[i] == current)) continue;
            if (i > 0) return source[i - 1];
            return loop ? source.back() : T{};
        }
        return source.back();
    }

    /// An element drawn uniformly among those passing predicate (all when none is given): one integer
    /// draw over [0, count). Default (no draw) when none pass.
    template <class T>
    static T GetRandom(const std::vector<T>& list, const std::function<bool(const T&)>& predicate = {}) {
        if (!predicate) {
            if (list.empty()) return T{};
            return list[Index(Engine::Random::Range(0, Count(list)))];
        }
        std::vector<const T*> kept;
        for (const T& e : list)
            if (predicate(e)) kept.push_back(&e);
        if (kept.empty()) return T{};
        return *kept[Index(Engine::Random::Range(0, Count(kept)))];
    }

    /// Draws up to trials times and stops at the first element not in selectedList; returns the last draw.
    /// Default for an empty list or trials <= 0.
    template <class T>
    static T GetRandomDistinct(const std::vector<T>& list, const std::vector<T>& selectedList, int trials) {
        if (list.empty() || trials <= 0) return T{};
        T last{};
        for (int i = 0; i < trials; ++i) {
            last = GetRandom(list);
            bool taken = false;
            for (const T& s : selectedList)
                if (s == last) taken = true;
            if (!taken) break;
        }
        return last;
    }

    /// The index (in the whole list) of the first element equal to one drawn among those passing
    /// predicate; -1 when none pass.
    template <class T>
    static int GetRandomIndex(const std::vector<T>& list, const std::function<bool(const T&)>& predicate) {
        std::vector<const T*> kept;
        for (const T& e : list)
            if (!predicate || predicate(e)) kept.push_back(&e);
        if (kept.empty()) return -1;
        const T& drawn = *kept[Index(Engine::Random::Range(0, Count(kept)))];
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == drawn) return static_cast<int>(i);
        return -1;
    }

    /// Weighted choice: the weights are priority(element) in list order (see GetPriorityRandomIndex).
    template <class T>
    static T GetRandomPriority(const std::vector<T>& list, const std::function<int(const T&)>& priority) {
        return GetRandomPriority<T>(list, {}, priority);
    }
    /// The same over the elements passing select.
    template <class T>
    static T GetRandomPriority(const std::vector<T>& list, const std::function<bool(const T&)>& select,
                               const std::function<int(const T&)>& priority) {
        std::vector<const T*> kept;
        std::vector<int> weights;
        for (const T& e : list) {
            if (select && !select(e)) continue;
            kept.push_back(&e);
            weights.push_back(priority ? priority(e) : 0);
        }
        const int index = GetPriorityRandomIndex(weights);
        if (index < 0 || index >= Count(kept)) return T{};
        return *kept[Index(index)];
    }

    /// r = an integer draw over [0, sum + 1); the first index whose running sum reaches r; -1 for an empty
    /// list or when the walk ends first. Index 0 is picked with (w0 + 1) / (S + 1), a zero weight elsewhere
    /// never. Sums beyond the int range are held at its top.
    static int GetPriorityRandomIndex(const std::vector<int>& weights) {
        if (weights.empty()) return -1;
        std::int64_t sum = 0;
        for (int w : weights) sum += w;
        const std::int64_t top = static_cast<std::int64_t>(std::numeric_limits<int>::max());
        const std::int64_t upper = sum + 1 > top ? top : sum + 1;
        const std::int64_t r = Engine::Random::Range(0, static_cast<int>(upper < std::numeric_limits<int>::min()
                                                                              ? std::numeric_limits<int>::min()
                                                                              : upper));
        std::int64_t running = 0;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            running += weights[i];
            if (running >= r) return static_cast<int>(i);
        }
        return -1;
    }

    /// The first occurrence of each element, in order.
    template <class T>
    static std::vector<T> RemoveDuplicates(const std::vector<T>& list) {
        std::vector<T> out;
        for (const T& e : list) {
            bool seen = false;
            for (const T& o : out)
                if (o == e) seen = true;
            if (!seen) out.push_back(e);
        }
        return out;
    }

    /// In place: while n > 1, k = an integer draw over [0, n), n = n - 1, swap k and n. One draw per pass,
    /// from the last position down to position 1.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        int n = Count(list);
        while (n > 1) {
            const int k = Engine::Random::Range(0, n);
            --n;
            if (k != n) std::swap(list[Index(k)], list[Index(n)]);
        }
    }

    /// The last n elements (all when fewer).
    template <class T>
    static std::vector<T> TakeLast(const std::vector<T>& source, int n) {
        const int skip = Count(source) - n > 0 ? Count(source) - n : 0;
        return std::vector<T>(source.begin() + skip, source.end());
    }

    /// Sum (as float) / count; 0 for an empty list.
    template <class T>
    static float Average(const std::vector<T>& values) {
        if (values.empty()) return 0.0f;
        float sum = 0.0f;
        for (const T& v : values) sum += static_cast<float>(v);
        return sum / static_cast<float>(values.size());
    }

    /// length integer draws over [min, max).
    static std::vector<int> RandomIntSequence(int length, int min, int max) {
        std::vector<int> out;
        for (int i = 0; i < length; ++i) out.push_back(Engine::Random::Range(min, max));
        return out;
    }
    /// length float draws over [min, max].
    static std::vector<float> RandomFloatSequence(int length, float min, float max) {
        std::vector<float> out;
        for (int i = 0; i < length; ++i) out.push_back(Engine::Random::Range(min, max));
        return out;
    }

private:
    template <class C>
    static int Count(const C& c) {
        return c.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                     : static_cast<int>(c.size());
    }
    static std::size_t Index(int i) { return static_cast<std::size_t>(i < 0 ? 0 : i); }
};

}  // namespace HalvixGames
