// Round trips on fixtures in the Delphi and in the Lazarus layout: read and
// written back byte for byte, through the binary format and back.
#include <gtest/gtest.h>

#include "tests/forms/FormTestSupport.h"

namespace qv {
namespace {

using namespace formtest;

// Reads text and binary forms, writes them back and compares both the bytes and the trees. A
// document remembers its format, text layout, resource header and further top-level components, so
// WriteForm without a format argument has to reproduce the input exactly. Asking for the other
// format converts the same tree. The later tests take these remembered parts one at a time and
// also pin down the binary header bytes.
TEST(FormRoundTrip, FixturesComeBackByteForByteAlsoThroughBinary) {
    for (const char* name : {"delphi_layout.dfm", "lazarus_layout.lfm"}) {
        SCOPED_TRACE(name);
        std::string original = ReadBytes(Fixture(name));
        ASSERT_FALSE(original.empty());
        TFormDocument doc = ReadFormFile(Fixture(name));
        EXPECT_EQ(doc.Format, TFormFormat::Text);
        EXPECT_EQ(WriteForm(doc), original);

        std::string binary = WriteForm(doc, TFormFormat::Binary);
        ASSERT_EQ(binary.substr(0, 4), "TPF0");
        TFormDocument fromBinary = ReadForm(binary, name);
        EXPECT_TRUE(fromBinary.Root == doc.Root);
        EXPECT_EQ(WriteForm(fromBinary), binary);
        // The binary form carries no text layout, so the style recorded from the original text
        // must be passed in to get the same bytes again.
        EXPECT_EQ(WriteTextForm(fromBinary.Root, doc.TextStyle), original);
    }
}

TEST(FormRoundTrip, LayoutIsRecognised) {
    TFormDocument delphi = ReadFormFile(Fixture("delphi_layout.dfm"));
    // A default-constructed style is the Delphi layout.
    EXPECT_TRUE(delphi.TextStyle == TFormTextStyle{});
    TFormDocument lazarus = ReadFormFile(Fixture("lazarus_layout.lfm"));
    EXPECT_EQ(lazarus.TextStyle.LineBreak, "\n");
    EXPECT_TRUE(lazarus.TextStyle.DoubledQuotes);
    EXPECT_FALSE(lazarus.TextStyle.BreakLongStrings);
    EXPECT_FALSE(lazarus.TextStyle.SpaceBeforeChildPos);
    EXPECT_TRUE(lazarus.TextStyle.LazarusCollectionBlanks);
    // Converted from binary, a form gets the Delphi layout.
    std::string binary = WriteForm(lazarus, TFormFormat::Binary);
    std::string text = WriteForm(ReadForm(binary, "x"), TFormFormat::Text);
    // The apostrophe comes out as #39 rather than doubled, and the next check expects a space
    // before the child position and CR LF breaks: the Lazarus style was lost on the way through
    // binary, while the tree stayed equal.
    EXPECT_NE(text.find("'FPC'#39's form"), std::string::npos);
    EXPECT_NE(text.find("TPanel [0]\r\n"), std::string::npos);
    EXPECT_TRUE(ReadForm(text, "x").Root == lazarus.Root);
}

TEST(FormRoundTrip, HeadersKeepFlagsChildPositionsAndMissingNames) {
    TFormDocument doc = ReadFormFile(Fixture("delphi_layout.dfm"));
    const TFormNode& root = doc.Root;
    EXPECT_EQ(root.Name, "MainForm");
    EXPECT_EQ(root.ClassName, "TMainForm");
    EXPECT_EQ(root.Flags, 0);
    ASSERT_EQ(root.Children.size(), 3u);
    const TFormNode& panel = root.Children[0];
    ASSERT_EQ(panel.Children.size(), 2u);
    EXPECT_EQ(panel.Children[0].Name, "Button1");
    EXPECT_TRUE(panel.Children[0].HasChildPos());
    EXPECT_EQ(panel.Children[0].ChildPos, 1);
    EXPECT_TRUE(panel.Children[1].IsInline());
    EXPECT_TRUE(root.Children[1].IsInherited());
    // A component without a name reads as one with an empty Name, not as an error.
    EXPECT_EQ(root.Children[2].Name, "");
    EXPECT_EQ(root.Children[2].ClassName, "TUnnamedHelper");
    // Events are kept by name, properties in file order.
    EXPECT_TRUE(*panel.Children[0].FindProperty("OnClick") == TFormValue::Ident("Button1Click"));
    EXPECT_EQ(root.Properties.front().first, "Left");
    EXPECT_EQ(root.Properties.back().first, "TextHeight");

    TFormNode small;
    small.ClassName = "TF";
    small.Name = "F";
    TFormNode child;
    child.ClassName = "TB";
    child.Name = "B";
    child.Flags = ffInherited | ffChildPos;
    child.ChildPos = 300;
    small.Children.push_back(child);
    // Replaces both flags. ChildPos still holds 300 in this copy, but without ffChildPos it is not
    // written, and the comparison after reading back has to hold all the same.
    child.Flags = ffInline;
    small.Children.push_back(child);
    // The prefix byte is $F0 plus the flags: $F3 for inherited with a position, $F4 for inline.
    // The position 300 is an ordinary integer value, 03 2C01, low byte first. The class name
    // precedes the component name, and each component ends with one zero for its properties and
    // one for its children.
    EXPECT_EQ(Hex(WriteBinaryForm(small)), "54504630" "025446" "0146" "00"
                                           "F3" "032C01" "025442" "0142" "0000"
                                           "F4" "025442" "0142" "0000" "00");
    EXPECT_TRUE(ReadForm(WriteBinaryForm(small), "x").Root == small);

    // A class name of 240 to 255 bytes has a length byte the reader would take
    // for the flags prefix: it is written behind an empty prefix and read back.
    for (size_t length : {239u, 240u, 255u}) {
        // 239 is $EF, the last length whose byte does not look like a prefix; 240 is $F0, the
        // first that does; 255 is the longest name a length byte can give.
        TFormNode plain;
        plain.ClassName = "T" + std::string(length - 1, 'x');
        small.Children = {plain};
        // Signature 4, class "TF" 3, name "F" 2 and the end of the empty property list 1 make 10
        // bytes.
        std::string binary = WriteBinaryForm(small);  // the child starts at byte 10
        EXPECT_EQ(binary[10], length >= 240 ? '\xF0' : char(length)) << length;
        EXPECT_TRUE(ReadForm(binary, "x").Root == small) << length;
    }
}

TEST(FormRoundTrip, ResourceHeaderIsKept) {
    TFormNode form = FormWith(TFormValue::Integer(1));
    std::string bytes = WriteBinaryForm(form, TFormResourceHeader{"TFORM1", 0x1030});
    // The size field is 14: signature 4, class 2, name 2, property name 2, value 2 and two closing
    // zeros. The flags 0x1030 are stored low byte first.
    EXPECT_EQ(Hex(bytes.substr(0, 18)), "FF0A00" "54464F524D3100" "3010" "0E000000" "5450");
    TFormDocument doc = ReadForm(bytes, "r.dfm");
    ASSERT_TRUE(doc.ResourceHeader);
    EXPECT_EQ(doc.ResourceHeader->Name, "TFORM1");
    EXPECT_EQ(doc.ResourceHeader->MemoryFlags, 0x1030);
    EXPECT_TRUE(doc.Root == form);
    EXPECT_EQ(WriteForm(doc), bytes);
    // Text has no place for the resource header, so it is dropped there.
    EXPECT_EQ(WriteForm(doc, TFormFormat::Text), "object A: T\r\n  P = 1\r\nend\r\n");
}

TEST(FormRoundTrip, LaterTopLevelComponentsAreKept) {
    std::string text = "object A: TA\n  X = 1\nend\nobject B: TB\nend\n";
    TFormDocument doc = ReadForm(text, "two.lfm");
    EXPECT_EQ(doc.Root.Name, "A");
    ASSERT_EQ(doc.MoreRoots.size(), 1u);
    EXPECT_EQ(doc.MoreRoots[0].Name, "B");
    EXPECT_EQ(WriteForm(doc), text);
    std::string binary = WriteForm(doc, TFormFormat::Binary);
    TFormDocument back = ReadForm(binary, "two.bin");
    ASSERT_EQ(back.MoreRoots.size(), 1u);
    EXPECT_TRUE(back.MoreRoots[0] == doc.MoreRoots[0]);
    // WriteTextForm takes a single component, hence the second one is appended by hand.
    EXPECT_EQ(WriteTextForm(back.Root, doc.TextStyle) + "object B: TB\nend\n", text);
}

TEST(FormRoundTrip, LineBreaksByteOrderMarkAndMissingFinalBreakAreKept) {
    // Covers LF, CR LF and lone CR breaks, a UTF-8 byte order mark, and a last line without a
    // break.
    const std::string texts[] = {
        "object A: T\n  P = 1\nend\n",
        "object A: T\r\n  P = 1\r\nend\r\n",
        "object A: T\r  P = 1\rend\r",
        "\xEF\xBB\xBFobject A: T\n  P = 'caf\xC3\xA9'\nend\n",
        "object A: T\n  P = 1\nend",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        TFormDocument doc = ReadForm(text, "t");
        EXPECT_EQ(WriteForm(doc), text);
        // Shows that the property was really parsed, also when a lone CR is the only line break.
        EXPECT_EQ(ReadForm(text, "t").Root.Properties.size(), 1u);
    }
}

TEST(FormRoundTrip, KeywordsAndHeadersAreReadWithoutRegardToCase) {
    TFormDocument doc = ReadForm("OBJECT F: TF\n  Inherited G: TG[2]\n  END\n  INLINE H: Unit1.THFrame\n  End\nEnd\n", "t");
    ASSERT_EQ(doc.Root.Children.size(), 2u);
    EXPECT_TRUE(doc.Root.Children[0].IsInherited());
    EXPECT_EQ(doc.Root.Children[0].ChildPos, 2);
    EXPECT_TRUE(doc.Root.Children[1].IsInline());
    EXPECT_EQ(doc.Root.Children[1].ClassName, "Unit1.THFrame");
    // The spelling of the keywords is not kept: they come back in lower case, and the position
    // gets its space from the default style even though the input had none.
    EXPECT_EQ(WriteTextForm(doc.Root, TFormTextStyle{.LineBreak = "\n"}),
              "object F: TF\n  inherited G: TG [2]\n  end\n  inline H: Unit1.THFrame\n  end\nend\n");
}

}  // namespace
}  // namespace qv
