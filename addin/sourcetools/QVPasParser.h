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
// keyword character), zero-padded to 16 bytes and read as two 8-byte runs.
struct KeywordKey {
    uint64_t Low = 0;
    uint64_t High = 0;
    uint64_t Length = 0;  // 0 in the empty slot, which no word matches
    TPasTokenKind Kind = tkIdentifier;
};
constexpr unsigned kKeywordSlotBits = 9;
// kKeywordSlot[hash]: the index into kKeywords of the one keyword with that
// hash; 0, the empty key, for none.  No two keywords share a hash.
extern const std::array<uint8_t, size_t(1) << kKeywordSlotBits> kKeywordSlot;
extern const std::array<KeywordKey, 106> kKeywords;

constexpr unsigned KeywordHash(uint64_t low, uint64_t high, uint64_t length) {
    return unsigned(((low + (high << 1) + length) * 0x4b158230533a8dabu) >> (64 - kKeywordSlotBits));
}

// kFoldMask[n]: bit 5 of the first n of 16 bytes as two 8-byte runs, and
// the bytes kept.
struct FoldMask {
    uint64_t Low, High;      // 0x20 in each byte kept
    uint64_t KeepLow, KeepHigh;
};
extern const std::array<FoldMask, 17> kFoldMask;

// The run scans below read the text 16 or 64 bytes at a time, from blocks
// that never reach past the page of the text's last byte, though they may
// reach past its terminating NUL; the address checker is told not to mind.
#if defined(__GNUC__) || defined(__clang__)
#define QV_PAS_BLOCK_READ __attribute__((no_sanitize("address")))
#define QV_PAS_INLINE inline __attribute__((always_inline))
#else
#define QV_PAS_BLOCK_READ
#define QV_PAS_INLINE inline
#endif

// The kind of the word of `length` word characters at `word`: its first 16
// bytes are read in one go unless they cross a page.
QV_PAS_BLOCK_READ inline TPasTokenKind KeywordKind(const unsigned char* word, size_t length) {
    uint64_t low = 0, high = 0;
    const size_t kept = length < 16 ? length : 16;
    if ((reinterpret_cast<uintptr_t>(word) & 4095u) <= 4096 - 16) {
        std::memcpy(&low, word, 8);
        std::memcpy(&high, word + 8, 8);
    } else {
        unsigned char head[16] = {};
        std::memcpy(head, word, kept);
        std::memcpy(&low, head, 8);
        std::memcpy(&high, head + 8, 8);
    }
    const FoldMask& fold = kFoldMask[kept];
    low = (low | fold.Low) & fold.KeepLow;
    high = (high | fold.High) & fold.KeepHigh;
    const KeywordKey& key = kKeywords[kKeywordSlot[KeywordHash(low, high, length)]];
    // Arithmetic, not a branch: whether a word is a keyword is hard to
    // predict and known late.
    const uint64_t differ = (key.Low ^ low) | (key.High ^ high) | (key.Length ^ length);
    const unsigned notSame = unsigned((differ | (0 - differ)) >> 63);
    return TPasTokenKind(key.Kind + (unsigned(tkIdentifier) - key.Kind) * notSame);
}

// The kind of the token a byte always makes on its own (";", ")", "+",
// ...); tkNone for the bytes that start longer or other tokens.
extern const std::array<TPasTokenKind, 256> kOneByteKind;

// The bytes the inline part of TQVPasParser::Next tells apart.
enum LeadClass : uint8_t {
    lcOther,  // read by NextOther
    lcBlank, lcWord, lcSingle, lcLf, lcColon, lcDigit, lcCr, lcOpenParen, lcDollar,
};
extern const std::array<LeadClass, 256> kLeadClass;

// Blanks: the control characters and the space, except LF and CR (and NUL).
constexpr uint64_t kBlankBits = 0x1FFFFDBFEu;
constexpr bool IsBlankByte(unsigned c) { return c <= 32 && ((kBlankBits >> c) & 1); }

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

// The bits of the bytes in the 64-byte aligned block at `block` that are no
// word characters / no blanks.
QV_PAS_BLOCK_READ inline void BlockBits(const unsigned char* block, uint64_t& nonWord, uint64_t& nonBlank) {
    nonWord = uint64_t(NonWordBits(block)) | uint64_t(NonWordBits(block + 16)) << 16 |
              uint64_t(NonWordBits(block + 32)) << 32 | uint64_t(NonWordBits(block + 48)) << 48;
    nonBlank = uint64_t(NonBlankBits(block)) | uint64_t(NonBlankBits(block + 16)) << 16 |
               uint64_t(NonBlankBits(block + 32)) << 32 | uint64_t(NonBlankBits(block + 48)) << 48;
}
#else
inline const unsigned char* SkipWordBytes(const unsigned char* p) {
    while (kWordUpper[*p]) ++p;
    return p;
}
inline const unsigned char* SkipBlankBytes(const unsigned char* p) {
    while (IsBlankByte(*p)) ++p;
    return p;
}
inline void BlockBits(const unsigned char* block, uint64_t& nonWord, uint64_t& nonBlank) {
    nonWord = nonBlank = 0;
    for (unsigned i = 0; i < 64; ++i) {
        nonWord |= uint64_t(kWordUpper[block[i]] == 0) << i;
        nonBlank |= uint64_t(!IsBlankByte(block[i])) << i;
    }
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
    // Moves to `position` (0 up to the text's length) and reads the token
    // there; the text may have been changed in place since the last read.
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
    // Next for the tokens the inline part leaves: comments, strings, the
    // symbols "<", ">", ".", "/", "{", "#" and the end of the text.
    void NextOther();
    // Reads the piece of the open comment that starts at `start`, looking
    // for its end from p on (past an opening "(*"); returns the position
    // after the piece.
    const unsigned char* ScanComment(const unsigned char* start, const unsigned char* p);
    void ConsumeLf(const unsigned char* afterLf);
    // The first byte after the word / the blanks starting at p (which is one).
    const unsigned char* WordEnd(const unsigned char* p);
    const unsigned char* BlankEnd(const unsigned char* p);
    // Takes the bits of the 64-byte block that holds p.
    void LoadBlock(const unsigned char* p);
    // No block holds a cursor: the next word or blank loads its own.
    void ForgetBlock() { block_ = ~uintptr_t(0) - 63; }

    TQVPasToken token_;
    TCommentState commentState_ = cmNone;
    const char* buffer_ = "";  // an empty text until SetText
    const unsigned char* cursor_ = reinterpret_cast<const unsigned char*>(buffer_);  // at Position
    // The 64-byte aligned block of the text whose bytes nonWord_ and
    // nonBlank_ mark, one bit per byte: words and blanks inside it end
    // without another read of the text.
    uintptr_t block_ = ~uintptr_t(0) - 63;
    uint64_t nonWord_ = 0;
    uint64_t nonBlank_ = 0;
};

inline void TQVPasParser::LoadBlock(const unsigned char* p) {
    block_ = reinterpret_cast<uintptr_t>(p) & ~uintptr_t(63);
    pasdetail::BlockBits(reinterpret_cast<const unsigned char*>(block_), nonWord_, nonBlank_);
}

QV_PAS_INLINE const unsigned char* TQVPasParser::WordEnd(const unsigned char* p) {
    uintptr_t offset = reinterpret_cast<uintptr_t>(p) - block_;
    if (offset >= 64) {
        LoadBlock(p);
        offset = reinterpret_cast<uintptr_t>(p) & 63;
    }
    const uint64_t after = nonWord_ >> offset;  // bit 0, p, is clear
    if (after) return p + __builtin_ctzll(after);
    return pasdetail::SkipWordBytes(reinterpret_cast<const unsigned char*>(block_ + 64));
}

QV_PAS_INLINE const unsigned char* TQVPasParser::BlankEnd(const unsigned char* p) {
    uintptr_t offset = reinterpret_cast<uintptr_t>(p) - block_;
    if (offset >= 64) {
        LoadBlock(p);
        offset = reinterpret_cast<uintptr_t>(p) & 63;
    }
    const uint64_t after = nonBlank_ >> offset;
    if (after) return p + __builtin_ctzll(after);
    return pasdetail::SkipBlankBytes(reinterpret_cast<const unsigned char*>(block_ + 64));
}

// All but the rarer tokens are read here, the more frequent first; the
// cursor stays in a register and is written back once.
QV_PAS_INLINE void TQVPasParser::Next() {
    using namespace pasdetail;
    if (commentState_ != cmNone) return NextOther();
    const auto* base = reinterpret_cast<const unsigned char*>(buffer_);
    const unsigned char* p = cursor_;
    TQVPasToken& t = token_;
    for (;;) {
        const unsigned char* const start = p;
        const LeadClass lead = kLeadClass[*p];
        if (lead == lcBlank) {
            // Most blanks are one space: a predicted branch, not the block bits.
            p = IsBlankByte(p[1]) ? BlankEnd(p) : p + 1;
            t.Kind = tkBlank;
        } else if (lead == lcWord) {
            p = WordEnd(p);
            t.Kind = KeywordKind(start, size_t(p - start));
        } else if (lead == lcSingle) {
            ++p;
            t.Kind = kOneByteKind[*start];
        } else if (lead == lcLf) {
            ++p;
            ++t.Line;
            t.LineStart = int32_t(p - base);
            if (start > base && start[-1] == '\r') continue;  // the LF of a CR LF the line end took in
            t.Kind = tkLineEnd;
        } else if (lead == lcColon) {
            const bool assign = p[1] == '=';
            t.Kind = assign ? tkColonEqual : tkColon;
            p += 1 + assign;
        } else if (lead == lcDigit) {
            t.Kind = tkIntegerLiteral;
            ++p;
            for (;;) {
                const unsigned c = *p;
                if ((c >= '0' && c <= '9') || (c | 0x20) == 'e') {
                    ++p;
                } else if (c == '.' && p[1] != '.') {
                    ++p;
                    t.Kind = tkRealLiteral;
                } else {
                    break;
                }
            }
        } else if (lead == lcCr) {  // only the CR is consumed; the next read takes the LF of a CR LF
            t.Kind = tkLineEnd;
            t.Start = int32_t(start - base);
            t.Length = 1 + (p[1] == '\n');
            cursor_ = p + 1;
            return;
        } else if (lead == lcOpenParen && p[1] != '*') {
            const bool bracket = p[1] == '.';
            t.Kind = bracket ? tkOpenBracket : tkOpenParen;
            p += 1 + bracket;
        } else if (lead == lcDollar) {
            ++p;
            while (unsigned(kWordUpper[*p] - 1) < 'F') ++p;  // "0" to "9" and "A" to "F", either case
            t.Kind = tkHexLiteral;
        } else {
            cursor_ = p;
            return NextOther();
        }
        t.Start = int32_t(start - base);
        t.Length = int32_t(p - start);
        cursor_ = p;
        return;
    }
}

}  // namespace qv
