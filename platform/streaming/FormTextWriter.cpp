// Writer of text form files, in the Delphi IDE's layout (two blanks of
// indentation per level, long strings broken into "+" continued pieces of
// 64 characters) or in the Lazarus layout the reader recognised.  Every
// value is written so that reading it again gives the same value.
#include <cmath>
#include <cstring>

#include "platform/streaming/FormFile.h"
#include "platform/streaming/FormFloat.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

namespace {

// Turns trees of form nodes into text by a recursive walk that appends to one string. WriteObject
// emits a header, then the properties, then the children; WriteValue picks the notation by the
// value's kind, and lists and collections lead back into WriteValue and WriteProperties.
// Indentation and nesting depth travel down as arguments, while the style and the output string
// are shared by the whole walk. Names or floats that fail their checks, and trees nested too deep,
// raise EFormFileError, so a caller gets the complete text or an exception, not a part of it.
constexpr size_t kStringLineLength = 64;
// Counted in bytes before encoding, so a full line holds 64 hex digits.
constexpr size_t kBinaryBytesPerLine = 32;

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

bool IsIdent(std::string_view s) {
    if (s.empty() || !IsIdentStart(s[0])) return false;
    for (char c : s)
        if (!IsIdentChar(c)) return false;
    return true;
}

// Checks the parts between dots one by one. An empty part fails in IsIdent, which rejects "",
// "A..B" and "Font."; in the last case start equals the size, which substr still accepts and
// answers with an empty view.
bool IsDottedIdent(std::string_view s) {
    size_t start = 0;
    for (;;) {
        size_t dot = s.find('.', start);
        if (!IsIdent(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

// A name whose first part is a keyword would read as a header or an end.
bool IsKeyword(std::string_view s) {
    // Without a dot find gives npos and the whole name is kept. "end.X" therefore counts as a
    // keyword and "X.end" does not.
    s = s.substr(0, s.find('.'));
    return SameText(s, "object") || SameText(s, "inherited") || SameText(s, "inline") || SameText(s, "end");
}

// The cast keeps codes in 0 to 255 where char is signed: byte 0xE9 gives 233, not -23.
int64_t CharCode(char c) { return uint8_t(c); }
int64_t CharCode(char16_t c) { return c; }

[[noreturn]] void Unwritable(const std::string& what) {
    throw EFormFileError("cannot write " + what + " in a text form file");
}

[[noreturn]] void UnwritableFloat(const TFormValue& v) {
    long double x = v.AsFloat();
    std::string what = std::isnan(x) ? "NaN" : std::isinf(x) ? "non-finite" : "unnormal";
    Unwritable("the " + what + " " + FormValueKindName(v.Kind) + " value");
}

class TTextFormWriter {
public:
    explicit TTextFormWriter(const TFormTextStyle& style) : Style(style) {}

    std::string Write(const std::vector<const TFormNode*>& roots) {
        if (Style.Utf8Bom) Out += "\xEF\xBB\xBF";
        for (const TFormNode* root : roots) WriteObject(*root, 0, 1);
        // WriteObject ends with a line break after "end", so dropping one break's length from the
        // tail leaves the text ending in "end".
        if (!Style.FinalLineBreak && Out.size() >= Style.LineBreak.size())
            Out.resize(Out.size() - Style.LineBreak.size());
        // Moving gives the buffer away, so a writer serves for one call; the WriteTextForm
        // functions build a fresh one each time.
        return std::move(Out);
    }

private:
    // Held by reference, so the style must outlive the writer.
    const TFormTextStyle& Style;
    std::string Out;

    void NewLine(size_t indent) {
        Out += Style.LineBreak;
        Out.append(indent, ' ');
    }

    // Called before descending, which also bounds the recursion of the writer itself. A depth
    // equal to the limit is still accepted.
    void CheckDepth(int depth) {
        if (depth > kMaxFormNesting) Unwritable("a tree nested deeper than " + IntToStr(kMaxFormNesting) + " levels");
    }

    void WriteObject(const TFormNode& node, size_t indent, int depth) {
        CheckDepth(depth);
        // The name may be empty, in which case the header holds the class name alone; a dot is
        // allowed in the class name but not here.
        if (!node.Name.empty() && !IsIdent(node.Name)) Unwritable("the component name '" + node.Name + "'");
        if (!IsDottedIdent(node.ClassName)) Unwritable("the class name '" + node.ClassName + "'");
        Out.append(indent, ' ');
        // The inherited flag is tested first and wins if a node is also inline.
        Out += node.IsInherited() ? "inherited " : node.IsInline() ? "inline " : "object ";
        if (!node.Name.empty()) Out += node.Name + ": ";
        Out += node.ClassName;
        if (node.HasChildPos()) {
            if (Style.SpaceBeforeChildPos) Out += ' ';
            Out += "[" + IntToStr(node.ChildPos) + "]";
        }
        Out += Style.LineBreak;
        // Properties must come before the children, since the form syntax does not allow a
        // property after a nested component.
        WriteProperties(node.Properties, indent + 2, depth);
        for (const TFormNode& child : node.Children) WriteObject(child, indent + 2, depth + 1);
        Out.append(indent, ' ');
        Out += "end";
        Out += Style.LineBreak;
    }

    void WriteProperties(const TFormProperties& props, size_t indent, int depth) {
        for (auto& [name, value] : props) {
            if (!IsDottedIdent(name) || IsKeyword(name)) Unwritable("the property name '" + name + "'");
            Out.append(indent, ' ');
            Out += name;
            Out += " = ";
            WriteValue(value, indent, depth);
            Out += Style.LineBreak;
        }
    }

    // indent: that of the line the value starts on; depth: the nesting of
    // the component, list or collection item holding the value.
    void WriteValue(const TFormValue& v, size_t indent, int depth) {
        // Each case returns and there is no default, so a new kind needs its own case here;
        // otherwise nothing would follow the " = ".
        switch (v.Kind) {
            case TFormValueKind::Integer: Out += IntToStr(v.AsInteger()); return;
            case TFormValueKind::Extended: {
                long double x = v.AsExtended().ToLongDouble();
                std::string s = FormatFormExtended(x);
                // Converting back to 80 bits and comparing catches a value that long double cannot
                // carry exactly, so it is refused rather than written rounded.
                if (s.empty() || TExtended80::FromLongDouble(x) != v.AsExtended()) UnwritableFloat(v);
                // A float written without a point or exponent would read back as an integer.
                if (s.find_first_of(".E") == std::string::npos) s += ".0";
                Out += s;
                return;
            }
            case TFormValueKind::Single: {
                std::string s = FormatFormSingle(v.AsSingle());
                if (s.empty()) UnwritableFloat(v);
                // The suffix tells the reader the kind: s for single, f for double, d for date and
                // c for currency. Without it 1.5s would read as a plain extended value.
                Out += s + "s";
                return;
            }
            case TFormValueKind::Double:
            case TFormValueKind::Date: {
                std::string s = FormatFormDouble(v.AsDouble());
                if (s.empty()) UnwritableFloat(v);
                Out += s + (v.Kind == TFormValueKind::Date ? "d" : "f");
                return;
            }
            // Writes the scaled integer as it stands, with no decimal point: a scaled value of
            // 12345 becomes 12345c.
            case TFormValueKind::Currency: Out += IntToStr(v.AsCurrencyScaled()) + "c"; return;
            case TFormValueKind::String:
            case TFormValueKind::UTF8String: WriteByteString(v.AsBytes(), indent); return;
            case TFormValueKind::WString: WriteWideString(v.AsWString(), indent); return;
            case TFormValueKind::Ident:
                if (!IsDottedIdent(v.AsBytes()) || IsKeyword(v.AsBytes()))
                    Unwritable("the identifier value '" + v.AsBytes() + "'");
                Out += v.AsBytes();
                return;
            case TFormValueKind::False: Out += "False"; return;
            case TFormValueKind::True: Out += "True"; return;
            case TFormValueKind::Nil: Out += "nil"; return;
            case TFormValueKind::Set: {
                Out += '[';
                bool first = true;
                for (const std::string& e : v.AsSet()) {
                    if (!IsIdent(e)) Unwritable("the set element '" + e + "'");
                    if (!first) Out += ", ";
                    Out += e;
                    first = false;
                }
                Out += ']';
                return;
            }
            case TFormValueKind::Binary: WriteBinary(v.AsBytes(), indent); return;
            case TFormValueKind::List: WriteList(v.AsList(), indent, depth); return;
            case TFormValueKind::Collection: WriteCollection(v.AsCollection(), indent, depth); return;
        }
    }

    // Printable runs in quotes, other characters as #nn; strings longer than
    // a line start on a line of their own and go on with "+" every 64
    // characters when the style breaks them.
    template <class S, class IsPrintable>
    void WriteStringPieces(const S& s, size_t indent, IsPrintable printable) {
        // An empty string still needs its pair of quotes, since the loop below would write
        // nothing.
        if (s.empty()) {
            Out += "''";
            return;
        }
        // Length is counted in source characters, not in written ones, so #nn codes and doubled
        // quotes can make a line longer than 64 columns. Exactly 64 characters stay on the first
        // line; 65 go to a new line as 64, " +" and 1.
        bool breakLines = Style.BreakLongStrings && s.size() > kStringLineLength;
        if (breakLines) NewLine(indent + 2);
        size_t i = 0, lineStart = 0;
        while (i < s.size()) {
            bool lineFull = false;
            if (printable(s[i])) {
                Out += '\'';
                do {
                    // Reached only when the style doubles quotes, as the predicates otherwise call
                    // a quote unprintable. "it's" becomes 'it''s' in one style and 'it'#39's' in
                    // the other.
                    if (s[i] == '\'') Out += "''";
                    else Out += char(s[i]);
                    ++i;
                } while (i < s.size() && printable(s[i]) && !(breakLines && i - lineStart >= kStringLineLength));
                Out += '\'';
            } else {
                Out += '#';
                Out += IntToStr(CharCode(s[i]));
                ++i;
            }
            lineFull = breakLines && i - lineStart >= kStringLineLength;
            // The test for remaining characters prevents a dangling "+" when the string ends
            // exactly at a full line, as with 128 characters.
            if (lineFull && i < s.size()) {
                Out += " +";
                NewLine(indent + 2);
                lineStart = i;
            }
        }
    }

    void WriteByteString(const std::string& s, size_t indent) {
        bool doubled = Style.DoubledQuotes;
        // Bytes from 0x7F up go out raw inside the quotes; only control characters, and the quote
        // in the undoubled style, become codes.
        WriteStringPieces(s, indent, [doubled](char c) { return uint8_t(c) >= 0x20 && (doubled || c != '\''); });
    }

    void WriteWideString(const std::u16string& s, size_t indent) {
        bool doubled = Style.DoubledQuotes;
        // Limiting quoted text to ASCII makes the narrowing to char in WriteStringPieces lossless.
        // Other UTF-16 units are coded one by one, so U+1F600 is written as #55357#56832.
        WriteStringPieces(s, indent, [doubled](char16_t c) { return c >= 0x20 && c < 0x7F && (doubled || c != '\''); });
    }

    void WriteBinary(const std::string& bytes, size_t indent) {
        static const char hex[] = "0123456789ABCDEF";
        Out += '{';
        for (size_t i = 0; i < bytes.size(); ++i) {
            // True at index 0 too, so data starts below the brace; 33 bytes take two lines, and
            // empty data gives "{}".
            if (i % kBinaryBytesPerLine == 0) NewLine(indent + 2);
            // Without the cast a negative char would index before the table.
            Out += hex[uint8_t(bytes[i]) >> 4];
            Out += hex[uint8_t(bytes[i]) & 15];
        }
        if (Style.LazarusCollectionBlanks && !bytes.empty()) NewLine(indent);
        Out += '}';
    }

    void WriteList(const std::vector<TFormValue>& items, size_t indent, int depth) {
        CheckDepth(depth + 1);
        Out += '(';
        for (const TFormValue& item : items) {
            NewLine(indent + 2);
            // An item starts on its own line, so its indentation is the base for whatever is
            // nested in it.
            WriteValue(item, indent + 2, depth + 1);
        }
        if (Style.LazarusCollectionBlanks && !items.empty()) NewLine(indent);
        Out += ')';
    }

    void WriteCollection(const std::vector<TFormCollectionItem>& items, size_t indent, int depth) {
        CheckDepth(depth + 1);
        Out += '<';
        // These blanks end the line that holds "<", because NewLine follows at once; the ones
        // after "end" below do the same between items. They affect the layout only.
        if (Style.LazarusCollectionBlanks && !items.empty()) Out.append(indent, ' ');
        for (size_t i = 0; i < items.size(); ++i) {
            // A collection takes one level and its items another: in a root's property, depth 1,
            // the collection is at 2 and item properties at 3. An empty collection is charged only
            // the first.
            CheckDepth(depth + 2);
            const TFormCollectionItem& item = items[i];
            NewLine(indent + 2);
            Out += "item";
            if (item.Order) Out += " [" + IntToStr(*item.Order) + "]";
            Out += Style.LineBreak;
            // Properties sit two blanks deeper than "item" and its "end", which are themselves two
            // deeper than the property holding the collection.
            WriteProperties(item.Properties, indent + 4, depth + 2);
            Out.append(indent + 2, ' ');
            Out += "end";
            if (Style.LazarusCollectionBlanks && i + 1 < items.size()) Out.append(indent, ' ');
        }
        // Follows the last "end" directly, giving "end>", or "<>" when there are no items.
        Out += '>';
    }
};

}  // namespace

std::string WriteTextForm(const TFormNode& root, const TFormTextStyle& style) {
    return TTextFormWriter(style).Write({&root});
}

// Roots are written one after another at indentation 0, in the order given. The pointers are
// dereferenced unchecked, so none may be null.
std::string WriteTextForm(const std::vector<const TFormNode*>& roots, const TFormTextStyle& style) {
    return TTextFormWriter(style).Write(roots);
}

}  // namespace qv
