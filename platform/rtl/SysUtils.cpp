/*
 * Handles text without regard to locale: ASCII case folding and comparison, trimming, integer
 * parsing and placeholder filling. Integer parsing funnels into TryStrToInt64, which reports
 * failure as false; the 32-bit form narrows its result, and the StrToInt variants turn failure
 * into an exception or a default.
 */
#include "platform/rtl/SysUtils.h"

#include <charconv>

#include "platform/rtl/System.h"

namespace qv {

static char Up(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
static char Low(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = Up(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = Low(c);
    return r;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;  // the common case of lookups by name
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && Up(a[i]) != Up(b[i])) return false;
    return true;
}

// Folding to upper case affects the order: "_" (95) sorts after the letters, so "ab" comes before
// "a_". If one text begins the other, the shorter comes first.
int CompareText(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = (unsigned char)Up(a[i]), y = (unsigned char)Up(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (unsigned char)s[b] <= ' ') ++b;
    while (e > b && (unsigned char)s[e - 1] <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

// A sign may precede the hex prefix, so "-$10" is -16. out is written only on success.
bool TryStrToInt64(std::string_view s, int64_t& out) {
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    while (n > i && s[n - 1] == ' ') --n;
    if (i >= n) return false;
    bool neg = false;
    if (s[i] == '+' || s[i] == '-') { neg = s[i] == '-'; ++i; }
    if (i >= n) return false;
    int base = 10;
    if (s[i] == '$') { base = 16; ++i; }
    else if (n - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) { base = 16; i += 2; }
    if (i >= n) return false;
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data() + i, s.data() + n, v, base);
    // from_chars stops at the first character that is no digit, so the end test is what refuses
    // "12a".
    if (ec != std::errc() || p != s.data() + n) return false;
    if (base == 10) {
        // Negative numbers reach one further, to -9223372036854775808; subtracting from an
        // unsigned zero avoids signed overflow there.
        if (v > (neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX))) return false;
        out = neg ? int64_t(0 - v) : int64_t(v);
    } else {
        out = neg ? -int64_t(v) : int64_t(v);
    }
    return true;
}

bool TryStrToInt(std::string_view s, int& out) {
    int64_t v;
    if (!TryStrToInt64(s, v)) return false;
    // "$FFFFFFFF" arrives as 4294967295 and becomes -1; the same number written in decimal is
    // refused.
    if (v < INT32_MIN || v > INT32_MAX) {
        // Hex texts may denote the bit pattern of a negative 32-bit value.
        if (v > INT32_MAX && v <= int64_t(UINT32_MAX) && s.find('$') != std::string_view::npos) v = int32_t(uint32_t(v));
        else return false;
    }
    out = int(v);
    return true;
}

int StrToInt(std::string_view s) {
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int64_t StrToInt64(std::string_view s) {
    int64_t v;
    if (!TryStrToInt64(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int StrToIntDef(std::string_view s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

// Both %s and %d take the next argument as text, so "%d%% of %s" with 5 and x gives "5% of x".
// Placeholders beyond the last argument stay as written, and inserted text is not scanned again.
std::string FormatSD(std::string_view fmt, std::initializer_list<std::string> args) {
    std::string r;
    auto it = args.begin();
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '%' && i + 1 < fmt.size()) {
            char k = fmt[i + 1];
            if (k == '%') { r += '%'; ++i; continue; }
            if ((k == 's' || k == 'd') && it != args.end()) { r += *it++; ++i; continue; }
        }
        r += fmt[i];
    }
    return r;
}

}  // namespace qv
