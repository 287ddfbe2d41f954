// Reader of text form files:
//   object Form1: TForm1 [2]
//     Caption = 'Don'#39't' + 'wait'
//     Items.Strings = ('a' 'b')
//     Columns = < item Width = 40 end >
//     Glyph.Data = { 0A0B }
//     object Button1: TButton ... end
//   end
// The reader also notes the layout the file was written in (line breaks,
// Delphi or Lazarus habits) so the writer can reproduce it.
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/streaming/FormFile.h"
#include "platform/streaming/FormFloat.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

namespace {

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

enum class TTokenKind { EndOfFile, Ident, Integer, Float, String, Binary, Symbol };

// A piece of a string literal: bytes between quotes, or one #nn code.
struct TStringPiece {
    bool Quoted;
    std::string Bytes;
    uint32_t Code = 0;
};

struct TToken {
    TTokenKind Kind = TTokenKind::EndOfFile;
    int Line = 1;
    char Symbol = 0;
    bool BlankBefore = false;   // blanks or a line break before the token
    bool FirstOnLine = false;
    std::string Text;           // identifier, number text (without suffix), binary bytes
    char FloatSuffix = 0;       // 's', 'c', 'd', 'f' or 0
    int64_t IntValue = 0;
    std::vector<TStringPiece> Pieces;
};

// Decodes UTF-8 into UTF-16 units; false when the bytes are no valid UTF-8.
bool Utf8ToUtf16(std::string_view s, std::u16string& out) {
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else return false;
        if (extra > 0 && i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            uint8_t d = uint8_t(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += size_t(extra) + 1;
    }
    return true;
}

class TTextFormReader {
public:
    TTextFormReader(std::string_view src, const std::string& fileName) : Src(src), FileName(fileName) {}

    TFormDocument Read() {
        TFormDocument doc;
        doc.Format = TFormFormat::Text;
        if (Src.substr(0, 3) == "\xEF\xBB\xBF") {
            Pos = 3;
            doc.TextStyle.Utf8Bom = true;
        }
        DetectLineBreak(doc.TextStyle);
        Next();
        if (!IsObjectKeyword()) Expected("'object', 'inherited' or 'inline'");
        doc.Root = ReadObject();
        while (IsObjectKeyword()) doc.MoreRoots.push_back(ReadObject());
        if (Tok.Kind != TTokenKind::EndOfFile) Expected("end of file");
        doc.TextStyle.DoubledQuotes = LazarusTraits > 0 && LazarusTraits >= DelphiTraits;
        doc.TextStyle.BreakLongStrings = !doc.TextStyle.DoubledQuotes;
        doc.TextStyle.SpaceBeforeChildPos = !doc.TextStyle.DoubledQuotes;
        doc.TextStyle.LazarusCollectionBlanks = doc.TextStyle.DoubledQuotes;
        doc.TextStyle.FinalLineBreak = !Src.empty() && (Src.back() == '\n' || Src.back() == '\r');
        return doc;
    }

private:
    std::string_view Src;
    const std::string& FileName;
    size_t Pos = 0;
    int Line = 1;
    bool AtLineStart = true;
    TToken Tok;
    int Depth = 0;
    // Habits seen in the file: Lazarus writes quotes doubled, long strings
    // unbroken, "TPanel[1]", blanks after "<" and closes lists on a line of
    // their own; Delphi writes #39, "+" continuations, "TPanel [1]".
    int LazarusTraits = 0;
    int DelphiTraits = 0;

    void DetectLineBreak(TFormTextStyle& style) {
        size_t nl = Src.find_first_of("\r\n", Pos);
        if (nl == std::string_view::npos) return;
        if (Src[nl] == '\n') style.LineBreak = "\n";
        else style.LineBreak = (nl + 1 < Src.size() && Src[nl + 1] == '\n') ? "\r\n" : "\r";
    }

    [[noreturn]] void Fail(int line, const std::string& what) {
        throw EFormFileError(FileName + "(" + IntToStr(line) + "): " + what, FileName, line);
    }

    std::string Describe(const TToken& t) {
        switch (t.Kind) {
            case TTokenKind::EndOfFile: return "end of file";
            case TTokenKind::Ident: return "'" + t.Text + "'";
            case TTokenKind::Integer:
            case TTokenKind::Float: return "number " + t.Text;
            case TTokenKind::String: return "string";
            case TTokenKind::Binary: return "binary data";
            case TTokenKind::Symbol: break;
        }
        if (uint8_t(t.Symbol) < 0x20 || uint8_t(t.Symbol) >= 0x7F)
            return "character #" + IntToStr(uint8_t(t.Symbol));
        return std::string("'") + t.Symbol + "'";
    }

    [[noreturn]] void Expected(const std::string& what) { Fail(Tok.Line, "expected " + what + ", found " + Describe(Tok)); }

    // ---- lexer ----------------------------------------------------------
    char Peek(size_t ahead = 0) const { return Pos + ahead < Src.size() ? Src[Pos + ahead] : '\0'; }
    bool AtEnd(size_t ahead = 0) const { return Pos + ahead >= Src.size(); }

    void SkipBlanks(bool& blank) {
        while (!AtEnd()) {
            char c = Src[Pos];
            if (c == '\n' || c == '\r') {
                ++Pos;
                if (c == '\r' && Peek() == '\n') ++Pos;
                ++Line;
                AtLineStart = true;
                blank = true;
            } else if (uint8_t(c) >= 1 && uint8_t(c) <= ' ') {
                ++Pos;
                blank = true;
            } else {
                break;
            }
        }
    }

    // Blanks up to the end of the line right after the current position?
    bool TrailingBlanksFollow() const {
        size_t p = Pos;
        while (p < Src.size() && (Src[p] == ' ' || Src[p] == '\t')) ++p;
        return p > Pos && (p == Src.size() || Src[p] == '\r' || Src[p] == '\n');
    }

    void Next() {
        bool blank = false;
        SkipBlanks(blank);
        Tok = TToken{};
        Tok.Line = Line;
        Tok.BlankBefore = blank;
        Tok.FirstOnLine = AtLineStart;
        AtLineStart = false;
        if (AtEnd()) return;
        char c = Src[Pos];
        if (IsIdentStart(c)) {
            size_t start = Pos;
            while (!AtEnd() && IsIdentChar(Src[Pos])) ++Pos;
            if (Pos - start > 255) Fail(Line, "identifier longer than 255 characters");
            Tok.Kind = TTokenKind::Ident;
            Tok.Text = std::string(Src.substr(start, Pos - start));
        } else if (IsDigit(c) || (c == '-' && IsDigit(Peek(1)))) {
            LexNumber();
        } else if (c == '$') {
            LexHexNumber();
        } else if (c == '\'' || c == '#') {
            LexString();
        } else if (c == '{') {
            LexBinary();
        } else {
            Tok.Kind = TTokenKind::Symbol;
            Tok.Symbol = c;
            ++Pos;
        }
    }

    void LexNumber() {
        size_t start = Pos;
        bool isFloat = false;
        if (Src[Pos] == '-') ++Pos;
        while (IsDigit(Peek())) ++Pos;
        if (Peek() == '.' && IsDigit(Peek(1))) {
            isFloat = true;
            ++Pos;
            while (IsDigit(Peek())) ++Pos;
        }
        if ((Peek() == 'e' || Peek() == 'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
            isFloat = true;
            Pos += 2;
            while (IsDigit(Peek())) ++Pos;
        }
        Tok.Text = std::string(Src.substr(start, Pos - start));
        char s = char(Peek() | 0x20);
        if ((s == 's' || s == 'c' || s == 'd' || s == 'f') && !IsIdentChar(Peek(1))) {
            Tok.FloatSuffix = s;
            isFloat = true;
            ++Pos;
        }
        if (IsIdentChar(Peek()) || Peek() == '.') Fail(Line, "invalid number '" + Tok.Text + Peek() + "'");
        Tok.Kind = isFloat ? TTokenKind::Float : TTokenKind::Integer;
        if (!isFloat) {
            auto [p, ec] = std::from_chars(Tok.Text.data(), Tok.Text.data() + Tok.Text.size(), Tok.IntValue);
            if (ec != std::errc() || p != Tok.Text.data() + Tok.Text.size())
                Fail(Line, "integer out of range: " + Tok.Text);
        }
    }

    void LexHexNumber() {
        size_t start = Pos++;
        uint64_t v = 0;
        int digits = 0;
        while (IsHexDigit(Peek())) {
            v = (v << 4) | uint64_t(HexValue(Src[Pos++]));
            ++digits;
        }
        Tok.Text = std::string(Src.substr(start, Pos - start));
        if (digits == 0 || IsIdentChar(Peek())) Fail(Line, "invalid hexadecimal number '" + Tok.Text + "'");
        if (digits > 16) Fail(Line, "integer out of range: " + Tok.Text);
        Tok.Kind = TTokenKind::Integer;
        Tok.IntValue = int64_t(v);
    }

    // Quoted runs and #nn codes that follow each other without blanks.
    void LexString() {
        Tok.Kind = TTokenKind::String;
        while (!AtEnd() && (Src[Pos] == '\'' || Src[Pos] == '#')) {
            if (Src[Pos] == '\'') {
                ++Pos;
                TStringPiece piece{true, {}};
                for (;;) {
                    if (AtEnd() || Src[Pos] == '\r' || Src[Pos] == '\n') Fail(Line, "unterminated string");
                    char c = Src[Pos++];
                    if (c == '\'') {
                        if (Peek() != '\'') break;
                        ++Pos;
                        ++LazarusTraits;
                    }
                    piece.Bytes += c;
                }
                Tok.Pieces.push_back(std::move(piece));
            } else {
                ++Pos;
                uint32_t code = 0;
                int digits = 0;
                if (Peek() == '$') {
                    ++Pos;
                    while (IsHexDigit(Peek()) && code <= 0xFFFF) code = code * 16 + uint32_t(HexValue(Src[Pos++])), ++digits;
                } else {
                    while (IsDigit(Peek()) && code <= 0xFFFF) code = code * 10 + uint32_t(Src[Pos++] - '0'), ++digits;
                }
                if (digits == 0) Fail(Line, "expected character code after '#'");
                if (code > 0xFFFF) Fail(Line, "character code out of range");
                if (code == '\'') ++DelphiTraits;
                Tok.Pieces.push_back({false, {}, code});
            }
        }
    }

    void LexBinary() {
        Tok.Kind = TTokenKind::Binary;
        ++Pos;
        int high = -1;
        for (;;) {
            bool blank = false;
            SkipBlanks(blank);
            if (AtEnd()) Fail(Line, "expected '}', found end of file");
            char c = Src[Pos];
            if (c == '}') {
                if (high >= 0) Fail(Line, "odd number of hexadecimal digits in binary data");
                if (Tok.Text.size() && AtLineStart) ++LazarusTraits;
                AtLineStart = false;
                ++Pos;
                return;
            }
            AtLineStart = false;
            if (!IsHexDigit(c)) {
                std::string found = uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F ? "character #" + IntToStr(uint8_t(c))
                                                                            : std::string("'") + c + "'";
                Fail(Line, "expected hexadecimal digit, found " + found);
            }
            ++Pos;
            if (high < 0) {
                high = HexValue(c);
            } else {
                Tok.Text += char((high << 4) | HexValue(c));
                high = -1;
            }
        }
    }

    // ---- parser ---------------------------------------------------------
    bool IsIdent(const char* word) const { return Tok.Kind == TTokenKind::Ident && SameText(Tok.Text, word); }
    bool IsSymbol(char c) const { return Tok.Kind == TTokenKind::Symbol && Tok.Symbol == c; }
    bool IsObjectKeyword() const { return IsIdent("object") || IsIdent("inherited") || IsIdent("inline"); }

    void ExpectSymbol(char c) {
        if (!IsSymbol(c)) Expected(std::string("'") + c + "'");
        Next();
    }

    std::string ExpectIdent(const char* what) {
        if (Tok.Kind != TTokenKind::Ident) Expected(what);
        std::string s = Tok.Text;
        Next();
        return s;
    }

    // Ident {'.' Ident}
    std::string ReadDottedIdent(const char* what) {
        std::string s = ExpectIdent(what);
        while (IsSymbol('.')) {
            Next();
            s += '.';
            s += ExpectIdent("identifier after '.'");
            if (s.size() > 255) Fail(Tok.Line, "name longer than 255 characters");
        }
        return s;
    }

    void Enter() {
        if (++Depth > kMaxFormNesting)
            Fail(Tok.Line, "nesting deeper than " + IntToStr(kMaxFormNesting) + " levels");
    }

    int64_t ReadOrderIndex() {  // '[' Integer ']'
        Next();
        if (Tok.Kind != TTokenKind::Integer) Expected("integer");
        int64_t v = Tok.IntValue;
        Next();
        ExpectSymbol(']');
        return v;
    }

    TFormNode ReadObject() {
        Enter();
        TFormNode node;
        if (IsIdent("inherited")) node.Flags |= ffInherited;
        else if (IsIdent("inline")) node.Flags |= ffInline;
        Next();
        std::string first = ExpectIdent("component name or class name");
        if (IsSymbol(':')) {
            Next();
            node.Name = std::move(first);
            node.ClassName = ReadDottedIdent("class name");
        } else {
            while (IsSymbol('.')) {
                Next();
                first += '.' + ExpectIdent("identifier after '.'");
            }
            node.ClassName = std::move(first);
        }
        if (IsSymbol('[')) {
            if (Tok.BlankBefore) ++DelphiTraits;
            else ++LazarusTraits;
            node.Flags |= ffChildPos;
            node.ChildPos = ReadOrderIndex();
        }
        while (!IsIdent("end") && !IsObjectKeyword()) {
            if (Tok.Kind == TTokenKind::EndOfFile) Expected("'end'");
            node.Properties.push_back(ReadProperty());
        }
        while (!IsIdent("end")) {
            if (!IsObjectKeyword()) Expected(node.Children.empty() ? "'end'" : "'end' or a child component");
            node.Children.push_back(ReadObject());
        }
        Next();
        --Depth;
        return node;
    }

    TFormProperty ReadProperty() {
        if (IsObjectKeyword()) Expected("property name or 'end'");
        std::string name = ReadDottedIdent("property name");
        ExpectSymbol('=');
        return {std::move(name), ReadValue()};
    }

    TFormValue ReadValue() {
        switch (Tok.Kind) {
            case TTokenKind::Integer: {
                int64_t v = Tok.IntValue;
                Next();
                return TFormValue::Integer(v);
            }
            case TTokenKind::Float: return ReadFloat();
            case TTokenKind::String: return ReadString();
            case TTokenKind::Binary: {
                std::string bytes = std::move(Tok.Text);
                Next();
                return TFormValue::Binary(std::move(bytes));
            }
            case TTokenKind::Ident: {
                if (IsIdent("end") || IsObjectKeyword()) break;
                std::string id = ReadDottedIdent("value");
                if (SameText(id, "True")) return TFormValue::Boolean(true);
                if (SameText(id, "False")) return TFormValue::Boolean(false);
                if (SameText(id, "nil")) return TFormValue::Nil();
                return TFormValue::Ident(std::move(id));
            }
            case TTokenKind::Symbol:
                if (Tok.Symbol == '[') return ReadSet();
                if (Tok.Symbol == '(') return ReadList();
                if (Tok.Symbol == '<') return ReadCollection();
                break;
            case TTokenKind::EndOfFile: break;
        }
        Expected("a value");
    }

    TFormValue ReadFloat() {
        const std::string& text = Tok.Text;
        std::optional<TFormValue> v;
        switch (Tok.FloatSuffix) {
            case 's':
                if (auto f = ParseFormSingle(text)) v = TFormValue::Single(*f);
                break;
            case 'd':
                if (auto d = ParseFormDouble(text)) v = TFormValue::Date(*d);
                break;
            case 'f':
                if (auto d = ParseFormDouble(text)) v = TFormValue::Double(*d);
                break;
            case 'c':
                // The text holds the currency's 64-bit integer, scaled by 10000.
                if (auto x = ParseFormExtended(text)) {
                    long double scaled = std::nearbyint(*x);
                    if (scaled >= -9223372036854775808.0L && scaled < 9223372036854775808.0L)
                        v = TFormValue::CurrencyScaled(int64_t(scaled));
                }
                break;
            default:
                if (auto x = ParseFormExtended(text)) v = TFormValue::Extended(*x);
                break;
        }
        if (!v) Fail(Tok.Line, "number out of range: " + text);
        Next();
        return std::move(*v);
    }

    TFormValue ReadString() {
        std::vector<TStringPiece> pieces = std::move(Tok.Pieces);
        bool continued = false;
        Next();
        while (IsSymbol('+')) {
            continued = true;
            Next();
            if (Tok.Kind != TTokenKind::String) Expected("string after '+'");
            ++DelphiTraits;
            for (auto& p : Tok.Pieces) pieces.push_back(std::move(p));
            Next();
        }
        bool wide = false;
        size_t total = 0;
        for (auto& p : pieces) {
            if (!p.Quoted && p.Code > 0xFF) wide = true;
            total += p.Quoted ? p.Bytes.size() : 1;
        }
        if (!wide) {
            std::string s;
            s.reserve(total);
            for (auto& p : pieces) {
                if (p.Quoted) s += p.Bytes;
                else s += char(p.Code);
            }
            // A long string in one piece: Delphi would have broken it.
            if (s.size() > 64 && !continued) ++LazarusTraits;
            return TFormValue::String(std::move(s));
        }
        // A code above 255 makes the string wide; quoted text in it is
        // UTF-8 when it decodes as such, else single-byte characters.
        std::u16string w;
        for (auto& p : pieces) {
            if (!p.Quoted) w += char16_t(p.Code);
            else if (std::u16string decoded; Utf8ToUtf16(p.Bytes, decoded))
                w += decoded;
            else
                for (char c : p.Bytes) w += char16_t(uint8_t(c));
        }
        return TFormValue::WString(std::move(w));
    }

    TFormValue ReadSet() {
        Next();
        std::vector<std::string> elements;
        if (!IsSymbol(']')) {
            for (;;) {
                elements.push_back(ExpectIdent("set element"));
                if (IsSymbol(']')) break;
                ExpectSymbol(',');
            }
        }
        Next();
        return TFormValue::Set(std::move(elements));
    }

    TFormValue ReadList() {
        Enter();
        Next();
        std::vector<TFormValue> items;
        while (!IsSymbol(')')) {
            if (Tok.Kind == TTokenKind::EndOfFile) Expected("')'");
            items.push_back(ReadValue());
        }
        if (!items.empty()) {
            if (Tok.FirstOnLine) ++LazarusTraits;
            else ++DelphiTraits;
        }
        Next();
        --Depth;
        return TFormValue::List(std::move(items));
    }

    TFormValue ReadCollection() {
        Enter();
        bool blanksAfterOpening = TrailingBlanksFollow();
        Next();
        std::vector<TFormCollectionItem> items;
        while (!IsSymbol('>')) {
            if (!IsIdent("item")) Expected(items.empty() ? "'item' or '>'" : "'item' or '>'");
            Enter();
            TFormCollectionItem item;
            Next();
            if (IsSymbol('[')) item.Order = ReadOrderIndex();
            while (!IsIdent("end")) {
                if (Tok.Kind == TTokenKind::EndOfFile) Expected("'end'");
                item.Properties.push_back(ReadProperty());
            }
            Next();
            --Depth;
            items.push_back(std::move(item));
        }
        if (blanksAfterOpening && !items.empty()) ++LazarusTraits;
        Next();
        --Depth;
        return TFormValue::Collection(std::move(items));
    }
};

}  // namespace

TFormDocument ReadTextForm(std::string_view bytes, const std::string& fileNameForErrors) {
    if (bytes.size() > kMaxFormFileSize)
        throw EFormFileError(fileNameForErrors + ": file too large for a form file", fileNameForErrors);
    return TTextFormReader(bytes, fileNameForErrors).Read();
}

}  // namespace qv
