// Decimal text of the floats in form files: parsing independent of the
// locale (subnormal results accepted), and the shortest text that reads back
// as the same bits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The value of a decimal number ("-1.5", "1E-6", "42"); nullopt when it does
// not fit the type (overflow) or is no number.  Results too small for the
// type become subnormal or zero, as the conversion rounds them.
std::optional<float> ParseFormSingle(std::string_view text);
std::optional<double> ParseFormDouble(std::string_view text);
std::optional<long double> ParseFormExtended(std::string_view text);

// The shortest decimal text that parses back to exactly v: fixed notation
// for exponents from -5 to 14 ("0.00001", "123.25"), otherwise "1.5E-6".
// Empty for infinities and NaNs, and for values whose text does not read
// back to the same bits.
std::string FormatFormSingle(float v);
std::string FormatFormDouble(double v);
std::string FormatFormExtended(long double v);

}  // namespace qv
