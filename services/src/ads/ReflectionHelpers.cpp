/*
 * Keeps a process-wide registry of type records and answers which recorded types list a given type
 * among their bases. Add fills it, and both queries scan it in insertion order, returning pointers
 * into the registry rather than copies.
 */
#include "services/ads/ReflectionHelpers.h"

#include <algorithm>
#include <deque>

namespace HalvixGames::Framework::Ads {

namespace {
// A deque: records keep their addresses as more are added.
std::deque<TypeRecord>& Records() {
    static std::deque<TypeRecord> records;
    return records;
}
}  // namespace

void ReflectionHelpers::Add(TypeRecord record) {
    auto& records = Records();
    // The first record for a type wins; a later one is dropped even if its bases differ.
    if (std::any_of(records.begin(), records.end(), [&](const TypeRecord& r) { return r.type == record.type; })) return;
    records.push_back(std::move(record));
}

// Looks only at the bases a record lists: if C lists B but not A, asking for A misses C.
std::vector<const TypeRecord*> ReflectionHelpers::GetAllDerivedTypes(std::type_index base) {
    std::vector<const TypeRecord*> out;
    for (const TypeRecord& r : Records())
        if (r.type != base && std::find(r.bases.begin(), r.bases.end(), base) != r.bases.end()) out.push_back(&r);
    return out;
}

// Unlike GetAllDerivedTypes, this includes the record of the requested type itself.
std::vector<const TypeRecord*> ReflectionHelpers::GetTypesWithInterface(std::type_index iface) {
    std::vector<const TypeRecord*> out;
    for (const TypeRecord& r : Records())
        if (r.type == iface || std::find(r.bases.begin(), r.bases.end(), iface) != r.bases.end()) out.push_back(&r);
    return out;
}

}  // namespace HalvixGames::Framework::Ads
