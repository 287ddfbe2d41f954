// Float text of form files.
#include "platform/streaming/FormFloat.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/streaming/FormFile.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

namespace {

// Created on first use and kept for the life of the process, so parsing takes "." as the decimal
// separator whatever locale the program has set.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

bool LooksLikeNumber(std::string_view s) {
    // strtod also takes "inf", "nan", hex floats and leading blanks; form
    // files have none of those.
    if (s.empty()) return false;
    size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
    // A digit must follow the optional sign, so "-" and ".5" stop here. Tails such as "1e" or
    // "1.2.3" pass this filter and fail the end check in Parse.
    if (i >= s.size() || !(s[i] >= '0' && s[i] <= '9')) return false;
    for (char c : s.substr(i))
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
    return true;
}

template <class F, class Convert>
std::optional<F> Parse(std::string_view text, Convert convert) {
    if (!LooksLikeNumber(text)) return std::nullopt;
    std::string s(text);
    char* end = nullptr;
    // The conversion sets errno on a range error but does not clear it on success, so an old
    // ERANGE would be misread.
    errno = 0;
    F v = convert(s.c_str(), &end, CLocale());
    if (end != s.c_str() + s.size()) return std::nullopt;
    // ERANGE can also report a result that is too small, so only an infinite one counts as
    // overflow: as a double, "1E400" is refused and "1E-320" becomes subnormal.
    if (errno == ERANGE && std::isinf(v)) return std::nullopt;
    return v;
}

template <class F>
bool SameBits(F a, F b) {
    // A long double can carry padding bytes with no defined content, so it is compared through its
    // 10 value bytes.
    if constexpr (sizeof(F) > sizeof(double)) return TExtended80::FromLongDouble(a) == TExtended80::FromLongDouble(b);
    else return std::memcmp(&a, &b, sizeof a) == 0;
}

template <class F, class ParseFn>
std::string Format(F v, ParseFn parse) {
    if (!std::isfinite(v)) return {};
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);  // "-1.2345e+03"
    bool negative = sci[0] == '-';
    size_t ePos = sci.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (sci[i] != '.') digits += sci[i];
    int exponent = std::atoi(sci.c_str() + ePos + 1);
    std::string out = negative ? "-" : "";
    // 123.25 arrives as digits "12325" and exponent 2, so three digits go before the point. 1500
    // has digits "15" and exponent 3 and is padded to "1500". 0.00001 has exponent -5 and gets
    // four zeros after "0.".
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            size_t intDigits = size_t(exponent) + 1;
            if (digits.size() <= intDigits) out += digits + std::string(intDigits - digits.size(), '0');
            else out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        } else {
            out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + IntToStr(exponent);
    }
    std::optional<F> back = parse(out);
    if (!back || !SameBits(*back, v)) return {};
    return out;
}

}  // namespace

std::optional<float> ParseFormSingle(std::string_view text) { return Parse<float>(text, strtof_l); }
std::optional<double> ParseFormDouble(std::string_view text) { return Parse<double>(text, strtod_l); }
std::optional<long double> ParseFormExtended(std::string_view text) { return Parse<long double>(text, strtold_l); }

std::string FormatFormSingle(float v) { return Format(v, ParseFormSingle); }
std::string FormatFormDouble(double v) { return Format(v, ParseFormDouble); }
std::string FormatFormExtended(long double v) { return Format(v, ParseFormExtended); }

}  // namespace qv
