// The Pascal tokenizer: a single left-to-right pass over a NUL-terminated
// byte text owned by the caller, describing one token at a time in one
// reusable TQVPasToken (kind and offsets into the caller's text).  It knows
// comments, directives, strings, numbers, words and symbols; no grammar.
// Reading allocates nothing; a token's Text() is made on request.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/rtl/System.h"

namespace qv {

// The 105 words that get a kind of their own, in alphabetical order.  The
// kind is "tk" and the word; the word compared is the name in upper case.
#define QV_PAS_KEYWORD_KINDS(X)                                                                    \
    X(Absolute) X(Abstract) X(And) X(Array) X(As) X(Asm) X(Assembler) X(Automated) X(Begin)        \
    X(Case) X(Cdecl) X(Class) X(Const) X(Constructor) X(Default) X(Destructor) X(Dispid)           \
    X(Dispinterface) X(Div) X(Do) X(Downto) X(Dynamic) X(Else) X(End) X(Except) X(Export)          \
    X(Exports) X(External) X(Far) X(File) X(Finalization) X(Finally) X(For) X(Forward)             \
    X(Function) X(Goto) X(If) X(Implementation) X(Implements) X(In) X(Index) X(Inherited)          \
    X(Initialization) X(Inline) X(Int64) X(Interface) X(Is) X(Label) X(Library) X(Longword)        \
    X(Message) X(Mod) X(Name) X(Near) X(Nil) X(Nodefault) X(Not) X(Object) X(Of) X(Or) X(Out)      \
    X(Overload) X(Override) X(Packed) X(Pascal) X(Private) X(Procedure) X(Program) X(Property)     \
    X(Protected) X(Public) X(Published) X(Raise) X(Read) X(Readonly) X(Record) X(Register)         \
    X(Reintroduce) X(Repeat) X(Resident) X(Resourcestring) X(Safecall) X(Set) X(Shl) X(Shr)        \
    X(Stdcall) X(Stored) X(String) X(Stringresource) X(Then) X(Threadvar) X(To) X(Todo) X(Try)     \
    X(Type) X(Unit) X(Until) X(Uses) X(Var) X(Virtual) X(While) X(With) X(Write) X(Writeonly)      \
    X(Xor)

// Every token kind, in declaration order.
#define QV_PAS_TOKEN_KINDS(X)                                                                      \
    X(None) X(EndOfText) X(LineEnd) X(CommentLineEnd) X(Blank) X(ParenComment) X(BraceComment)     \
    X(LineComment) X(Directive) X(Identifier) QV_PAS_KEYWORD_KINDS(X) X(IntegerLiteral)            \
    X(RealLiteral) X(HexLiteral) X(CharCode) X(StringLiteral) X(UnterminatedString) X(ColonEqual)  \
    X(Colon) X(Semicolon) X(Comma) X(Dot) X(Plus) X(Minus) X(Star) X(Equal) X(Less) X(LessEqual)   \
    X(NotEqual) X(Greater) X(GreaterEqual) X(OpenParen) X(CloseParen) X(OpenBracket)               \
    X(CloseBracket) X(OtherSymbol) X(Unknown)

enum TPasTokenKind : uint8_t {
#define QV_PAS_KIND_ENUM(Name) tk##Name,
    QV_PAS_TOKEN_KINDS(QV_PAS_KIND_ENUM)
#undef QV_PAS_KIND_ENUM
    tkKindCount
};

constexpr TPasTokenKind tkFirstKeyword = tkAbsolute;
constexpr TPasTokenKind tkLastKeyword = tkXor;
static_assert(tkLastKeyword - tkFirstKeyword + 1 == 105, "the keyword table holds 105 words");

// The kind's identifier ("tkBegin"); "tk?" for a value outside the enumeration.
const char* PasTokenKindName(TPasTokenKind kind);
// The kind named by its identifier; false when no kind has that name.
bool PasTokenKindFromName(std::string_view name, TPasTokenKind& kind);

constexpr bool IsKeywordKind(TPasTokenKind kind) { return kind >= tkFirstKeyword && kind <= tkLastKeyword; }
constexpr bool IsCommentPiece(TPasTokenKind kind) {
    return kind == tkParenComment || kind == tkBraceComment || kind == tkLineComment;
}

// The kind of a word: its keyword kind, or tkIdentifier.  Case-insensitive
// (ASCII letters), exact; allocates nothing.
TPasTokenKind PasKeywordKind(const char* word, size_t length);

namespace pasdetail {
// The upper-case code of a word character (letters, digits, "_"); 0 for
// every other byte.
extern const std::array<uint8_t, 256> kWordUpper;

// A keyword as the tokenizer compares it: its bytes with bit 5 set (which
// folds letters to lower case, keeps digits and can never turn "_" into a
// keyword character), read as two overlapping 8-, 4- or 2-byte runs from
// its head and its tail, whichever fit its length.
struct KeywordKey {
    uint64_t Head = 0;
    uint64_t Tail = 0;
    uint8_t Length = 0;
    TPasTokenKind Kind = tkIdentifier;
};
constexpr unsigned kKeywordSlotBits = 9;
// kKeywordSlot[hash]: 1 + the index into kKeywords of the one keyword with
// that hash; 0 for none.  No two keywords share a hash.
extern const std::array<uint8_t, size_t(1) << kKeywordSlotBits> kKeywordSlot;
extern const std::array<KeywordKey, 105> kKeywords;

constexpr unsigned KeywordHash(uint64_t head, uint64_t tail, size_t length) {
    return unsigned(((head + (tail << 1) + length) * 0xc4180e74ec14469bu) >> (64 - kKeywordSlotBits));
}

inline void FoldedRuns(const unsigned char* word, size_t length, uint64_t& head, uint64_t& tail) {
    if (length >= 8) {
        std::memcpy(&head, word, 8);
        std::memcpy(&tail, word + length - 8, 8);
        head |= 0x2020202020202020u;
        tail |= 0x2020202020202020u;
    } else if (length >= 4) {
        uint32_t h, t;
        std::memcpy(&h, word, 4);
        std::memcpy(&t, word + length - 4, 4);
        head = h | 0x20202020u;
        tail = t | 0x20202020u;
    } else {
        uint16_t h, t;
        std::memcpy(&h, word, 2);
        std::memcpy(&t, word + length - 2, 2);
        head = uint16_t(h | 0x2020u);
        tail = uint16_t(t | 0x2020u);
    }
}

// The kind of the word of `length` (2 to 14) word characters at `word`.
inline TPasTokenKind KeywordKind(const unsigned char* word, size_t length) {
    uint64_t head, tail;
    FoldedRuns(word, length, head, tail);
    const unsigned slot = kKeywordSlot[KeywordHash(head, tail, length)];
    const KeywordKey& key = kKeywords[slot - (slot != 0)];
    return slot != 0 && key.Length == length && head == key.Head && tail == key.Tail ? key.Kind : tkIdentifier;
}

// The kind of the token a byte always makes on its own (";", ")", "+",
// ...); tkNone for the bytes that start longer or other tokens.
extern const std::array<TPasTokenKind, 256> kOneByteKind;

// Blanks: the control characters and the space, except LF and CR (and NUL).
constexpr uint64_t kBlankBits = 0x1FFFFDBFEu;
constexpr bool IsBlankByte(unsigned c) { return c <= 32 && ((kBlankBits >> c) & 1); }

// The run scans below read the text 16 bytes at a time from 16-byte
// boundaries, so a block may reach past the terminating NUL, never past the
// page it lies in; the address checker is told not to mind.
#if defined(__GNUC__) || defined(__clang__)
#define QV_PAS_BLOCK_READ __attribute__((no_sanitize("address")))
#else
#define QV_PAS_BLOCK_READ
#endif

#ifdef __SSE2__
// Bits of the bytes in the block at `block` (16-byte aligned) that are no
// word characters.
QV_PAS_BLOCK_READ inline unsigned NonWordBits(const unsigned char* block) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i letter = _mm_cmplt_epi8(_mm_add_epi8(lower, _mm_set1_epi8(char(128 - 'a'))), _mm_set1_epi8(char(-128 + 26)));
    const __m128i digit = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(char(128 - '0'))), _mm_set1_epi8(char(-128 + 10)));
    const __m128i underscore = _mm_cmpeq_epi8(v, _mm_set1_epi8('_'));
    return ~unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), underscore))) & 0xFFFFu;
}

// Bits of the bytes in the block at `block` that are no blanks.
QV_PAS_BLOCK_READ inline unsigned NonBlankBits(const unsigned char* block) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i control = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(char(128 - 1))), _mm_set1_epi8(char(-128 + 32)));
    const __m128i lineEnd = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    return ~unsigned(_mm_movemask_epi8(_mm_andnot_si128(lineEnd, control))) & 0xFFFFu;
}

// The first byte from p on that `Bits` marks.
template <unsigned (*Bits)(const unsigned char*)>
QV_PAS_BLOCK_READ inline const unsigned char* ScanToBit(const unsigned char* p) {
    const size_t offset = size_t(reinterpret_cast<uintptr_t>(p) & 15u);
    const unsigned char* block = p - offset;
    unsigned found = Bits(block) >> offset;
    if (found) return p + __builtin_ctz(found);
    for (;;) {
        block += 16;
        found = Bits(block);
        if (found) return block + __builtin_ctz(found);
    }
}

// The first byte from p on that is no word character / no blank.
inline const unsigned char* SkipWordBytes(const unsigned char* p) { return ScanToBit<NonWordBits>(p); }
inline const unsigned char* SkipBlankBytes(const unsigned char* p) { return ScanToBit<NonBlankBits>(p); }
#else
inline const unsigned char* SkipWordBytes(const unsigned char* p) {
    while (kWordUpper[*p]) ++p;
    return p;
}
inline const unsigned char* SkipBlankBytes(const unsigned char* p) {
    while (IsBlankByte(*p)) ++p;
    return p;
}
#endif
}  // namespace pasdetail

enum TCommentState : uint8_t {
    cmNone,   // not inside a comment
    cmParen,  // inside "(* ... *)"
    cmBrace,  // inside "{ ... }"
    cmLine,   // inside "// ..."
};

class TQVPasToken : public TObject {
    QV_CLASS(TQVPasToken)
public:
    TPasTokenKind Kind = tkNone;
    int32_t Line = 0;       // LF characters consumed since the parser was created
    int32_t LineStart = 0;  // offset just past the last LF consumed
    int32_t Start = 0;      // offset of the token's first byte
    int32_t Length = 0;     // the token's length in bytes
    const char* Buffer = nullptr;  // the text Start indexes (not owned)

    std::string Text() const { return std::string(View()); }
    std::string_view View() const {
        return Buffer ? std::string_view(Buffer + Start, size_t(Length)) : std::string_view();
    }
};

// Reads a text of up to 2 GiB - 1 bytes (offsets are 32-bit).  The text
// must stay unchanged and alive while it is read.
class TQVPasParser : public TObject {
    QV_CLASS(TQVPasParser)
public:
    TQVPasParser() = default;

    // Points the parser at a new text and rewinds to its start; reads
    // nothing.  The comment state, Line and LineStart carry over, so a
    // comment left open in the previous text continues in this one.
    void SetText(const char* buffer);
    // Moves to `position` (0 up to the text's length) and reads the token there.
    void StartAt(int32_t position);

    // Reads the token at Position into Token and moves past it.  At the end
    // of the text every read yields tkEndOfText at the same offset.
    void Next();
    // Next, repeated while the token is a comment piece or a comment line end.
    void NextSkipComments();
    // Next, repeated over comment pieces, comment line ends, line ends and blanks.
    void NextSignificant();
    // Next, repeated over line ends, comment line ends and blanks.
    void NextSkipBlanks();

    const TQVPasToken& Token() const { return token_; }
    TCommentState CommentState() const { return commentState_; }
    const char* Buffer() const { return buffer_; }
    int32_t Position() const { return int32_t(cursor_ - reinterpret_cast<const unsigned char*>(buffer_)); }

private:
    // Next for the tokens the inline part leaves: comments, line ends,
    // numbers, strings and the symbols that may take two bytes.
    void NextOther();
    // Reads the piece of the open comment that starts at `start`, looking
    // for its end from p on (past an opening "(*"); returns the position
    // after the piece.
    const unsigned char* ScanComment(const unsigned char* start, const unsigned char* p);
    void ConsumeLf(const unsigned char* afterLf);

    TQVPasToken token_;
    TCommentState commentState_ = cmNone;
    const char* buffer_ = "";  // an empty text until SetText
    const unsigned char* cursor_ = reinterpret_cast<const unsigned char*>(buffer_);  // at Position
};

// Words, blanks, one-byte symbols, colons and line ends are most tokens;
// they are read here, in the caller.
inline void TQVPasParser::Next() {
    const auto* base = reinterpret_cast<const unsigned char*>(buffer_);
    const unsigned char* p = cursor_;
    if (commentState_ == cmNone) {
        const unsigned char* const start = p;
        if (pasdetail::kWordUpper[*p] > '9') {  // a letter or "_": a word
            p = pasdetail::SkipWordBytes(p + 1);
            const size_t length = size_t(p - start);
            token_.Kind = length - 2 <= 12 ? pasdetail::KeywordKind(start, length) : tkIdentifier;
            token_.Start = int32_t(start - base);
            token_.Length = int32_t(length);
            cursor_ = p;
            return;
        }
        if (pasdetail::IsBlankByte(*p)) {
            p = pasdetail::SkipBlankBytes(p + 1);
            token_.Kind = tkBlank;
            token_.Start = int32_t(start - base);
            token_.Length = int32_t(p - start);
            cursor_ = p;
            return;
        }
        if (const TPasTokenKind kind = pasdetail::kOneByteKind[*p]) {
            token_.Kind = kind;
            token_.Start = int32_t(start - base);
            token_.Length = 1;
            cursor_ = start + 1;
            return;
        }
        if (*p == ':') {
            const bool assign = p[1] == '=';
            token_.Kind = assign ? tkColonEqual : tkColon;
            token_.Start = int32_t(start - base);
            token_.Length = 1 + assign;
            cursor_ = start + 1 + assign;
            return;
        }
        if (*p == '\r') {  // only the CR is consumed; the next read takes the LF of a CR LF
            token_.Kind = tkLineEnd;
            token_.Start = int32_t(start - base);
            token_.Length = 1 + (p[1] == '\n');
            cursor_ = start + 1;
            return;
        }
        if (*p == '\n') {  // consumed here
            ++token_.Line;
            token_.LineStart = int32_t(start + 1 - base);
            cursor_ = start + 1;
            if (p > base && p[-1] == '\r') return NextOther();  // the LF of a CR LF: on to the next token
            token_.Kind = tkLineEnd;
            token_.Start = int32_t(start - base);
            token_.Length = 1;
            return;
        }
    }
    NextOther();
}

}  // namespace qv
