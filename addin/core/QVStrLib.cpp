/*
 * Compares, trims and classifies short texts, and merges name=value lists. The comparisons that
 * ignore case all rest on one ASCII-only lowering, so their results do not depend on the locale.
 * The functions keep no state between calls; the merge alone hands the caller an object to free.
 */
#include "addin/core/QVStrLib.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

namespace {
// Bytes outside A to Z pass unchanged, so a lowered text keeps its length and its byte positions.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = LowerAscii(c);
    return r;
}

// The name of a name=value line ("" when it has no "=") and its value.
std::string_view NameOf(std::string_view line) {
    size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}
}  // namespace

bool IsSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string Spaces(int n) { return n > 0 ? std::string(size_t(n), ' ') : std::string(); }

// Searches lowered copies but cuts the pieces from S itself, so the kept text retains its case.
// Text joined by a removal is not searched again: removing "ab" from "aabb" leaves "ab".
std::string RemoveText(std::string_view s, std::string_view sub) {
    // An empty Sub would be found at every position without moving on, and the loop below would
    // not end.
    if (sub.empty()) return std::string(s);
    const std::string lowerS = LowerAscii(s), lowerSub = LowerAscii(sub);
    std::string out;
    size_t from = 0;
    for (size_t at; (at = lowerS.find(lowerSub, from)) != std::string::npos; from = at + sub.size())
        out.append(s.substr(from, at - from));
    out.append(s.substr(from));
    return out;
}

bool StartsWithText(std::string_view prefix, std::string_view s) {
    return s.size() >= prefix.size() && LowerAscii(s.substr(0, prefix.size())) == LowerAscii(prefix);
}

std::string StripTrailingDigits(std::string_view s) {
    size_t end = s.size();
    while (end > 0 && s[end - 1] >= '0' && s[end - 1] <= '9') --end;
    return std::string(s.substr(0, end));
}

// Target "A=1", "B=2" with Source "b=5", "C=3" gives "A=1", "B=5", "C=3": the name keeps Target's
// spelling. When Source repeats a name that Target has, its first value counts; when Target
// repeats one, only its first line changes.
TStringList* MergeValues(const TStringList& target, const TStringList& source) {
    auto result = std::make_unique<TStringList>();
    for (int i = 0; i < target.Count(); ++i) result->Add(target.Strings(i));
    std::vector<std::string> aside;
    for (int i = 0; i < source.Count(); ++i) {
        const std::string line = source.Strings(i);
        const std::string name(NameOf(line));
        // The value of the first Source line of that name.
        std::string value;
        for (int j = 0; j < source.Count(); ++j) {
            const std::string other = source.Strings(j);
            if (other.find('=') != std::string::npos && IsSameText(NameOf(other), name)) {
                value = other.substr(other.find('=') + 1);
                break;
            }
        }
        int found = -1;
        // A line without "=" is passed on as it is; its empty name must not match a line such as
        // "=x".
        if (line.find('=') != std::string::npos)
            for (int j = 0; j < result->Count() && found < 0; ++j) {
                const std::string mine = result->Strings(j);
                if (mine.find('=') != std::string::npos && IsSameText(NameOf(mine), name)) found = j;
            }
        if (found >= 0) {
            const std::string mine = result->Strings(found);
            result->Delete(found);
            result->Insert(found, mine.substr(0, mine.find('=') + 1) + value);
        } else {
            // Kept out of the result until the loop ends, so that a later Source line of the same
            // name does not find this one and both are added.
            aside.push_back(line);
        }
    }
    for (const std::string& line : aside) result->Add(line);
    return result.release();
}

bool IsIntegerText(std::string_view s) {
    if (s.find('.') != std::string_view::npos) return false;
    int64_t value;
    // The 64-bit conversion comes first so that 2147483648 is read and then refused by the range
    // check. The value is looked at only after a successful conversion.
    return TryStrToInt64(s, value) && value >= INT32_MIN && value <= INT32_MAX;
}

bool IsFloatText(std::string_view s) {
    if (s.find('.') == std::string_view::npos) return false;
    const std::string text = Trim(s);
    // Trim shortens a text with blanks around it, so " 1.5" is refused.
    if (text.empty() || text.size() != s.size()) return false;
    // Digits, one decimal point and an optional exponent; no hex, inf or nan.
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return false;
    errno = 0;
    char* end = nullptr;
    (void)std::strtold(text.c_str(), &end);
    // The number must use up the whole text and stay in range: "1.5e3" passes, "1.5e" stops before
    // the "e", and "." converts nothing.
    return end == text.c_str() + text.size() && errno == 0;
}

}  // namespace qv
