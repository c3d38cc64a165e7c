// The manager's table of each target's tween list ends, against a plain map under random listing and
// unlisting: targets sharing a page, pages emptied and taken again, negative ids, growth and clearing.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "../src/target_table.h"
#include "engine/random.h"

namespace {

using Tweening::detail::TargetTable;

TEST(TweenTargetTable, MatchesAPlainMapUnderRandomListingAndUnlisting) {
    Engine::RandomGenerator rng(77);
    TargetTable table;
    std::map<std::uint32_t, TargetTable::Ends> truth;
    // Keys as ids come: runs of neighbours (objects and their components), far ones, negative ones.
    std::vector<std::uint32_t> keys;
    for (std::uint32_t i = 1; i <= 700; ++i) keys.push_back(i);
    for (std::uint32_t i = 0; i < 200; ++i) keys.push_back(100000u + i * 977u);
    for (int i = 1; i <= 100; ++i) keys.push_back(static_cast<std::uint32_t>(-i));
    auto check = [&](const char* when) {
        ASSERT_EQ(table.size(), truth.size()) << when;
        for (std::uint32_t key : keys) {
            const TargetTable::Ends* ends = table.Find(key);
            const auto it = truth.find(key);
            ASSERT_EQ(ends != nullptr, it != truth.end()) << when << ": key " << key;
            if (ends) {
                EXPECT_EQ(ends->first, it->second.first) << when << ": key " << key;
                EXPECT_EQ(ends->last, it->second.last) << when << ": key " << key;
            }
        }
    };
    std::uint32_t next = 0;
    for (int round = 0; round < 3; ++round) {
        // Fill most keys, then empty most of them again (whole pages go and come back), checking as we go.
        for (int step = 0; step < 4000; ++step) {
            const std::uint32_t key = keys[static_cast<std::size_t>(rng.Range(0, static_cast<int>(keys.size())))];
            const bool fill = step < 2500 ? rng.value() < 0.8f : rng.value() < 0.1f;
            if (fill) {
                TargetTable::Ends& ends = table.Insert(key);
                if (ends.first == TargetTable::kNone) ends.first = next;
                ends.last = next++;
                truth[key] = ends;
            } else if (TargetTable::Ends* ends = table.Find(key)) {
                *ends = TargetTable::Ends{};  // the list emptied, as unlisting its last tween leaves it
                table.Erase(key);
                truth.erase(key);
            }
            if (step % 500 == 0) check("during");
        }
        check("after a round");
    }
    table.Clear();
    truth.clear();
    check("cleared");
    TargetTable::Ends& again = table.Insert(5);
    again.first = again.last = 1;
    EXPECT_EQ(table.Find(5), &again);
    EXPECT_EQ(table.Find(4), nullptr);
    EXPECT_EQ(table.size(), 1u);
}

}  // namespace
