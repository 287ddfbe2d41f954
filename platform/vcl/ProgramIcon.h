// The icon a program file shows: for a Windows executable (PE) the first
// icon group of its resources, for any other file a stock program icon.
#pragma once

#include <string>

#include "platform/vcl/Graphics.h"

namespace qv {

// The first icon group of the PE image in `bytes` as an icon file; false
// when the bytes are no PE image or hold no icon group.  Damaged tables are
// read no further than the bytes go.
bool ExtractPEIcon(const std::string& bytes, std::string& iconFile);

// The stock icon of programs that carry no icon of their own.
const TIcon& StockProgramIcon();

// The file's first icon (ExtractPEIcon) or the stock icon.  A file that
// cannot be read gives the stock icon too.
void LoadProgramIcon(const std::string& fileName, TIcon& icon);

}  // namespace qv
