#pragma once
// The tweens of each target: a list threaded through the tween records (each keeps the slot before and after
// it), whose two ends live in an open-addressing table keyed by the target's address. Listing and unlisting
// a tween cost a probe or two and allocate nothing (the table grows, never per target), so destroying a
// tenth of many tweened objects costs what it destroys.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tweening::detail {

class TargetTable {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    /// First and last slot index of a target's list.
    struct Ends {
        std::uint32_t first = kNone;
        std::uint32_t last = kNone;
    };

    /// The target's ends, or null. Valid until the next Insert or Erase.
    Ends* Find(const void* key) {
        if (count_ == 0) return nullptr;
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            Entry& e = entries_[i];
            if (e.key == key) return &e.ends;
            if (e.key == nullptr) return nullptr;
        }
    }

    /// The target's ends, made empty when absent. Valid until the next Insert or Erase.
    Ends& Insert(const void* key) {
        if ((count_ + 1) * 2 > entries_.size()) Grow();
        std::size_t i = Home(key);
        for (; entries_[i].key != nullptr; i = (i + 1) & mask_)
            if (entries_[i].key == key) return entries_[i].ends;
        entries_[i].key = key;
        entries_[i].ends = Ends{};
        ++count_;
        return entries_[i].ends;
    }

    /// Forgets the target (nothing when absent). Entries after it move back, so no marker stays behind.
    void Erase(const void* key) {
        if (count_ == 0) return;
        std::size_t i = Home(key);
        for (; entries_[i].key != key; i = (i + 1) & mask_)
            if (entries_[i].key == nullptr) return;
        for (std::size_t j = i;;) {
            j = (j + 1) & mask_;
            if (entries_[j].key == nullptr) break;
            // The entry at j may fill the gap at i when i lies on its probe path (between its home and j).
            const std::size_t home = Home(entries_[j].key);
            if (((j - home) & mask_) >= ((j - i) & mask_)) {
                entries_[i] = entries_[j];
                i = j;
            }
        }
        entries_[i] = Entry{};
        --count_;
    }

    void Clear() {
        entries_.clear();
        count_ = 0;
        mask_ = 0;
        shift_ = 64;
    }

    std::size_t size() const { return count_; }

private:
    struct Entry {
        const void* key = nullptr;
        Ends ends;
    };

    std::size_t Home(const void* key) const {
        // Fibonacci hashing: addresses differ in their middle bits, the top bits of the product mix them all.
        const std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> shift_) & mask_;
    }

    void Grow() {
        std::vector<Entry> old;
        old.swap(entries_);
        const std::size_t capacity = old.empty() ? 16 : old.size() * 2;
        entries_.assign(capacity, Entry{});
        mask_ = capacity - 1;
        shift_ = 64 - static_cast<unsigned>(std::countr_zero(capacity));
        count_ = 0;
        for (const Entry& e : old)
            if (e.key != nullptr) Insert(e.key) = e.ends;
    }

    std::vector<Entry> entries_;
    std::size_t count_ = 0;
    std::size_t mask_ = 0;
    unsigned shift_ = 64;
};

}  // namespace Tweening::detail
