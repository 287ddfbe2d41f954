// The IDE's macros in a tool's parameters and working directory: the parts
// of a file name, nested; unknown or unclosed macros stay as written.
#include <gtest/gtest.h>

#include "addin/enhancements/QVToolbar.h"

namespace qv {
namespace {

TEST(ToolMacros, FileNamePartsNestedAndUnknownOnesKept) {
    const std::pair<const char*, const char*> cases[] = {
        {"-v $PATH(/src/app/Main.pas)", "-v /src/app/"},
        {"$NAME(/src/app/Main.pas)", "Main.pas"},
        {"$NAMEONLY(/src/app/Main.pas)", "Main"},
        {"$EXT(/src/app/Main.pas)", ".pas"},
        {"$name(C:\\work\\Unit1.pas)", "Unit1.pas"},              // any case, either slash
        {"$PATH($NAME(/a/b.c))", ""},                            // nested: b.c has no folder
        {"$NAME($PATH(/a/b/c.d))", ""},
        {"$UNKNOWN(x) $NAMEX(y) $$", "$UNKNOWN(x) $NAMEX(y) $$"},
        {"$NAME(/a/b", "$NAME(/a/b"},                            // not closed
        {"$EDNAME|$SAVE|$SAVEALL|", "|||"},                      // no IDE: no file, nothing saved
        {"plain text", "plain text"},
    };
    for (const auto& [text, expanded] : cases) EXPECT_EQ(ExpandToolMacros(text), expanded) << text;
}

TEST(ToolMacros, ToolTitlesLoseTheirAccelerators) {
    TToolParam tool;
    tool.SetTitle("&Image Editor");
    EXPECT_EQ(tool.Title(), "Image Editor");
    tool.SetPath("/nonexistent/tool.exe");
    EXPECT_FALSE(tool.Valid());
    EXPECT_TRUE(tool.Icon().Empty());
    tool.SetPath("/bin/sh");
    EXPECT_TRUE(tool.Valid());
    EXPECT_FALSE(tool.Icon().Empty());
}

}  // namespace
}  // namespace qv
