// Text and number helpers of the run-time library.  Text is bytes; letter
// case means ASCII letter case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);  // <0, 0, >0 ignoring case
std::string Trim(std::string_view s);

std::string IntToStr(int64_t v);
// Decimal (optionally signed, optional surrounding blanks) or "$hex";
// EConvertError "'<s>' is not a valid integer value" otherwise.
int StrToInt(std::string_view s);
int64_t StrToInt64(std::string_view s);
bool TryStrToInt(std::string_view s, int& out);
bool TryStrToInt64(std::string_view s, int64_t& out);
int StrToIntDef(std::string_view s, int def);

// Replaces every "%s" and "%d" in order with the arguments' text ("%%" is
// a percent sign): the small subset of Format the add-in uses.
std::string FormatSD(std::string_view fmt, std::initializer_list<std::string> args);

}  // namespace qv
