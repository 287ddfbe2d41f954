// Malformed input: every error names the file and the line (text) or the
// byte offset (binary) and says what was expected; trees the formats cannot
// hold are refused by the writers.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/forms/FormTestSupport.h"

namespace qv {
namespace {

using namespace formtest;

// Checks that malformed forms are refused with an exact message, and that each writer refuses
// trees its format cannot hold. ErrorOf turns a failed ReadForm into its message text, so the two
// tables compare whole strings; input that reads without error gives "(no error)" and shows up as
// a mismatch. The text table expects line numbers, the binary table byte offsets. The remaining
// tests cut valid forms short, probe the nesting limit for readers and writers alike, and hand the
// writers trees built in memory.
std::string ErrorOf(std::string_view bytes, const std::string& fileName = "Unit1.dfm") {
    try {
        ReadForm(bytes, fileName);
    } catch (const EFormFileError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(FormErrors, TextReaderSaysWhereAndWhat) {
    const std::string deep = [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += "object A: T\n";
        return s;
    }();
    struct {
        std::string Text;
        const char* Message;
    } cases[] = {
        {"", "Unit1.dfm(1): expected 'object', 'inherited' or 'inline', found end of file"},
        {"garbage", "Unit1.dfm(1): expected 'object', 'inherited' or 'inline', found 'garbage'"},
        {"object Form1: TForm1\r\n  Left = 1\r\n", "Unit1.dfm(3): expected 'end', found end of file"},
        {"object Form1: TForm1\n  Left 1\nend\n", "Unit1.dfm(2): expected '=', found number 1"},
        {"object Form1: \n", "Unit1.dfm(2): expected class name, found end of file"},
        {"object : TForm1\nend", "Unit1.dfm(1): expected component name or class name, found ':'"},
        {"object F: T\n  Caption = 'abc\nend\n", "Unit1.dfm(2): unterminated string"},
        {"object F: T\n  Caption = 'a' +\nend\n", "Unit1.dfm(3): expected string after '+', found 'end'"},
        {"object F: T\n  Caption = #\nend\n", "Unit1.dfm(2): expected character code after '#'"},
        {"object F: T\n  Caption = #65536\nend\n", "Unit1.dfm(2): character code out of range"},
        {"object F: T\n  Data = {0A0}\nend\n", "Unit1.dfm(2): odd number of hexadecimal digits in binary data"},
        {"object F: T\n  Data = {0G}\nend\n", "Unit1.dfm(2): expected hexadecimal digit, found 'G'"},
        {"object F: T\n  Data = {0A\n", "Unit1.dfm(3): expected '}', found end of file"},
        {"object F: T\n  L = 99999999999999999999\nend\n", "Unit1.dfm(2): integer out of range: 99999999999999999999"},
        {"object F: T\n  L = $10000000000000000\nend\n", "Unit1.dfm(2): integer out of range: $10000000000000000"},
        {"object F: T\n  L = 12px\nend\n", "Unit1.dfm(2): invalid number '12p'"},
        {"object F: T\n  L = 3.\nend\n", "Unit1.dfm(2): invalid number '3.'"},
        {"object F: T\n  L = 1E5000\nend\n", "Unit1.dfm(2): number out of range: 1E5000"},
        {"object F: T\n  L = 1E40s\nend\n", "Unit1.dfm(2): number out of range: 1E40"},
        {"object F: T\n  L = 1E19c\nend\n", "Unit1.dfm(2): number out of range: 1E19"},
        {"object F: T\n  S = [a, ]\nend\n", "Unit1.dfm(2): expected set element, found ']'"},
        {"object F: T\n  S = [a b]\nend\n", "Unit1.dfm(2): expected ',', found 'b'"},
        {"object F: T\n  S = (1 2\nend\n", "Unit1.dfm(3): expected a value, found 'end'"},
        {"object F: T\n  S = (object)\nend\n", "Unit1.dfm(2): expected a value, found 'object'"},
        {"object F: T\n  S = (1 2\n", "Unit1.dfm(3): expected ')', found end of file"},
        {"object F: T\n  C = <item X = 1>\nend\n", "Unit1.dfm(2): expected property name, found '>'"},
        {"object F: T\n  C = <thing end>\nend\n", "Unit1.dfm(2): expected 'item' or '>', found 'thing'"},
        {"object F: T\n  C = <item object = 1 end>\nend\n",
         "Unit1.dfm(2): expected property name or 'end', found 'object'"},
        {"object F: T\n  C = <item\n", "Unit1.dfm(3): expected 'end', found end of file"},
        {"object F: T\n  X = \nend\n", "Unit1.dfm(3): expected a value, found 'end'"},
        {"object F: T\n  X = -\nend\n", "Unit1.dfm(2): expected a value, found '-'"},
        {"object F: T\n  Font. = 1\nend\n", "Unit1.dfm(2): expected identifier after '.', found '='"},
        {"object F: T\n  object C: TC\n  end\n  Y = 2\nend\n",
         "Unit1.dfm(4): expected 'end' or a child component, found 'Y'"},
        {"object F: T [x]\nend\n", "Unit1.dfm(1): expected integer, found 'x'"},
        {"object F: T [1\nend\n", "Unit1.dfm(2): expected ']', found 'end'"},
        {"object F: T\nend\nxyz", "Unit1.dfm(3): expected end of file, found 'xyz'"},
        {"object F: T\n  X = \x01\nend\n", "Unit1.dfm(3): expected a value, found 'end'"},
        {"object F: T\n  X = \x7F\nend\n", "Unit1.dfm(2): expected a value, found character #127"},
        {"object F: T\n  " + std::string(256, 'a') + " = 1\nend\n", "Unit1.dfm(2): identifier longer than 255 characters"},
        // A dotted class name too long for a binary file, with or without a component name.
        {"object F: " + std::string(200, 'a') + "." + std::string(100, 'b') + "\nend\n",
         "Unit1.dfm(2): name longer than 255 characters"},
        {"object " + std::string(200, 'a') + "." + std::string(100, 'b') + "\nend\n",
         "Unit1.dfm(2): name longer than 255 characters"},
        {deep, "Unit1.dfm(257): nesting deeper than 256 levels"},
        {"object F: T\n  X = " + std::string(300, '(') + "\nend\n", "Unit1.dfm(2): nesting deeper than 256 levels"},
    };
    for (auto& c : cases) {
        // The trace is cut to 60 characters because some inputs are huge; the nested components
        // alone make 300 * 12 = 3600 characters.
        SCOPED_TRACE(c.Text.substr(0, 60));
        // Messages are compared in full, so a change of wording in the reader has to be made in
        // the table as well.
        EXPECT_EQ(ErrorOf(c.Text), c.Message);
    }
}

TEST(FormErrors, ErrorCarriesFileAndLine) {
    try {
        ReadForm("object F: T\n\n  X = \nend\n", "/some/dir/Main.dfm");
        FAIL() << "no error";
    } catch (const EFormFileError& e) {
        EXPECT_EQ(e.FileName, "/some/dir/Main.dfm");
        EXPECT_EQ(e.Position, 4);
    }
}

// The fixed part is the signature (4 bytes), class "T", name "A" and property name "P" (2 bytes
// each), so the value type is at offset 10 and its data starts at offset 11. The two closing zeros
// end the property list and the child list; they also count as available bytes when a value claims
// more data than it has.
std::string BinaryForm(const std::string& propertyHex) {
    return Unhex("54504630 0154 0141 0150" + propertyHex + "0000");
}

TEST(FormErrors, BinaryReaderSaysWhereAndWhat) {
    // An offset points at the field that is wrong. For a long string, a negative length is
    // reported at offset 11, where the length stands, but missing characters at offset 15, behind
    // the four length bytes. The resource header in the last rows is 11 bytes long, so a size of
    // 10 ends the form at offset 21, where the stray byte is found.
    struct {
        std::string Bytes;
        const char* Message;
    } cases[] = {
        {Unhex("54504630"), "f.dfm(offset 4): expected a component, found end of file"},
        {Unhex("5450463005"), "f.dfm(offset 5): expected the class name, found end of file"},
        {BinaryForm("30"), "f.dfm(offset 10): expected a value, found value type $30"},
        {BinaryForm("00"), "f.dfm(offset 10): expected a value, found value type $00"},
        {BinaryForm("0C FFFFFFFF"), "f.dfm(offset 11): negative length of a long string"},
        {BinaryForm("0C 10000000 41"), "f.dfm(offset 15): expected a long string, found end of file"},
        {BinaryForm("12 FFFFFF7F"),
         "f.dfm(offset 15): expected a wide string of 2147483647 characters, found end of file"},
        {BinaryForm("05 0000"), "f.dfm(offset 11): expected an extended float, found end of file"},
        {BinaryForm("0E 06"), "f.dfm(offset 11): expected a collection item (list), found value type $06"},
        {Unhex("54504630 F2 06 0154 0141 0000"), "f.dfm(offset 5): expected the child position, found value type $06"},
        {Unhex("54504630 0154 0141 0000 FF"), "f.dfm(offset 10): expected end of form data, found byte $FF"},
        {BinaryForm([] {
             // Each 01 opens a list inside the previous one. The component is level 1, so the
             // 256th list, opened by the byte at offset 265, would be level 257; the reported 266
             // is the position just behind that byte.
             std::string s;
             for (int i = 0; i < 300; ++i) s += "01";
             return s;
         }()), "f.dfm(offset 266): nesting deeper than 256 levels"},
        {Unhex("FF 0A00 4100 3010 FF000000 54504630"), "f.dfm(offset 11): resource size 255 runs past the end of the file"},
        {Unhex("FF 0B00 4100"), "f.dfm(offset 1): expected the resource type RCDATA (10)"},
        {Unhex("FF 0A00 4100 3010 0A000000 54504630 0154 0141 0000 00"),
         "f.dfm(offset 21): expected end of file after the resource, found byte $00"},
    };
    for (auto& c : cases) {
        // The input is binary, so the trace shows it as hex.
        SCOPED_TRACE(Hex(c.Bytes));
        EXPECT_EQ(ErrorOf(c.Bytes, "f.dfm"), c.Message);
    }
}

TEST(FormErrors, EveryTruncationOfABinaryFormIsAnError) {
    TFormDocument doc = ReadFormFile(QV_FORMS_FIXTURES "/delphi_layout.dfm");
    // The resource header is included so that the cuts also fall inside its type, name, flags and
    // size.
    std::string binary = WriteBinaryForm(doc.Root, TFormResourceHeader{"TMAINFORM"});
    // The uncut form has to read correctly first; otherwise the errors below would prove nothing
    // about truncation.
    ASSERT_TRUE(ReadForm(binary, "f").Root == doc.Root);
    // Starts at 0, so empty input is covered, and stops one byte short of the complete form.
    for (size_t n = 0; n < binary.size(); ++n)
        EXPECT_THROW(ReadForm(std::string_view(binary).substr(0, n), "f"), EFormFileError) << n;
}

TEST(FormErrors, EveryTruncationOfATextFormIsAnError) {
    std::string text = ReadBytes(QV_FORMS_FIXTURES "/delphi_layout.dfm");
    // The loop stops before the closing 'end' is complete, because a text that finishes right
    // after that word, without a line break, is a valid form.
    size_t lastEnd = text.rfind("end");
    for (size_t n = 0; n < lastEnd + 2; ++n)
        EXPECT_THROW(ReadForm(std::string_view(text).substr(0, n), "f"), EFormFileError) << n;
}

// What a reader accepts, both writers write, and the other reader reads.
TEST(FormErrors, NestingLimitIsTheSameForReadersAndWriters) {
    // Gives the given number of components, one inside the other, each with property P; Q goes to
    // the innermost one only. Properties are written ahead of the child component, as the text
    // reader refuses a property that follows a child.
    auto nested = [](int objects, const std::string& innermost) {
        std::string text;
        for (int i = 0; i < objects; ++i) text += "object A: T\n  P = 1\n";
        text += "  Q = " + innermost + "\n";
        for (int i = 0; i < objects; ++i) text += "end\n";
        return text;
    };
    for (const std::string& innermost : {std::string("(1)"), std::string("<item X = 1 end>")}) {
        SCOPED_TRACE(innermost);
        // A list uses one level and a collection with an item uses two, while the plain numbers
        // inside use none. With a limit of 256 that leaves 255 components around the list or 254
        // around the collection, which is exactly the deepest form allowed.
        int objects = kMaxFormNesting - (innermost[0] == '(' ? 1 : 2);
        TFormDocument doc = ReadForm(nested(objects, innermost), "deep");
        std::string binary = WriteBinaryForm(doc.Root);
        EXPECT_TRUE(ReadForm(binary, "deep").Root == doc.Root);
        EXPECT_TRUE(ReadForm(WriteTextForm(doc.Root), "deep").Root == doc.Root);

        EXPECT_THROW(ReadForm(nested(objects + 1, innermost), "deep"), EFormFileError);
        TFormNode deeper;
        // The class name is set because the text writer also refuses an empty one; depth has to be
        // the only reason for the refusal. The accepted tree then becomes a child, which makes it
        // one level too deep.
        deeper.ClassName = "T";
        deeper.Children.push_back(doc.Root);
        EXPECT_THROW(WriteBinaryForm(deeper), EFormFileError);
        EXPECT_THROW(WriteTextForm(deeper), EFormFileError);
    }
}

TEST(FormErrors, WritersRefuseWhatTheirFormatCannotHold) {
    auto named = [](std::string name, std::string className, std::string prop) {
        TFormNode n;
        n.Name = std::move(name);
        n.ClassName = std::move(className);
        n.Properties.emplace_back(std::move(prop), TFormValue::Integer(1));
        return n;
    };
    // Each entry would be misread or rejected if it were written out. Keywords are refused in
    // either case and also as the first part of a dotted name, property names and identifiers must
    // be well formed, and infinities and NaN have no number syntax.
    const TFormNode textCases[] = {
        named("A", "T", "my prop"),
        named("A", "T", "end"),
        named("A", "T", "Object"),
        named("A", "T", "end.Font"),
        named("A", "T", ""),
        named("A b", "T", "P"),
        named("A", "", "P"),
        named("A", "T.", "P"),
        named("A.B", "T", "P"),
        FormWith(TFormValue::Ident("a b")),
        FormWith(TFormValue::Ident("end")),
        FormWith(TFormValue::Ident("inline.X")),
        FormWith(TFormValue::Set({"x", "1x"})),
        FormWith(TFormValue::Extended(INFINITY)),
        FormWith(TFormValue::Extended(NAN)),
        FormWith(TFormValue::Double(-INFINITY)),
        FormWith(TFormValue::Single(NAN)),
        FormWith(TFormValue::Collection({TFormCollectionItem{{}, {{"end", TFormValue::Nil()}}}})),
    };
    for (const TFormNode& n : textCases) {
        // Reads Properties[0], so each entry in the table needs at least one property.
        SCOPED_TRACE(n.Name + ":" + n.ClassName + ":" + n.Properties[0].first);
        EXPECT_THROW(WriteTextForm(n), EFormFileError);
    }
    // An unnormal 80-bit value (integer bit clear) has no decimal form.
    TExtended80 unnormal;
    // Byte 8 sets the exponent to 1 and byte 0 sets the lowest mantissa bit; the integer bit would
    // be the top bit of byte 7.
    unnormal.Bytes[8] = 0x01;
    unnormal.Bytes[0] = 0x01;
    EXPECT_THROW(WriteTextForm(FormWith(TFormValue::Extended(unnormal))), EFormFileError);
    // The binary format stores the ten bytes themselves and needs no decimal form.
    EXPECT_NO_THROW(WriteBinaryForm(FormWith(TFormValue::Extended(unnormal))));

    // Names are stored behind a single length byte, which ends at 255. An empty property name or
    // set element would be written as a lone zero byte, the very mark that ends the list. The item
    // index of 2^40 does not fit in 32 bits.
    const TFormNode binaryCases[] = {
        named("A", "T", std::string(256, 'p')),
        named(std::string(256, 'a'), "T", "P"),
        named("A", "T", ""),
        FormWith(TFormValue::Set({"a", ""})),
        FormWith(TFormValue::Collection({TFormCollectionItem{int64_t(1) << 40, {}}})),
    };
    for (const TFormNode& n : binaryCases) {
        SCOPED_TRACE(n.Name.substr(0, 10) + ":" + n.Properties[0].first.substr(0, 10));
        EXPECT_THROW(WriteBinaryForm(n), EFormFileError);
    }
    // The name is stored with a closing zero, so a zero inside it would cut it short. The explicit
    // length 3 is needed to get that byte into the string at all.
    EXPECT_THROW(WriteBinaryForm(FormWith(TFormValue::Nil()), TFormResourceHeader{std::string("A\0B", 3)}), EFormFileError);
    // In a resource header a leading $FF announces a number instead of a name, as it does for the
    // type RCDATA.
    EXPECT_THROW(WriteBinaryForm(FormWith(TFormValue::Nil()), TFormResourceHeader{"\xFF\x01"}), EFormFileError);

    // Wrapping one node kMaxFormNesting + 1 times gives a tree two levels over the limit, built
    // without a reader. Moving the tree into each new parent avoids copying it at every level.
    TFormNode deep = FormWith(TFormValue::Nil());
    for (int i = 0; i < kMaxFormNesting + 1; ++i) {
        TFormNode parent = FormWith(TFormValue::Nil());
        parent.Children.push_back(std::move(deep));
        deep = std::move(parent);
    }
    EXPECT_THROW(WriteTextForm(deep), EFormFileError);
    EXPECT_THROW(WriteBinaryForm(deep), EFormFileError);
}

}  // namespace
}  // namespace qv
