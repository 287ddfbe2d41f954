// String helpers several experts share.
#pragma once

#include <string>
#include <string_view>

namespace qv {

class TStringList;

// Equal ignoring the letter case of ASCII letters.
bool IsSameText(std::string_view a, std::string_view b);
// N blanks; empty for N of 0 or less.
std::string Spaces(int n);
// S with every occurrence of Sub removed, ignoring case.
std::string RemoveText(std::string_view s, std::string_view sub);
// S begins with Prefix, ignoring case.
bool StartsWithText(std::string_view prefix, std::string_view s);
// S without its trailing decimal digits ("Button12" -> "Button").
std::string StripTrailingDigits(std::string_view s);
// A new name=value list (the caller frees it): Target's lines with the
// values Source gives for their names (ignoring case), then Source's lines
// whose names Target lacks, in Source's order.
TStringList* MergeValues(const TStringList& target, const TStringList& source);
// No "." and converts as a whole to an integer.
bool IsIntegerText(std::string_view s);
// Contains "." and converts as a whole to a floating-point number.
bool IsFloatText(std::string_view s);

}  // namespace qv
