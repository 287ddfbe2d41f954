// Every value kind: what the text reader makes of it, its binary encoding,
// and how the text writer writes it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "tests/forms/FormTestSupport.h"

namespace qv {
namespace {

using namespace formtest;

// Takes each kind of property value through the text reader, the binary writer and reader, and the
// text writer. A table row gives the source text, the value expected from it, the encoded bytes
// and the text written back, and one test walks all rows through the same steps. Separate tests
// cover long strings, kinds that text cannot tell apart, floats that must survive bit for bit, and
// the accessors and lookups on the resulting tree.
struct TValueCase {
    const char* Text;      // the value as it appears after "P = "
    TFormValue Expected;
    const char* Binary;    // hex of the encoded value, "" when not checked
    const char* Written;   // what the writer gives back, null when the same as Text
};

// Expects literals with the L suffix. A plain literal such as 1e-6 would be rounded to double
// first and no longer equal the value the reader gets at full precision.
TFormValue Ext(long double v) { return TFormValue::Extended(v); }

// The first byte of the encoding is the value type, and numbers follow low byte first. 200 is too
// big for a signed byte and becomes 03 C800. Hexadecimal input may use all 64 bits, so
// $FFFFFFFFFFFFFFFF is -1 and shrinks to 02 FF. Written is filled in wherever the writer
// normalises: hexadecimal to decimal, the case of True and nil, doubled quotes to #39, joined
// string parts, and the spacing of sets, lists and collections.
const std::vector<TValueCase>& ValueCases() {
    // Suffixes choose the float kind: s single, c currency, d date, f double, none extended.
    // Currency text holds the scaled integer, so 15000c stands for 1.5. Extended values turn to
    // exponent form once the whole part has 16 digits. A character code above 255 makes the whole
    // string wide, and UTF-8 bytes beside it are then decoded: the two bytes C3 A9 before #8364
    // become the one character 233. Without such a code the bytes stay as they are.
    static const std::vector<TValueCase> cases = {
        {"5", TFormValue::Integer(5), "0205", nullptr},
        {"-1", TFormValue::Integer(-1), "02FF", nullptr},
        {"-128", TFormValue::Integer(-128), "0280", nullptr},
        // the smallest size that holds the value, at every edge
        {"127", TFormValue::Integer(127), "027F", nullptr},
        {"128", TFormValue::Integer(128), "038000", nullptr},
        {"32767", TFormValue::Integer(32767), "03FF7F", nullptr},
        {"-32768", TFormValue::Integer(-32768), "030080", nullptr},
        {"32768", TFormValue::Integer(32768), "0400800000", nullptr},
        {"2147483647", TFormValue::Integer(2147483647), "04FFFFFF7F", nullptr},
        {"-2147483648", TFormValue::Integer(-2147483648LL), "0400000080", nullptr},
        {"2147483648", TFormValue::Integer(2147483648LL), "130000008000000000", nullptr},
        {"200", TFormValue::Integer(200), "03C800", nullptr},
        {"-32769", TFormValue::Integer(-32769), "04FF7FFFFF", nullptr},
        {"5000000000", TFormValue::Integer(5000000000), "1300F2052A01000000", nullptr},
        {"-9223372036854775808", TFormValue::Integer(INT64_MIN), "130000000000000080", nullptr},
        {"$FF", TFormValue::Integer(255), "03FF00", "255"},
        {"$FFFFFFFFFFFFFFFF", TFormValue::Integer(-1), "02FF", "-1"},
        {"0.5", Ext(0.5L), "050000000000000080FE3F", nullptr},
        {"3.0", Ext(3.0L), "0500000000000000C00040", nullptr},
        {"-2.50", Ext(-2.5L), "0500000000000000A000C0", "-2.5"},
        {"1E308", Ext(1e308L), "", nullptr},
        {"1.5E-6", Ext(1.5e-6L), "", nullptr},
        {"1e-6", Ext(1e-6L), "", "1E-6"},
        {"123456789012345.0", Ext(123456789012345.0L), "", nullptr},
        {"1234567890123456.0", Ext(1234567890123456.0L), "", "1.234567890123456E15"},
        {"1.13100004196167", Ext(1.13100004196167L), "", nullptr},
        {"0.00001", Ext(0.00001L), "", nullptr},
        {"1.5s", TFormValue::Single(1.5f), "0F0000C03F", nullptr},
        {"0.1s", TFormValue::Single(0.1f), "", nullptr},
        {"2S", TFormValue::Single(2.0f), "0F00000040", "2s"},
        {"15000c", TFormValue::CurrencyScaled(15000), "10983A000000000000", nullptr},
        {"36526.5d", TFormValue::Date(36526.5), "1100000000D0D5E140", nullptr},
        {"0.1f", TFormValue::Double(0.1), "159A9999999999B93F", nullptr},
        {"''", TFormValue::String(""), "0600", nullptr},
        {"'abc'", TFormValue::String("abc"), "0603616263", nullptr},
        {"'a'#39'b'", TFormValue::String("a'b"), "0603612762", nullptr},
        {"'a''b'", TFormValue::String("a'b"), "0603612762", "'a'#39'b'"},
        {"#13#10", TFormValue::String("\r\n"), "06020D0A", nullptr},
        {"#$41'b'", TFormValue::String("Ab"), "06024162", "'Ab'"},
        {"'x' +\r\n    'y'", TFormValue::String("xy"), "06027879", "'xy'"},
        {"'Gr\xFC\xDF'", TFormValue::String("Gr\xFC\xDF"), "06044772FCDF", nullptr},
        {"#0", TFormValue::String(std::string(1, '\0')), "060100", nullptr},
        {"#937", TFormValue::WString(u"\u03A9"), "1201000000A903", nullptr},
        {"'\xC3\xA9'#8364", TFormValue::WString(u"\u00E9\u20AC"), "1202000000E900AC20", "#233#8364"},
        {"'ab'#937", TFormValue::WString(u"ab\u03A9"), "120300000061006200A903", nullptr},
        {"clRed", TFormValue::Ident("clRed"), "0705636C526564", nullptr},
        {"DataModule1.Table1", TFormValue::Ident("DataModule1.Table1"), "", nullptr},
        {"True", TFormValue::Boolean(true), "09", nullptr},
        {"false", TFormValue::Boolean(false), "08", "False"},
        {"NIL", TFormValue::Nil(), "0D", "nil"},
        {"[]", TFormValue::Set({}), "0B00", nullptr},
        {"[fsBold, fsItalic]", TFormValue::Set({"fsBold", "fsItalic"}), "0B066673426F6C640866734974616C696300",
         nullptr},
        {"[a,b]", TFormValue::Set({"a", "b"}), "0B0161016200", "[a, b]"},
        {"()", TFormValue::List({}), "0100", nullptr},
        {"(1 'x' (nil))", TFormValue::List({TFormValue::Integer(1), TFormValue::String("x"),
                                            TFormValue::List({TFormValue::Nil()})}),
         "01020106017801" "0D" "0000",
         "(\r\n    1\r\n    'x'\r\n    (\r\n      nil))"},
        {"<>", TFormValue::Collection({}), "0E00", nullptr},
        {"<item end>", TFormValue::Collection({TFormCollectionItem{}}), "0E010000", "<\r\n    item\r\n    end>"},
        {"<item [2] W = 1 end item end>",
         TFormValue::Collection({TFormCollectionItem{2, {{"W", TFormValue::Integer(1)}}}, TFormCollectionItem{}}),
         "0E0202010157020100010000",
         "<\r\n    item [2]\r\n      W = 1\r\n    end\r\n    item\r\n    end>"},
        {"{}", TFormValue::Binary(""), "0A00000000", nullptr},
        {"{0aFF}", TFormValue::Binary("\x0A\xFF"), "0A020000000AFF", "{\r\n    0AFF}"},
    };
    return cases;
}

// Produces the text the default style gives for a component with the single property P, so it
// serves both as input and as expected output. Values spanning several lines must bring their own
// indentation.
std::string FormText(const std::string& value) { return "object A: T\r\n  P = " + value + "\r\nend\r\n"; }

TEST(FormValues, ReadEncodeAndWriteBack) {
    for (const TValueCase& c : ValueCases()) {
        SCOPED_TRACE(c.Text);
        TFormDocument doc = ReadForm(FormText(c.Text), "t.dfm");
        // The next lines index the first property, so the test has to stop here if it is missing.
        ASSERT_EQ(doc.Root.Properties.size(), 1u);
        EXPECT_EQ(doc.Root.Properties[0].first, "P");
        const TFormValue& got = doc.Root.Properties[0].second;
        // Comparing kind names first makes a failure readable, since the plain comparison below
        // only reports false. Wrapping one side in std::string compares the characters, not the
        // pointers.
        EXPECT_EQ(FormValueKindName(got.Kind), std::string(FormValueKindName(c.Expected.Kind)));
        EXPECT_TRUE(got == c.Expected);

        std::string binary = WriteBinaryForm(doc.Root);
        // Rows with an empty Binary skip the byte comparison but still go through the binary round
        // trip below. The fixed hex is the signature, class "T", name "A" and property name "P".
        if (*c.Binary) {
            EXPECT_EQ(Hex(binary), "54504630015401410150" + std::string(c.Binary) + "0000");
        }
        TFormDocument back = ReadForm(binary, "t.bin");
        EXPECT_EQ(back.Format, TFormFormat::Binary);
        EXPECT_TRUE(back.Root == doc.Root);

        EXPECT_EQ(WriteTextForm(doc.Root), FormText(c.Written ? c.Written : c.Text));
    }
}

TEST(FormValues, LongStringsBecomeLStringsAndBreakEvery64Characters) {
    std::string text(300, 'x');
    // Falls into the second group of 64 characters (64 to 127), as its 37th character.
    text[100] = '\n';
    TFormNode form = FormWith(TFormValue::String(text));
    std::string binary = WriteBinaryForm(form);
    // 300 exceeds what a one-byte length can hold, so type 0C with a four-byte length is used:
    // $12C = 300, low byte first.
    EXPECT_EQ(Hex(binary.substr(10, 5)), "0C2C010000");  // vaLString, 300
    std::string written = WriteTextForm(form);
    std::string x64(64, 'x');
    // Lines are cut by characters of the value, not of the written text: 36 x, the line feed and
    // 27 x make 64 although #10 takes more room. Four full lines cover 256 characters and leave
    // 44. A value broken this way starts on a line of its own after the equals sign.
    EXPECT_EQ(written, "object A: T\r\n  P = \r\n    '" + x64 + "' +\r\n    '" + std::string(36, 'x') + "'#10'" +
                           std::string(27, 'x') + "' +\r\n    '" + x64 + "' +\r\n    '" + x64 + "' +\r\n    '" +
                           std::string(300 - 64 * 4, 'x') + "'\r\nend\r\n");
    EXPECT_TRUE(ReadForm(written, "t").Root == form);

    TFormTextStyle lazarus;
    lazarus.BreakLongStrings = false;
    lazarus.LineBreak = "\n";
    std::string oneLine = WriteTextForm(form, lazarus);
    // The three breaks end the header, the property and the closing 'end'. The line feed inside
    // the value is written as #10 and adds none.
    EXPECT_EQ(std::count(oneLine.begin(), oneLine.end(), '\n'), 3);
    EXPECT_TRUE(ReadForm(oneLine, "t").Root == form);
}

TEST(FormValues, BinaryOnlyKindsWriteAsTheirTextEquivalents) {
    // UTF-8 strings and single-byte wide strings have no text syntax of their
    // own: they come back as strings with the same characters.
    struct {
        TFormValue Value;
        const char* Text;
        // Differs from Value because equality includes the kind. A wide string whose codes all fit
        // in a byte gives only codes such as #233, which the reader puts into a plain string, and
        // an identifier True cannot be told from the boolean.
        TFormValue ReadBack;
    } cases[] = {
        {TFormValue::UTF8String("\xC3\xA9t\xC3\xA9"), "'\xC3\xA9t\xC3\xA9'", TFormValue::String("\xC3\xA9t\xC3\xA9")},
        {TFormValue::WString(u"caf\u00E9"), "'caf'#233", TFormValue::String("caf\xE9")},
        {TFormValue::WString(u"it's"), "'it'#39's'", TFormValue::String("it's")},
        {TFormValue::Ident("True"), "True", TFormValue::Boolean(true)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Text);
        std::string text = WriteTextForm(FormWith(c.Value));
        EXPECT_EQ(text, FormText(c.Text));
        EXPECT_TRUE(ReadForm(text, "t").Root.Properties[0].second == c.ReadBack);
        // and the binary format keeps the original kind
        EXPECT_TRUE(ReadForm(WriteBinaryForm(FormWith(c.Value)), "t").Root.Properties[0].second == c.Value);
    }
}

TEST(FormValues, FloatsKeepEveryBit) {
    // Includes negative zero, whose sign must survive, a number so small that it is denormal even
    // as an extended, and the largest finite value. Enough decimal digits have to be written for
    // the nearest value to be the original one.
    const long double extendeds[] = {0.1L, 1.0L / 3, -0.0L, 1e-4950L, LDBL_MAX,
                                     3.14159265358979323846264338327950288L, 123456789.987654321L};
    for (long double v : extendeds) {
        TFormNode form = FormWith(TFormValue::Extended(v));
        TFormNode back = ReadForm(WriteTextForm(form), "t").Root;
        EXPECT_TRUE(back == form) << WriteTextForm(form);
    }
    const double doubles[] = {0.1, 1.0 / 3, -0.0, 5e-324, 1.7976931348623157e308};
    for (double v : doubles) {
        // Double and Date hold the same eight bytes and differ only in kind, so the text suffix
        // has to bring back the right one.
        for (TFormValue value : {TFormValue::Double(v), TFormValue::Date(v)}) {
            TFormNode form = FormWith(value);
            EXPECT_TRUE(ReadForm(WriteTextForm(form), "t").Root == form) << WriteTextForm(form);
        }
    }
    // 1e-45f rounds to the smallest single above zero and 3.4028235e38f is the largest finite one.
    const float singles[] = {0.1f, 1.0f / 3, -0.0f, 1e-45f, 3.4028235e38f};
    for (float v : singles) {
        TFormNode form = FormWith(TFormValue::Single(v));
        EXPECT_TRUE(ReadForm(WriteTextForm(form), "t").Root == form) << WriteTextForm(form);
    }
}

TEST(FormValues, AccessorsCheckTheKind) {
    TFormValue v = TFormValue::Integer(7);
    EXPECT_EQ(v.AsInteger(), 7);
    EXPECT_EQ(v.AsFloat(), 7.0L);
    EXPECT_THROW(v.AsBytes(), EFormFileError);
    EXPECT_THROW(v.AsList(), EFormFileError);
    // Currency counts ten-thousandths: 15000 / 10000 = 1.5.
    EXPECT_EQ(TFormValue::CurrencyScaled(15000).AsFloat(), 1.5L);
    EXPECT_EQ(TFormValue::Ident("clRed").AsBytes(), "clRed");
    EXPECT_THROW(TFormValue::Ident("clRed").AsWString(), EFormFileError);
    EXPECT_TRUE(TFormValue::Boolean(true).AsBoolean());
    EXPECT_THROW(TFormValue::Nil().AsBoolean(), EFormFileError);
    TFormValue list = TFormValue::List({});
    // The list is changed in place, so the next line sees the new element through the read-only
    // accessor.
    list.MutableList().push_back(TFormValue::String("a"));
    EXPECT_EQ(list.AsList().size(), 1u);
    // The same characters under a different kind are not equal.
    EXPECT_FALSE(TFormValue::String("a") == TFormValue::Ident("a"));
    // Floats are compared by their bits, not by numeric value. That separates the two zeros and
    // lets a NaN equal itself, which the round-trip tests rely on to notice a lost sign.
    EXPECT_FALSE(TFormValue::Double(0.0) == TFormValue::Double(-0.0));
    EXPECT_TRUE(TFormValue::Double(NAN) == TFormValue::Double(NAN));
}

TEST(FormValues, TreeLookupIgnoresCase) {
    TFormDocument doc = ReadForm("object F: TF\n  Caption = 'x'\n  object Btn: TButton\n  end\nend\n", "t");
    // Lookups return a null pointer when nothing matches, so this must stop the test before the
    // result is dereferenced. A missing name is an ordinary outcome and throws nothing, as the
    // checks for Width and Other show.
    ASSERT_NE(doc.Root.FindProperty("CAPTION"), nullptr);
    EXPECT_EQ(doc.Root.FindProperty("caption")->AsBytes(), "x");
    EXPECT_EQ(doc.Root.FindProperty("Width"), nullptr);
    ASSERT_NE(doc.Root.FindChild("btn"), nullptr);
    EXPECT_EQ(doc.Root.FindChild("btn")->ClassName, "TButton");
    EXPECT_EQ(doc.Root.FindChild("Other"), nullptr);
}

}  // namespace
}  // namespace qv
