#pragma once
// Version strings compared piece by piece as numbers ("1.2.10" is newer than "1.2.9"). Used by the
// start-up's forced-update check. Pure functions; callable anywhere.

#include <string_view>
#include <vector>

namespace HalvixGames::Framework {

class HalvixVersionUtils {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixVersionUtils";

    HalvixVersionUtils() = delete;

    /// -1 when a is older than b, +1 when newer, 0 when equal or when either is empty. A missing piece
    /// counts as 0, so "1.3" equals "1.3.0".
    static int CompareVersions(std::string_view a, std::string_view b);
    /// Exact text equality ("1.0" and "1.0.0" differ).
    static bool IsEqualVersion(std::string_view a, std::string_view b) { return a == b; }
    /// The pieces of a version: every "_internal" removed, split at each "." (empty pieces kept), each piece
    /// read as a 32-bit integer the lenient way (blanks, a sign before or after, parentheses for a negative,
    /// "," group separators, an exponent, the invariant currency sign); a piece that does not read counts 0.
    static std::vector<int> VersionStringToInts(std::string_view version);
    /// pieces[index], or 0 when index is negative or at or beyond the piece count.
    static int VersionPiece(const std::vector<int>& pieces, int index);
    /// One piece read as VersionStringToInts reads it; false (out untouched) when it does not read.
    static bool TryParsePiece(std::string_view piece, int& out);
};

}  // namespace HalvixGames::Framework
