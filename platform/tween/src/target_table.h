#pragma once
// The tweens of each target: a list threaded through the tween records (each keeps the slot before and after
// it), whose two ends live in pages of consecutive target ids, found through a small open-addressing table
// of pages. Listing and unlisting a tween cost a probe or two and allocate nothing once its page exists, so
// destroying a tenth of many tweened objects costs what it destroys. Objects made together have neighbouring
// ids and are often destroyed together (a level's pieces; a game object and its components): their ends share
// a page, and most often a cache line, where ends scattered by a hash of the address each cost a trip to
// memory in a large world.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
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

    /// The target's ends, or null when it has none. Valid until its page goes (Erase of its last target).
    Ends* Find(std::uint32_t key) {
        Page* page = FindPage(key >> kPageBits);
        if (page == nullptr) return nullptr;
        Ends& ends = page->ends[key & kPageMask];
        return ends.first == kNone ? nullptr : &ends;
    }

    /// The target's ends; when absent, empty ends that the caller fills at once (a tween listed). Valid until
    /// its page goes.
    Ends& Insert(std::uint32_t key) {
        const std::uint32_t index = InsertPage(key >> kPageBits);
        Ends& ends = PageAt(index).ends[key & kPageMask];
        if (ends.first == kNone) {
            ++used_[index];
            ++count_;
        }
        return ends;
    }

    /// Forgets a target whose list was just emptied (its ends read kNone again); its page goes with its last one.
    void Erase(std::uint32_t key) {
        const std::uint32_t number = key >> kPageBits;
        const std::uint32_t index = FindPageIndex(number);
        if (index == kNone) return;
        PageAt(index).ends[key & kPageMask] = Ends{};
        --count_;
        if (--used_[index] == 0) ReleasePage(number);
    }

    void Clear() {
        slots_.clear();
        mask_ = 0;
        shift_ = 64;
        pageCount_ = 0;
        count_ = 0;
        free_.clear();
        for (std::uint32_t i = 0; i < used_.size(); ++i) {
            PageAt(i) = Page{};
            used_[i] = 0;
            free_.push_back(i);
        }
    }

    std::size_t size() const { return count_; }

private:
    static constexpr unsigned kPageBits = 6;
    static constexpr std::uint32_t kPageMask = (1u << kPageBits) - 1;
    struct Page {
        Ends ends[1u << kPageBits];
    };
    // Pages come in chunks: one small block now and then among the objects being made would break the even
    // spacing of objects made one after another, which the processor's prefetching follows when they go.
    static constexpr std::uint32_t kChunkPages = 64;
    Page& PageAt(std::uint32_t index) { return chunks_[index / kChunkPages][index % kChunkPages]; }
    struct Slot {
        std::uint32_t number = 0;  // page number (key >> kPageBits)
        std::uint32_t page = kNone;  // page index (see PageAt); kNone = empty slot
    };

    std::size_t Home(std::uint32_t number) const {
        // Fibonacci hashing: the top bits of the product mix every bit of the page number.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(number) * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }

    std::uint32_t FindPageIndex(std::uint32_t number) const {
        if (pageCount_ == 0) return kNone;
        for (std::size_t i = Home(number);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.page == kNone || s.number == number) return s.page;
        }
    }
    Page* FindPage(std::uint32_t number) {
        const std::uint32_t index = FindPageIndex(number);
        return index == kNone ? nullptr : &PageAt(index);
    }

    std::uint32_t InsertPage(std::uint32_t number) {
        if ((pageCount_ + 1) * 2 > slots_.size()) Grow();
        std::size_t i = Home(number);
        for (; slots_[i].page != kNone; i = (i + 1) & mask_)
            if (slots_[i].number == number) return slots_[i].page;
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(used_.size());
            if (index % kChunkPages == 0) chunks_.push_back(std::make_unique<Page[]>(kChunkPages));
            used_.push_back(0);
        }
        slots_[i] = Slot{number, index};
        ++pageCount_;
        return index;
    }

    /// Takes the page out of the table (slots after it move back, so no marker stays) and keeps it for reuse.
    void ReleasePage(std::uint32_t number) {
        std::size_t i = Home(number);
        for (; slots_[i].number != number || slots_[i].page == kNone; i = (i + 1) & mask_)
            if (slots_[i].page == kNone) return;
        free_.push_back(slots_[i].page);
        for (std::size_t j = i;;) {
            j = (j + 1) & mask_;
            if (slots_[j].page == kNone) break;
            // The slot at j may fill the gap at i when i lies on its probe path (between its home and j).
            const std::size_t home = Home(slots_[j].number);
            if (((j - home) & mask_) >= ((j - i) & mask_)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = Slot{};
        --pageCount_;
    }

    void Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        const std::size_t capacity = old.empty() ? 16 : old.size() * 2;
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        shift_ = 64 - static_cast<unsigned>(std::countr_zero(capacity));
        for (const Slot& s : old) {
            if (s.page == kNone) continue;
            std::size_t i = Home(s.number);
            while (slots_[i].page != kNone) i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<Page[]>> chunks_;  // stable: ends stay where they are while their page is used
    // Targets with ends in each page, kept apart: a count in the page itself cost each unlisting a line.
    std::vector<std::uint32_t> used_;
    std::vector<std::uint32_t> free_;           // pages no target uses
    std::size_t mask_ = 0;
    unsigned shift_ = 64;
    std::size_t pageCount_ = 0;
    std::size_t count_ = 0;
};

}  // namespace Tweening::detail
