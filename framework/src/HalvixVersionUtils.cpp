/*
 * Turns dotted version text into lists of integers and orders two such texts piece by piece.
 * CompareVersions has VersionStringToInts split both sides at the dots, and each piece goes
 * through TryParsePiece into a fresh PieceReader; a piece that cannot be read counts as 0. Lists
 * of unequal length are padded with zeros on reading, so "1.2" equals "1.2.0". A PieceReader
 * serves one Read only, because its cursor and flags carry over from the leading to the trailing
 * affixes and are not reset.
 */
#include "framework/HalvixVersionUtils.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace HalvixGames::Framework {
namespace {

// Cut out wherever it occurs in the text, not just at the end, and matched case-sensitively.
constexpr std::string_view kInternalSuffix = "_internal";
// The invariant culture's currency sign, in UTF-8.
constexpr std::string_view kCurrencySign = "\xC2\xA4";

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the lenient number form of one piece: [blanks][sign|(][currency][blanks] digits[,digits...]
// [.digits][e[sign]digits] [blanks][sign|)][currency][blanks], the sign and the currency sign on either
// side, the fraction and the exponent only when they leave a whole number.
class PieceReader {
public:
    explicit PieceReader(std::string_view text) : s_(text) {}

    // The order follows the text from left to right, and the whole piece must be consumed. A
    // parenthesised number is negative, so "(5)" gives -5, as does "5-"; "(-5)" is refused for
    // having both marks, and "(5" for the missing bracket.
    bool Read(int& out) {
        ReadAffixes(/*leading=*/true);
        std::string digits;
        if (!ReadDigits(digits)) return false;
        long long exponent = 0;
        if (!ReadExponent(exponent)) return false;
        ReadAffixes(/*leading=*/false);
        if (i_ != s_.size()) return false;
        if (openParen_ != closeParen_) return false;
        if (openParen_ && hasSign_) return false;
        return Combine(digits, exponent, negative_ || openParen_, out);
    }

private:
    // Both calls share the flags, so a sign or currency mark taken before the digits is not
    // accepted again after them: "-5-" leaves its last character unread and fails in Read.
    void ReadAffixes(bool leading) {
        for (;;) {
            if (i_ < s_.size() && IsBlank(s_[i_])) {
                ++i_;
            } else if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-') && !hasSign_) {
                hasSign_ = true;
                negative_ = s_[i_] == '-';
                ++i_;
            } else if (leading && i_ < s_.size() && s_[i_] == '(' && !openParen_) {
                openParen_ = true;
                ++i_;
            } else if (!leading && i_ < s_.size() && s_[i_] == ')' && openParen_ && !closeParen_) {
                closeParen_ = true;
                ++i_;
            } else if (!hasCurrency_ && s_.substr(i_).starts_with(kCurrencySign)) {
                hasCurrency_ = true;
                i_ += kCurrencySign.size();
            } else {
                return;
            }
        }
    }

    // Integer digits (group separators after the first digit), then an optional fraction that must be zeros
    // once the exponent has been applied; the fraction digits are appended and the exponent lowered.
    bool ReadDigits(std::string& digits) {
        bool any = false;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (IsDigit(c)) {
                digits.push_back(c);
                any = true;
            } else if (c == ',' && any) {
                // group separator
            } else {
                break;
            }
            ++i_;
        }
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            while (i_ < s_.size() && IsDigit(s_[i_])) {
                digits.push_back(s_[i_++]);
                ++fractionDigits_;
                any = true;
            }
        }
        return any;
    }

    bool ReadExponent(long long& exponent) {
        // Starting below zero undoes the appended fraction digits: "1.50e1" arrives as digits
        // "150" with two fraction digits, so the exponent becomes -2 + 1 = -1 and Combine yields
        // 15.
        exponent = -fractionDigits_;
        if (i_ >= s_.size() || (s_[i_] != 'e' && s_[i_] != 'E')) return true;
        std::size_t j = i_ + 1;
        bool negative = false;
        if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) negative = s_[j++] == '-';
        if (j >= s_.size() || !IsDigit(s_[j])) return false;
        long long value = 0;
        // The cap keeps a long run of exponent digits from overflowing while the loop still
        // consumes them.
        for (; j < s_.size() && IsDigit(s_[j]); ++j) value = std::min<long long>(value * 10 + (s_[j] - '0'), 1'000'000);
        i_ = j;
        exponent += negative ? -value : value;
        return true;
    }

    static bool Combine(std::string digits, long long exponent, bool negative, int& out) {
        const auto firstNonZero = digits.find_first_not_of('0');
        // Zero is settled before the exponent is looked at, so "0e999" is 0 and not out of range.
        if (firstNonZero == std::string::npos) {
            out = 0;
            return true;
        }
        digits.erase(0, firstNonZero);
        if (exponent < 0) {
            // The dropped digits must all be zeros, or the number is not whole.
            const auto drop = static_cast<std::size_t>(std::min<long long>(-exponent, static_cast<long long>(digits.size()) + 1));
            // A leading nonzero digit remains here, so dropping more digits than exist leaves a
            // fraction: "5e-3" wants three dropped from one and is refused.
            if (drop > digits.size()) return false;
            if (digits.find_first_not_of('0', digits.size() - drop) != std::string::npos) return false;
            digits.resize(digits.size() - drop);
            if (digits.empty()) {
                out = 0;
                return true;
            }
        } else if (exponent > 0) {
            // Bounds the padding below; a nonzero digit followed by more than ten zeros is far
            // outside the int range anyway.
            if (exponent > 10) return false;
            digits.append(static_cast<std::size_t>(exponent), '0');
        }
        // Leading zeros are gone, so the length reflects the size. Ten digits cover 2147483647 and
        // cannot overflow the long long sum.
        if (digits.size() > 10) return false;
        long long value = 0;
        for (char c : digits) value = value * 10 + (c - '0');
        if (negative) value = -value;
        // The check runs on the signed value, so -2147483648 passes while 2147483648 is refused.
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) return false;
        out = static_cast<int>(value);
        return true;
    }

    // A view, not a copy: the text must outlive the reader.
    std::string_view s_;
    std::size_t i_ = 0;
    long long fractionDigits_ = 0;
    bool hasSign_ = false;
    bool negative_ = false;
    bool openParen_ = false;
    bool closeParen_ = false;
    bool hasCurrency_ = false;
};

}  // namespace

// On failure out keeps its previous value.
bool HalvixVersionUtils::TryParsePiece(std::string_view piece, int& out) {
    int value = 0;
    if (!PieceReader(piece).Read(value)) return false;
    out = value;
    return true;
}

// The result has at least one entry: empty text gives {0}, "1..3" gives {1, 0, 3} and "1.2b.3"
// gives {1, 0, 3}.
std::vector<int> HalvixVersionUtils::VersionStringToInts(std::string_view version) {
    std::string text(version);
    for (auto at = text.find(kInternalSuffix); at != std::string::npos; at = text.find(kInternalSuffix, at))
        text.erase(at, kInternalSuffix.size());
    std::vector<int> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        // The views point into text, which must not change once the splitting has begun.
        const std::string_view piece = std::string_view(text).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        int value = 0;
        if (!TryParsePiece(piece, value)) value = 0;
        pieces.push_back(value);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return pieces;
}

int HalvixVersionUtils::VersionPiece(const std::vector<int>& pieces, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= pieces.size()) return 0;
    return pieces[static_cast<std::size_t>(index)];
}

// Returns -1, 0 or 1. Pieces compare as numbers, so "1.10" is above "1.9". An empty side also
// gives 0, which callers cannot tell from equality.
int HalvixVersionUtils::CompareVersions(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return 0;
    const std::vector<int> pa = VersionStringToInts(a);
    const std::vector<int> pb = VersionStringToInts(b);
    const int count = static_cast<int>(std::max(pa.size(), pb.size()));
    for (int i = 0; i < count; ++i) {
        const int x = VersionPiece(pa, i);
        const int y = VersionPiece(pb, i);
        if (x < y) return -1;
        if (x > y) return 1;
    }
    return 0;
}

}  // namespace HalvixGames::Framework
