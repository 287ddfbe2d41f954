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
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/streaming/FormFile.h"
#include "platform/streaming/FormFloat.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

namespace {

// Byte classes, looked up once per byte.
enum TCharClass : uint8_t {
    // Every byte has exactly one class, so the lexer may compare a class with ==. The values are
    // separate bits only so that kIdentChar can test letters and digits in one step. A NUL byte
    // and everything above ' ' that is no letter, digit or '_' stay ccOther and end up as
    // one-character symbols.
    ccOther = 0,
    ccIdentStart = 1,  // letters and '_'
    ccDigit = 2,
    ccBlank = 4,       // #1..' ' except line breaks
    ccLineBreak = 8,
};
constexpr uint8_t kIdentChar = ccIdentStart | ccDigit;
// Real digit values reach 15 at most, so they have no bit in 0xF0 and this marker has all of them;
// LexBinary tests two digits at once that way.
constexpr uint8_t kNotHex = 0xFF;

struct TCharTables {
    uint8_t Class[256] = {};
    uint8_t Hex[256] = {};
    constexpr TCharTables() {
        for (int c = 0; c < 256; ++c) {
            Hex[c] = kNotHex;
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') Class[c] = ccIdentStart;
            else if (c >= '0' && c <= '9') Class[c] = ccDigit;
            else if (c == '\r' || c == '\n') Class[c] = ccLineBreak;
            else if (c >= 1 && c <= ' ') Class[c] = ccBlank;
        }
        for (int c = '0'; c <= '9'; ++c) Hex[c] = uint8_t(c - '0');
        // The lower-case letter lies 32 after the upper-case one, so both entries are filled
        // together: 'A' and 'a' give 10, 'F' and 'f' give 15.
        for (int c = 'A'; c <= 'F'; ++c) Hex[c] = Hex[c + 32] = uint8_t(c - 'A' + 10);
    }
};
constexpr TCharTables kChars;

bool IsIdentChar(char c) { return kChars.Class[uint8_t(c)] & kIdentChar; }
bool IsDigit(char c) { return kChars.Class[uint8_t(c)] & ccDigit; }
bool IsHexDigit(char c) { return kChars.Hex[uint8_t(c)] != kNotHex; }
int HexValue(char c) { return kChars.Hex[uint8_t(c)]; }

enum class TTokenKind { EndOfFile, Ident, Integer, Float, String, Binary, Symbol };

// The words the grammar looks for, recognised once per identifier token.
enum class TKeyword : uint8_t { None, Object, Inherited, Inline, End, Item };

// Compares an identifier with a lower-case word, without regard to case.
bool IsWord(std::string_view s, std::string_view lowerWord) {
    if (s.size() != lowerWord.size()) return false;
    // Setting bit 0x20 turns upper-case letters into lower-case ones and leaves digits alone. '_'
    // becomes 0x7F, which matches no letter, so identifiers cannot match a keyword by accident.
    for (size_t i = 0; i < s.size(); ++i)
        if (char(s[i] | 0x20) != lowerWord[i]) return false;
    return true;
}

TKeyword KeywordOf(std::string_view s) {
    // The length picks the only possible words, so an identifier is compared with two words at
    // most, and with none when its length fits no keyword.
    switch (s.size()) {
        case 3: return IsWord(s, "end") ? TKeyword::End : TKeyword::None;
        case 4: return IsWord(s, "item") ? TKeyword::Item : TKeyword::None;
        case 6:
            if (IsWord(s, "object")) return TKeyword::Object;
            return IsWord(s, "inline") ? TKeyword::Inline : TKeyword::None;
        case 9: return IsWord(s, "inherited") ? TKeyword::Inherited : TKeyword::None;
        default: return TKeyword::None;
    }
}

// A piece of a string literal: bytes between quotes (a range of the
// string's bytes), or one #nn code.
struct TStringPiece {
    // For a #nn code Begin and Length stay 0 and Code holds the value. A code up to 255 is also
    // stored as a byte in the string's bytes, while a larger one exists only in its piece.
    bool Quoted;
    uint32_t Begin = 0, Length = 0;  // quoted
    uint32_t Code = 0;               // #nn
};

// The current token.  Text points into the source; the bytes of strings
// and binary data are kept by the reader, so reading a token allocates
// nothing of its own.
struct TToken {
    // Next() sets Kind, Line, BlankBefore, FirstOnLine and Keyword for every token. The other
    // fields are written only by the kinds of token that use them and otherwise hold leftovers, so
    // check Kind before reading them.
    TTokenKind Kind = TTokenKind::EndOfFile;
    TKeyword Keyword = TKeyword::None;
    char Symbol = 0;
    char FloatSuffix = 0;       // 's', 'c', 'd', 'f' or 0
    bool BlankBefore = false;   // blanks or a line break before the token
    bool FirstOnLine = false;
    bool Wide = false;          // a string with a code above 255
    int Line = 1;
    std::string_view Text;      // identifier, number text (without suffix)
    int64_t IntValue = 0;
};

// Decodes UTF-8 into UTF-16 units; false when the bytes are no valid UTF-8.
bool Utf8ToUtf16(std::string_view s, std::u16string& out) {
    // Units are appended as they are decoded, so on false out may already hold the beginning of
    // the text and the caller has to discard it.
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else return false;
        // The last continuation byte sits at i + extra and must lie inside the text; a sequence
        // cut off at the end is refused here before it is read.
        if (extra > 0 && i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            uint8_t d = uint8_t(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest code point for each number of continuation bytes. A smaller value was written
        // longer than needed (C0 80 for 0) and is refused, as are surrogates and values above
        // 10FFFF.
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            // A code point beyond 16 bits becomes a surrogate pair: 1F600 less 10000 is F600,
            // whose upper part 3D gives D83D and whose lower ten bits 200 give DE00.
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

// Recursive-descent parser with one token of lookahead. Tok is always the next unconsumed token: a
// Read method starts with Tok on its first token and leaves it on the one after its last. Next()
// overwrites Tok, and StringBytes, StringPieces or BinaryBytes when it meets such a token, so a
// method has to take what it needs before calling it. Errors leave by exception and end the whole
// read, so Depth and the stacks are not restored on that path.
class TTextFormReader {
public:
    TTextFormReader(std::string_view src, const std::string& fileName)
        : Src(src), FileName(fileName), Cur(src.data()), End(src.data() + src.size()) {}

    TFormDocument Read() {
        TFormDocument doc;
        doc.Format = TFormFormat::Text;
        if (Src.substr(0, 3) == "\xEF\xBB\xBF") {
            Cur += 3;
            doc.TextStyle.Utf8Bom = true;
        }
        // Both steps depend on Cur already being past the byte order mark: the search for a line
        // break starts there, and Next() then loads the first token the parser looks at.
        DetectLineBreak(doc.TextStyle);
        Next();
        if (!IsObjectKeyword()) Expected("'object', 'inherited' or 'inline'");
        doc.Root = ReadObject();
        while (IsObjectKeyword()) doc.MoreRoots.push_back(ReadObject());
        // The lexer also yields symbols that no rule accepts, so anything after the last root is
        // reported here instead of being dropped.
        if (Tok.Kind != TTokenKind::EndOfFile) Expected("end of file");
        // The counts are complete only now, after the whole file is read. A tie goes to Lazarus if
        // there was evidence at all: 2 against 2 gives its style, while 0 against 0, a file
        // without any telling detail, gives Delphi's. The three settings below follow from this
        // one.
        doc.TextStyle.DoubledQuotes = LazarusTraits > 0 && LazarusTraits >= DelphiTraits;
        doc.TextStyle.BreakLongStrings = !doc.TextStyle.DoubledQuotes;
        doc.TextStyle.SpaceBeforeChildPos = !doc.TextStyle.DoubledQuotes;
        doc.TextStyle.LazarusCollectionBlanks = doc.TextStyle.DoubledQuotes;
        // Looks at the very last byte, so a file that ends in blanks after its last line break
        // counts as having none.
        doc.TextStyle.FinalLineBreak = !Src.empty() && (Src.back() == '\n' || Src.back() == '\r');
        return doc;
    }

private:
    std::string_view Src;
    const std::string& FileName;
    const char* Cur;  // the next byte to read
    // One past the last byte. The source need not end in a NUL, so each read through Cur is
    // preceded by a comparison with End or goes through Peek().
    const char* End;
    int Line = 1;
    bool AtLineStart = true;
    TToken Tok;
    // The bytes of the current string token (quoted runs and codes up to
    // 255) and its pieces; the bytes of the current binary token.
    std::string StringBytes;
    // Needed beside the bytes because a wide string treats its parts differently: quoted runs are
    // decoded, codes are taken as they are.
    std::vector<TStringPiece> StringPieces;
    std::string BinaryBytes;
    // The properties and child components read so far of the components
    // and collection items being read, innermost last; each takes its own
    // when it ends, in one allocation of the size it needs.
    TFormProperties PropertyStack;
    std::vector<TFormNode> ChildStack;
    // Levels currently open, counted together for components, lists, collections and collection
    // items; an item inside a collection therefore stands two levels deeper than the component
    // with the property.
    int Depth = 0;
    // Habits seen in the file: Lazarus writes quotes doubled, long strings
    // unbroken, "TPanel[1]", blanks after "<" and closes lists on a line of
    // their own; Delphi writes #39, "+" continuations, "TPanel [1]".
    int LazarusTraits = 0;
    int DelphiTraits = 0;

    void DetectLineBreak(TFormTextStyle& style) {
        // The first line break decides for the whole file. Without one the style keeps its
        // default.
        size_t nl = Src.find_first_of("\r\n", size_t(Cur - Src.data()));
        if (nl == std::string_view::npos) return;
        if (Src[nl] == '\n') style.LineBreak = "\n";
        else style.LineBreak = (nl + 1 < Src.size() && Src[nl + 1] == '\n') ? "\r\n" : "\r";
    }

    [[noreturn]] void Fail(int line, const std::string& what) {
        // The line goes into the message and is also passed separately, so a catcher can use it
        // without parsing the text.
        throw EFormFileError(FileName + "(" + IntToStr(line) + "): " + what, FileName, line);
    }

    std::string Describe(const TToken& t) {
        switch (t.Kind) {
            case TTokenKind::EndOfFile: return "end of file";
            case TTokenKind::Ident: return "'" + std::string(t.Text) + "'";
            case TTokenKind::Integer:
            case TTokenKind::Float: return "number " + std::string(t.Text);
            case TTokenKind::String: return "string";
            case TTokenKind::Binary: return "binary data";
            case TTokenKind::Symbol: break;
        }
        // Bytes outside printable ASCII are named by number, so that a control character or half
        // of a UTF-8 sequence does not land in the message.
        if (uint8_t(t.Symbol) < 0x20 || uint8_t(t.Symbol) >= 0x7F)
            return "character #" + IntToStr(uint8_t(t.Symbol));
        return std::string("'") + t.Symbol + "'";
    }

    [[noreturn]] void Expected(const std::string& what) { Fail(Tok.Line, "expected " + what + ", found " + Describe(Tok)); }

    // ---- lexer ----------------------------------------------------------
    char Peek(size_t ahead = 0) const { return size_t(End - Cur) > ahead ? Cur[ahead] : '\0'; }

    // Skips blanks and line breaks (CR LF, LF or CR), counting lines; true
    // when there were any.
    bool SkipBlanks() {
        const char* start = Cur;
        while (Cur != End) {
            uint8_t cls = kChars.Class[uint8_t(*Cur)];
            if (cls == ccBlank) {
                ++Cur;
            } else if (cls == ccLineBreak) {
                // CR LF is taken in one step and counts as one line; without the second test such
                // files would report twice the line number.
                if (*Cur++ == '\r' && Cur != End && *Cur == '\n') ++Cur;
                ++Line;
                AtLineStart = true;
            } else {
                break;
            }
        }
        return Cur != start;
    }

    // Blanks up to the end of the line right after the current position?
    bool TrailingBlanksFollow() const {
        // Only looks ahead and leaves Cur alone. It needs at least one blank followed by the end
        // of the line or file, so "<" directly before a line break gives false.
        const char* p = Cur;
        while (p != End && (*p == ' ' || *p == '\t')) ++p;
        return p != Cur && (p == End || *p == '\r' || *p == '\n');
    }

    void Next() {
        // The order matters: SkipBlanks() may advance Line and set AtLineStart, and both are
        // copied into the token right after it. Line can run on inside a binary token, while
        // Tok.Line keeps the line the token began on.
        Tok.BlankBefore = SkipBlanks();
        Tok.Line = Line;
        Tok.FirstOnLine = AtLineStart;
        // Cleared for every token, which lets IsKeyword() and IsObjectKeyword() look at the
        // keyword alone without checking that the token is an identifier.
        Tok.Keyword = TKeyword::None;
        AtLineStart = false;
        if (Cur == End) {
            Tok.Kind = TTokenKind::EndOfFile;
            return;
        }
        char c = *Cur;
        uint8_t cls = kChars.Class[uint8_t(c)];
        if (cls == ccIdentStart) {
            const char* start = Cur++;
            while (Cur != End && (kChars.Class[uint8_t(*Cur)] & kIdentChar)) ++Cur;
            if (Cur - start > 255) Fail(Line, "identifier longer than 255 characters");
            Tok.Kind = TTokenKind::Ident;
            Tok.Text = std::string_view(start, size_t(Cur - start));
            Tok.Keyword = KeywordOf(Tok.Text);
        } else if (cls == ccDigit || (c == '-' && IsDigit(Peek(1)))) {
            // A '-' gets here only with a digit directly after it; otherwise it becomes a symbol.
            LexNumber();
        } else if (c == '$') {
            LexHexNumber();
        } else if (c == '\'' || c == '#') {
            LexString();
        } else if (c == '{') {
            LexBinary();
        } else {
            // Takes any other byte, NUL and bytes from 128 up included. The lexer does not judge
            // it; the parser refuses it where it fits no rule and names it through Describe().
            Tok.Kind = TTokenKind::Symbol;
            Tok.Symbol = c;
            ++Cur;
        }
    }

    void SkipDigits() {
        while (Cur != End && IsDigit(*Cur)) ++Cur;
    }

    void LexNumber() {
        const char* start = Cur;
        bool isFloat = false;
        if (*Cur == '-') ++Cur;
        SkipDigits();
        // The point belongs to the number only with a digit behind it. "1." therefore stops before
        // the point and is refused further down.
        if (Peek() == '.' && IsDigit(Peek(1))) {
            isFloat = true;
            ++Cur;
            SkipDigits();
        }
        if ((Peek() == 'e' || Peek() == 'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
            isFloat = true;
            // Steps over the 'e' and the character after it, which is either the sign or the first
            // digit: in "1E-5" SkipDigits() goes on at the 5.
            Cur += 2;
            SkipDigits();
        }
        Tok.Text = std::string_view(start, size_t(Cur - start));
        Tok.FloatSuffix = 0;
        // Upper-case suffixes are folded to lower case. A letter counts as suffix only when no
        // identifier character follows, and it makes the number a float even without a point:
        // "12c" is a float with suffix 'c' and the text "12".
        char s = char(Peek() | 0x20);
        if ((s == 's' || s == 'c' || s == 'd' || s == 'f') && !IsIdentChar(Peek(1))) {
            Tok.FloatSuffix = s;
            isFloat = true;
            ++Cur;
        }
        // Without this check "12abc" would fall apart into a number and an identifier, and "1.2.3"
        // into pieces that give a misleading error later.
        if (IsIdentChar(Peek()) || Peek() == '.')
            Fail(Line, "invalid number '" + std::string(Tok.Text) + Peek() + "'");
        Tok.Kind = isFloat ? TTokenKind::Float : TTokenKind::Integer;
        if (!isFloat) {
            const char* last = Tok.Text.data() + Tok.Text.size();
            // Only a number without point, exponent or suffix is converted here, sign included, so
            // the full range of int64_t is accepted. Floats keep their text and are converted in
            // ReadFloat(), where the suffix picks the type.
            auto [p, ec] = std::from_chars(Tok.Text.data(), last, Tok.IntValue);
            if (ec != std::errc() || p != last) Fail(Line, "integer out of range: " + std::string(Tok.Text));
        }
    }

    void LexHexNumber() {
        const char* start = Cur++;
        uint64_t v = 0;
        int digits = 0;
        while (IsHexDigit(Peek())) {
            v = (v << 4) | uint64_t(HexValue(*Cur++));
            ++digits;
        }
        Tok.Text = std::string_view(start, size_t(Cur - start));
        if (digits == 0 || IsIdentChar(Peek()))
            Fail(Line, "invalid hexadecimal number '" + std::string(Tok.Text) + "'");
        // Sixteen digits fill the 64 bits. More would have pushed the first ones out of v, so they
        // are refused even when they are leading zeros.
        if (digits > 16) Fail(Line, "integer out of range: " + std::string(Tok.Text));
        Tok.Kind = TTokenKind::Integer;
        // The bits are taken over as they are: $FF is 255, and sixteen F digits give -1.
        Tok.IntValue = int64_t(v);
    }

    // Quoted runs and #nn codes that follow each other without blanks.
    void LexString() {
        Tok.Kind = TTokenKind::String;
        Tok.Wide = false;
        StringBytes.clear();
        StringPieces.clear();
        while (Cur != End && (*Cur == '\'' || *Cur == '#')) {
            if (*Cur == '\'') {
                ++Cur;
                const uint32_t begin = uint32_t(StringBytes.size());
                for (;;) {
                    const char* run = Cur;
                    while (Cur != End && *Cur != '\'' && *Cur != '\r' && *Cur != '\n') ++Cur;
                    StringBytes.append(run, size_t(Cur - run));
                    // The run stops at a quote, a line break or the end, and only the quote is
                    // valid: a literal cannot continue on the next line except through '+'.
                    if (Cur == End || *Cur != '\'') Fail(Line, "unterminated string");
                    ++Cur;
                    // A quote directly after the closing one means a quote inside the text. The
                    // literal '''' thus opens, finds one doubled quote and closes, giving a single
                    // quote character; '' closes at once and gives an empty piece.
                    if (Cur == End || *Cur != '\'') break;
                    ++Cur;  // '' is one quote
                    StringBytes += '\'';
                    ++LazarusTraits;
                }
                StringPieces.push_back({true, begin, uint32_t(StringBytes.size()) - begin});
            } else {
                ++Cur;
                uint32_t code = 0;
                int digits = 0;
                if (Peek() == '$') {
                    // Digits are read only while the code still fits 16 bits, so a long row of
                    // digits cannot overflow the variable; the loop stops with a value just above
                    // FFFF, which is refused below.
                    ++Cur;
                    while (IsHexDigit(Peek()) && code <= 0xFFFF) code = code * 16 + uint32_t(HexValue(*Cur++)), ++digits;
                } else {
                    while (IsDigit(Peek()) && code <= 0xFFFF) code = code * 10 + uint32_t(*Cur++ - '0'), ++digits;
                }
                if (digits == 0) Fail(Line, "expected character code after '#'");
                if (code > 0xFFFF) Fail(Line, "character code out of range");
                if (code == '\'') ++DelphiTraits;
                // The code is not stored as a byte here, since it does not fit one; from now on
                // only the pieces describe the whole string.
                if (code > 0xFF) Tok.Wide = true;
                else StringBytes += char(code);
                StringPieces.push_back({false, 0, 0, code});
            }
        }
    }

    // Decodes hexadecimal digits sixteen at a time while there are sixteen;
    // returns the new end of out.
    char* DecodeHexRun(char* out) {
#if defined(__SSE2__)
        const __m128i zero = _mm_set1_epi8('0'), a = _mm_set1_epi8('a'), caseBit = _mm_set1_epi8(0x20);
        const __m128i nine = _mm_set1_epi8(9), five = _mm_set1_epi8(5), ten = _mm_set1_epi8(10);
        const __m128i lowBytes = _mm_set1_epi16(0x00FF);
        // Blocks must lie wholly inside the source. Whatever remains, or a block with any other
        // character in it, is left to the byte-wise loop in LexBinary().
        while (End - Cur >= 16) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Cur));
            // Digits and letters as their offsets from '0' and 'a'; in range
            // when the unsigned minimum with the largest offset leaves them.
            const __m128i digit = _mm_sub_epi8(chars, zero);
            // Setting the case bit first lets one range check cover both cases. Characters below
            // the range wrap round to large unsigned values and fail the comparison with the
            // minimum.
            const __m128i letter = _mm_sub_epi8(_mm_or_si128(chars, caseBit), a);
            const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, nine), digit);
            const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, five), letter);
            // All sixteen characters must be digits, otherwise nothing of the block is consumed.
            // The closing brace fails too, so a block never reaches beyond it.
            if (_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) != 0xFFFF) break;
            const __m128i nibbles = _mm_or_si128(_mm_and_si128(isDigit, digit),
                                                 _mm_andnot_si128(isDigit, _mm_add_epi8(letter, ten)));
            // Each 16-bit lane holds a pair, the first digit in its low byte.
            const __m128i bytes = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(nibbles, lowBytes), 4),
                                               _mm_srli_epi16(nibbles, 8));
            // For "3F" the lane holds 3 and 15 and becomes 3 * 16 + 15 = 3F. No lane exceeds 255,
            // so packing keeps the values, and the eight result bytes are the lower half of the
            // register.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(bytes, bytes));
            out += 8;
            Cur += 16;
        }
#endif
        return out;
    }

    // "{" hexadecimal digits, blanks and line breaks "}".
    void LexBinary() {
        Tok.Kind = TTokenKind::Binary;
        ++Cur;
        // At most one byte for every two characters up to the closing brace.
        const void* close = std::memchr(Cur, '}', size_t(End - Cur));
        // This is the upper limit the unchecked writes through out rely on, since every byte
        // written uses up two digits before the brace. Blanks make it too large, and the size is
        // cut to the real one at the closing brace.
        BinaryBytes.resize(size_t((close ? static_cast<const char*>(close) : End) - Cur) / 2);
        char* out = BinaryBytes.data();
        // The first digit of a pair whose second one has not come yet, or -1. It survives blanks
        // and line breaks, so "0 A" still gives the byte 0A.
        int high = -1;
        for (;;) {
            // Whole bytes, the bulk of the data.
            if (high < 0) {
                const char* run = Cur;
                out = DecodeHexRun(out);
                while (End - Cur >= 2) {
                    uint8_t h = kChars.Hex[uint8_t(Cur[0])], l = kChars.Hex[uint8_t(Cur[1])];
                    // The marker for a non-digit has bits in F0 and digit values have none, so one
                    // test rejects the pair if either half is no digit.
                    if ((h | l) & 0xF0) break;
                    *out++ = char((h << 4) | l);
                    Cur += 2;
                }
                // Data was read on this line, so a brace that follows on the same line must not
                // look as if it stood on a line of its own.
                if (Cur != run) AtLineStart = false;
            }
            SkipBlanks();
            if (Cur == End) Fail(Line, "expected '}', found end of file");
            char c = *Cur;
            if (c == '}') {
                if (high >= 0) Fail(Line, "odd number of hexadecimal digits in binary data");
                // SkipBlanks() sets AtLineStart at a line break and any digit clears it, so here
                // it tells that only blanks precede the brace on its line. Empty data says nothing
                // about habits.
                if (out != BinaryBytes.data() && AtLineStart) ++LazarusTraits;
                AtLineStart = false;
                ++Cur;
                BinaryBytes.resize(size_t(out - BinaryBytes.data()));
                return;
            }
            AtLineStart = false;
            if (!IsHexDigit(c)) {
                std::string found = uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F ? "character #" + IntToStr(uint8_t(c))
                                                                            : std::string("'") + c + "'";
                Fail(Line, "expected hexadecimal digit, found " + found);
            }
            ++Cur;
            if (high < 0) {
                high = HexValue(c);
            } else {
                *out++ = char((high << 4) | HexValue(c));
                high = -1;
            }
        }
    }

    // ---- parser ---------------------------------------------------------
    bool IsKeyword(TKeyword k) const { return Tok.Keyword == k; }
    bool IsSymbol(char c) const { return Tok.Kind == TTokenKind::Symbol && Tok.Symbol == c; }
    // These three words end the list of properties and begin a component; "item" is not among them
    // and has meaning only inside a collection.
    bool IsObjectKeyword() const {
        return Tok.Keyword == TKeyword::Object || Tok.Keyword == TKeyword::Inherited || Tok.Keyword == TKeyword::Inline;
    }

    void ExpectSymbol(char c) {
        if (!IsSymbol(c)) Expected(std::string("'") + c + "'");
        Next();
    }

    std::string ExpectIdent(const char* what) {
        // Only the kind is checked, so keywords pass as names here; callers for which a keyword
        // would end something test that first.
        if (Tok.Kind != TTokenKind::Ident) Expected(what);
        std::string s(Tok.Text);
        Next();
        return s;
    }

    // Ident {'.' Ident}
    std::string ReadDottedIdent(const char* what) {
        std::string s = ExpectIdent(what);
        ReadDottedRest(s);
        return s;
    }

    // {'.' Ident}, appended to s; names longer than a binary form file can
    // hold are refused.
    void ReadDottedRest(std::string& s) {
        // Blanks round the points are not looked at, so "Font . Name" reads as "Font.Name". The
        // length is checked after every part, because the lexer limits only the single parts.
        while (IsSymbol('.')) {
            Next();
            if (Tok.Kind != TTokenKind::Ident) Expected("identifier after '.'");
            s += '.';
            s += Tok.Text;
            Next();
            if (s.size() > 255) Fail(Tok.Line, "name longer than 255 characters");
        }
    }

    void Enter() {
        // Reading is recursive, so this limit also bounds the use of the call stack. The matching
        // --Depth stands at the end of each method that enters.
        if (++Depth > kMaxFormNesting)
            Fail(Tok.Line, "nesting deeper than " + IntToStr(kMaxFormNesting) + " levels");
    }

    int64_t ReadOrderIndex() {  // '[' Integer ']'
        // Called with the '[' as current token. Negative numbers are accepted, as the lexer makes
        // them one integer token.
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
        if (IsKeyword(TKeyword::Inherited)) node.Flags |= ffInherited;
        else if (IsKeyword(TKeyword::Inline)) node.Flags |= ffInline;
        Next();
        // The first name cannot be told apart yet: in "object Button1: TButton" it is the
        // component's name, in "object TButton" the class of a component without one. The colon
        // decides, and without it the rest of a dotted class name is appended.
        std::string first = ExpectIdent("component name or class name");
        if (IsSymbol(':')) {
            Next();
            node.Name = std::move(first);
            node.ClassName = ReadDottedIdent("class name");
        } else {
            ReadDottedRest(first);
            node.ClassName = std::move(first);
        }
        if (IsSymbol('[')) {
            if (Tok.BlankBefore) ++DelphiTraits;
            else ++LazarusTraits;
            node.Flags |= ffChildPos;
            node.ChildPos = ReadOrderIndex();
        }
        // Remembers where this component's properties begin on the shared stack. Whatever is read
        // below pushes and removes its own entries before returning, so everything from here on
        // belongs to this component.
        const size_t properties = PropertyStack.size();
        while (!IsKeyword(TKeyword::End) && !IsObjectKeyword()) {
            if (Tok.Kind == TTokenKind::EndOfFile) Expected("'end'");
            ReadProperty();
        }
        // Taken before the children are read, so that their properties start on a stack without
        // this component's.
        node.Properties = TakeFrom(PropertyStack, properties);
        const size_t children = ChildStack.size();
        // After the first child only further children or 'end' may follow; a property there is an
        // error.
        while (!IsKeyword(TKeyword::End)) {
            if (!IsObjectKeyword()) Expected(ChildStack.size() == children ? "'end'" : "'end' or a child component");
            ChildStack.push_back(ReadObject());
        }
        node.Children = TakeFrom(ChildStack, children);
        Next();
        --Depth;
        return node;
    }

    // The elements of stack from index from on, taken off it.
    template <class T>
    static std::vector<T> TakeFrom(std::vector<T>& stack, size_t from) {
        std::vector<T> taken;
        taken.reserve(stack.size() - from);
        // The elements are moved, which leaves empty shells on the stack for the erase to drop;
        // the stack keeps its capacity for the next component.
        std::move(stack.begin() + std::ptrdiff_t(from), stack.end(), std::back_inserter(taken));
        stack.erase(stack.begin() + std::ptrdiff_t(from), stack.end());
        return taken;
    }

    // Onto PropertyStack; its value may stack and take properties of its
    // own (collection items) first.
    void ReadProperty() {
        // The loop over a collection item stops only at 'end', so this refuses a component inside
        // an item with a fitting message instead of taking the keyword for a property name.
        if (IsObjectKeyword()) Expected("property name or 'end'");
        std::string name = ReadDottedIdent("property name");
        ExpectSymbol('=');
        TFormValue value = ReadValue();
        // Pushed only after the value is complete. Earlier, the properties of collection items
        // within the value would land above it on the stack while it was still unfinished.
        PropertyStack.emplace_back(std::move(name), std::move(value));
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
                // The bytes must be taken before Next(), which may already read another binary
                // token into the same buffer. The buffer is then set to a fresh string, as a
                // moved-from one has no specified content.
                std::string bytes = std::move(BinaryBytes);
                BinaryBytes = std::string();
                Next();
                return TFormValue::Binary(std::move(bytes));
            }
            case TTokenKind::Ident: {
                // A keyword here means the value is missing, as in "Caption = end"; taking it as
                // an identifier would swallow the end of the component.
                if (IsKeyword(TKeyword::End) || IsObjectKeyword()) break;
                std::string id = ReadDottedIdent("value");
                // Compared after the dotted name is complete, so "True.X" stays an identifier.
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
        // A view into the source, so it stays valid after Next(). The suffix, in contrast, lives
        // in Tok and must be used before.
        const std::string_view text = Tok.Text;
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
                    // The range is checked before the cast, which is undefined for values that do
                    // not fit. The upper limit is excluded because 2^63 itself is one too many.
                    // Out of range, v stays empty and the common error below reports it; in range,
                    // "12345c" gives the scaled value 12345, which is 1.2345.
                    if (scaled >= -9223372036854775808.0L && scaled < 9223372036854775808.0L)
                        v = TFormValue::CurrencyScaled(int64_t(scaled));
                }
                break;
            default:
                if (auto x = ParseFormExtended(text)) v = TFormValue::Extended(*x);
                break;
        }
        if (!v) Fail(Tok.Line, "number out of range: " + std::string(text));
        Next();
        return std::move(*v);
    }

    // A string token and the ones joined to it by '+'.
    TFormValue ReadString() {
        std::string bytes = std::move(StringBytes);
        StringBytes = std::string();
        bool wide = Tok.Wide;
        // The pieces matter only for a wide string; they are collected once
        // the string is wide or continued, while the token's are at hand.
        std::vector<TStringPiece> pieces;
        // Copied before Next(), since the following token may be another string, as in a list, and
        // would overwrite the pieces.
        if (wide) pieces = StringPieces;
        bool continued = false;
        Next();
        while (IsSymbol('+')) {
            // The '+' just read is a symbol and leaves the pieces untouched; the Next() below
            // would replace them. They are kept even if all is narrow so far, because a later part
            // may still make the whole string wide.
            if (!continued && !wide) pieces = StringPieces;  // still those of the first token
            continued = true;
            Next();
            if (Tok.Kind != TTokenKind::String) Expected("string after '+'");
            ++DelphiTraits;
            const uint32_t offset = uint32_t(bytes.size());
            bytes += StringBytes;
            for (TStringPiece p : StringPieces) {
                // Positions count from the start of each token's own bytes and are shifted to the
                // joined text: in 'ab' + 'cd' the second piece moves from 0 to 2.
                p.Begin += offset;
                pieces.push_back(p);
            }
            wide = wide || Tok.Wide;
            Next();
        }
        if (!wide) {
            // A long string in one piece: Delphi would have broken it.
            if (bytes.size() > 64 && !continued) ++LazarusTraits;
            return TFormValue::String(std::move(bytes));
        }
        // A code above 255 makes the string wide; quoted text in it is
        // UTF-8 when it decodes as such, else single-byte characters.
        std::u16string w;
        for (const TStringPiece& p : pieces) {
            if (!p.Quoted) {
                w += char16_t(p.Code);
                continue;
            }
            std::string_view quoted(bytes.data() + p.Begin, p.Length);
            // Each quoted run is judged by itself. The bytes C3 A9 decode to the one unit E9; a
            // lone byte E9 is no valid UTF-8 and becomes the unit E9 through the loop below.
            if (std::u16string decoded; Utf8ToUtf16(quoted, decoded))
                w += decoded;
            else
                for (char c : quoted) w += char16_t(uint8_t(c));
        }
        return TFormValue::WString(std::move(w));
    }

    TFormValue ReadSet() {
        Next();
        std::vector<std::string> elements;
        // An empty set is accepted, but after a comma another element is required, so "[a,]" is an
        // error. Elements are plain identifiers without points.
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
            // Values follow each other without a separator: ('a' 'b') has two entries, while ('a'
            // + 'b') has one, because ReadString() takes in the continuation.
            items.push_back(ReadValue());
        }
        if (!items.empty()) {
            // Tok is still the closing parenthesis, so this asks whether it stands first on its
            // line. An empty list shows no habit and is not counted.
            if (Tok.FirstOnLine) ++LazarusTraits;
            else ++DelphiTraits;
        }
        Next();
        --Depth;
        return TFormValue::List(std::move(items));
    }

    TFormValue ReadCollection() {
        Enter();
        // Must come before Next(): Cur stands directly behind the '<' now, and Next() would skip
        // the very blanks this looks for.
        bool blanksAfterOpening = TrailingBlanksFollow();
        Next();
        std::vector<TFormCollectionItem> items;
        while (!IsSymbol('>')) {
            if (!IsKeyword(TKeyword::Item)) Expected("'item' or '>'");
            Enter();
            TFormCollectionItem item;
            Next();
            if (IsSymbol('[')) item.Order = ReadOrderIndex();
            // Same use of the shared stack as in ReadObject(): the item takes the entries from
            // this mark on, and those below it belong to the components and items around it.
            const size_t properties = PropertyStack.size();
            while (!IsKeyword(TKeyword::End)) {
                if (Tok.Kind == TTokenKind::EndOfFile) Expected("'end'");
                ReadProperty();
            }
            item.Properties = TakeFrom(PropertyStack, properties);
            Next();
            --Depth;
            items.push_back(std::move(item));
        }
        // Counted only with items, so the blanks after an empty collection's "<" do not influence
        // the style.
        if (blanksAfterOpening && !items.empty()) ++LazarusTraits;
        Next();
        --Depth;
        return TFormValue::Collection(std::move(items));
    }
};

}  // namespace

TFormDocument ReadTextForm(std::string_view bytes, const std::string& fileNameForErrors) {
    // Checked before any parsing, so an oversized input costs nothing; this error carries no line.
    if (bytes.size() > kMaxFormFileSize)
        throw EFormFileError(fileNameForErrors + ": file too large for a form file", fileNameForErrors);
    // The reader keeps a view of the bytes and a reference to the name, and lives only for this
    // expression. The document holds its own copies of names and values, so the bytes may go away
    // afterwards.
    return TTextFormReader(bytes, fileNameForErrors).Read();
}

}  // namespace qv
