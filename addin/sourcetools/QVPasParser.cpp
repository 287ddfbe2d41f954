// Line ends.  The tokenizer reads CR LF, bare LF and lone CR line ends, and
// text that mixes them, one line end at a time:
//
//  - CR LF: the token (tkLineEnd outside a comment, tkCommentLineEnd inside
//    one) starts at the CR and is 2 bytes long, but only the CR is consumed;
//    the next read consumes the LF silently (Line + 1) and goes on after it.
//  - A bare LF (one not right after a CR) is a line end of its own: a
//    1-byte tkLineEnd, or tkCommentLineEnd inside a "{" or "(*" comment.  It
//    is consumed by that read (Line + 1).  A comment piece ends before it,
//    as before a CR, so a comment over LF lines reads exactly like one over
//    CR LF lines: piece, line end, piece.  A "//" comment ends before it.
//  - A lone CR (no LF after it) is a 1-byte line end.
//
// So tokens lie back to back and cover every byte of the text, except the LF
// after a CR that ended an unterminated string (the string takes the CR; the
// next read skips the LF).  Line always counts the LF bytes consumed so far,
// an LF that ends an unterminated string included.
#include "addin/sourcetools/QVPasParser.h"

#include <algorithm>
#include <array>

namespace qv {

QV_CLASS_IMPL(TQVPasToken, TObject)
QV_CLASS_IMPL(TQVPasParser, TObject)

namespace {

// ---------------------------------------------------------------------------
// Kind names.
constexpr const char* kKindNames[] = {
#define QV_PAS_KIND_NAME(Name) "tk" #Name,
    QV_PAS_TOKEN_KINDS(QV_PAS_KIND_NAME)
#undef QV_PAS_KIND_NAME
};
static_assert(std::size(kKindNames) == tkKindCount);

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c; }

// ---------------------------------------------------------------------------
// Character classes.
enum CharClass : uint8_t {
    ccSingle,  // a one-character token whose kind kSingleKind gives
    ccNul, ccLf, ccCr, ccBlank, ccWord, ccDigit, ccDollar, ccHash, ccQuote,
    ccOpenParen, ccSlash, ccOpenBrace, ccColon, ccLess, ccGreater, ccDot,
};

constexpr bool IsBlank(unsigned c) { return (c >= 1 && c <= 32) && c != '\n' && c != '\r'; }
constexpr bool IsAsciiLetter(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigit(unsigned c) { return c >= '0' && c <= '9'; }

constexpr auto kCharClass = [] {
    std::array<CharClass, 256> cls{};
    for (unsigned c = 0; c < 256; ++c) {
        CharClass k = ccSingle;
        if (IsBlank(c)) k = ccBlank;
        else if (IsAsciiLetter(c) || c == '_') k = ccWord;
        else if (IsDigit(c)) k = ccDigit;
        else switch (c) {
            case 0: k = ccNul; break;
            case '\n': k = ccLf; break;
            case '\r': k = ccCr; break;
            case '$': k = ccDollar; break;
            case '#': k = ccHash; break;
            case '\'': k = ccQuote; break;
            case '(': k = ccOpenParen; break;
            case '/': k = ccSlash; break;
            case '{': k = ccOpenBrace; break;
            case ':': k = ccColon; break;
            case '<': k = ccLess; break;
            case '>': k = ccGreater; break;
            case '.': k = ccDot; break;
            default: break;
        }
        cls[c] = k;
    }
    return cls;
}();

constexpr auto kSingleKind = [] {
    std::array<TPasTokenKind, 256> kinds{};
    for (unsigned c = 0; c < 256; ++c) kinds[c] = tkUnknown;  // '|', '}', 127 and 128..255
    for (char c : {'!', '"', '%', '&', '?', '@', '\\', '^', '`', '~'}) kinds[uint8_t(c)] = tkOtherSymbol;
    kinds[';'] = tkSemicolon;
    kinds[','] = tkComma;
    kinds['+'] = tkPlus;
    kinds['-'] = tkMinus;
    kinds['*'] = tkStar;
    kinds['='] = tkEqual;
    kinds[')'] = tkCloseParen;
    kinds['['] = tkOpenBracket;
    kinds[']'] = tkCloseBracket;
    return kinds;
}();

constexpr auto kIsHexDigit = [] {
    std::array<bool, 256> hex{};
    for (unsigned c = 0; c < 256; ++c) hex[c] = IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    return hex;
}();

// Characters at which a comment scan stops, one bit per comment state.
constexpr uint8_t StopBit(TCommentState state) { return uint8_t(1u << state); }

#ifdef __SSE2__
// Bits of the NUL, LF, CR and `extra` bytes in the 16-byte aligned block.
QV_PAS_BLOCK_READ inline unsigned StopBits(const unsigned char* block, __m128i extra) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i lineEnd = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    const __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, extra));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(lineEnd, other)));
}

// The first NUL, LF, CR or `extra` byte from p on (block reads, as in
// pasdetail::ScanToBit).
QV_PAS_BLOCK_READ const unsigned char* ScanToStop(const unsigned char* p, unsigned char extraByte) {
    const __m128i extra = _mm_set1_epi8(char(extraByte));
    const size_t offset = size_t(reinterpret_cast<uintptr_t>(p) & 15u);
    const unsigned char* block = p - offset;
    unsigned found = StopBits(block, extra) >> offset;
    if (found) return p + __builtin_ctz(found);
    for (;;) {
        block += 16;
        found = StopBits(block, extra);
        if (found) return block + __builtin_ctz(found);
    }
}

constexpr unsigned char kStopExtra[] = {0, '*', '}', 0};

inline const unsigned char* SkipToStop(const unsigned char* p, uint8_t stopBit) {
    return ScanToStop(p, kStopExtra[__builtin_ctz(stopBit)]);
}
#else
constexpr auto kCommentStop = [] {
    std::array<uint8_t, 256> stop{};
    const uint8_t all = StopBit(cmParen) | StopBit(cmBrace) | StopBit(cmLine);
    stop[0] = stop['\n'] = stop['\r'] = all;
    stop['*'] = StopBit(cmParen);
    stop['}'] = StopBit(cmBrace);
    return stop;
}();

// The first character from p on at which a comment scan with `stopBit`
// stops.  Four at a time: a byte is only read after the one before it
// proved not to be the NUL.
inline const unsigned char* SkipToStop(const unsigned char* p, uint8_t stopBit) {
    for (;; p += 4) {
        if (kCommentStop[p[0]] & stopBit) return p;
        if (kCommentStop[p[1]] & stopBit) return p + 1;
        if (kCommentStop[p[2]] & stopBit) return p + 2;
        if (kCommentStop[p[3]] & stopBit) return p + 3;
    }
}
#endif

// The first quote, NUL, LF or CR from p on.
inline const unsigned char* SkipToQuote(const unsigned char* p) {
#ifdef __SSE2__
    return ScanToStop(p, '\'');
#else
    while (*p != '\'' && *p != 0 && *p != '\n' && *p != '\r') ++p;
    return p;
#endif
}

constexpr TPasTokenKind kPieceKind[] = {tkNone, tkParenComment, tkBraceComment, tkLineComment};

}  // namespace

// ---------------------------------------------------------------------------
// Keywords, found by a hash of the word's folded bytes and its length: the
// hash picks at most one candidate, a comparison of the bytes decides.
namespace pasdetail {

constexpr size_t kMaxKeywordLength = 14;

const std::array<uint8_t, 256> kWordUpper = [] {
    std::array<uint8_t, 256> upper{};
    for (unsigned c = 0; c < 256; ++c)
        if (IsAsciiLetter(c) || IsDigit(c) || c == '_') upper[c] = uint8_t(UpperAscii(char(c)));
    return upper;
}();

const std::array<FoldMask, 17> kFoldMask = [] {
    std::array<FoldMask, 17> masks{};
    for (size_t n = 0; n <= 16; ++n) {
        for (size_t i = 0; i < n; ++i) {
            uint64_t& keep = i < 8 ? masks[n].KeepLow : masks[n].KeepHigh;
            uint64_t& fold = i < 8 ? masks[n].Low : masks[n].High;
            keep |= uint64_t(0xFF) << (8 * (i % 8));
            fold |= uint64_t(0x20) << (8 * (i % 8));
        }
    }
    return masks;
}();

namespace {

// The folded run of up to 8 bytes of `text` from `from` on, in a constant
// expression.
constexpr uint64_t FoldedRun(const char* text, size_t length, size_t from) {
    uint64_t run = 0;
    for (size_t i = from; i < length && i < from + 8; ++i) run |= uint64_t(uint8_t(text[i]) | 0x20u) << (8 * (i - from));
    return run;
}

constexpr KeywordKey MakeKeyword(const char* name, TPasTokenKind kind) {
    KeywordKey key;
    key.Kind = kind;
    size_t length = 0;
    while (name[length]) ++length;
    if (length < 2 || length > kMaxKeywordLength) throw "keyword length out of range";
    key.Length = length;
    key.Low = FoldedRun(name, length, 0);
    key.High = FoldedRun(name, length, 8);
    return key;
}

constexpr std::array<const char*, 105> kKeywordNames = {{
#define QV_PAS_KEYWORD_NAME(Name) #Name,
    QV_PAS_KEYWORD_KINDS(QV_PAS_KEYWORD_NAME)
#undef QV_PAS_KEYWORD_NAME
}};

}  // namespace

const std::array<KeywordKey, 106> kKeywords = [] {
    std::array<KeywordKey, 106> keys{};  // keys[0]: the empty key
    for (size_t k = 0; k < kKeywordNames.size(); ++k)
        keys[k + 1] = MakeKeyword(kKeywordNames[k], TPasTokenKind(tkFirstKeyword + k));
    return keys;
}();

constexpr auto MakeKeywordSlots() {
    std::array<uint8_t, size_t(1) << kKeywordSlotBits> slots{};
    for (size_t k = 0; k < kKeywordNames.size(); ++k) {
        const KeywordKey key = MakeKeyword(kKeywordNames[k], TPasTokenKind(tkFirstKeyword + k));
        const unsigned hash = KeywordHash(key.Low, key.High, key.Length);
        if (slots[hash] != 0) throw "two keywords share a hash";
        slots[hash] = uint8_t(k + 1);
    }
    return slots;
}
constexpr auto kKeywordSlotsBuilt = MakeKeywordSlots();  // fails to compile on a shared hash
const std::array<uint8_t, size_t(1) << kKeywordSlotBits> kKeywordSlot = kKeywordSlotsBuilt;

const std::array<TPasTokenKind, 256> kOneByteKind = [] {
    std::array<TPasTokenKind, 256> kinds{};
    for (unsigned c = 0; c < 256; ++c) kinds[c] = kCharClass[c] == ccSingle ? kSingleKind[c] : tkNone;
    return kinds;
}();

const std::array<LeadClass, 256> kLeadClass = [] {
    std::array<LeadClass, 256> lead{};
    for (unsigned c = 0; c < 256; ++c) {
        switch (kCharClass[c]) {
        case ccBlank: lead[c] = lcBlank; break;
        case ccWord: lead[c] = lcWord; break;
        case ccSingle: lead[c] = lcSingle; break;
        case ccLf: lead[c] = lcLf; break;
        case ccColon: lead[c] = lcColon; break;
        case ccDigit: lead[c] = lcDigit; break;
        case ccCr: lead[c] = lcCr; break;
        case ccOpenParen: lead[c] = lcOpenParen; break;
        case ccDollar: lead[c] = lcDollar; break;
        default: lead[c] = lcOther; break;
        }
    }
    return lead;
}();

}  // namespace pasdetail

using pasdetail::kWordUpper;

// ---------------------------------------------------------------------------
const char* PasTokenKindName(TPasTokenKind kind) {
    return kind < tkKindCount ? kKindNames[kind] : "tk?";
}

bool PasTokenKindFromName(std::string_view name, TPasTokenKind& kind) {
    for (unsigned k = 0; k < tkKindCount; ++k) {
        if (name == kKindNames[k]) {
            kind = TPasTokenKind(k);
            return true;
        }
    }
    return false;
}

TPasTokenKind PasKeywordKind(const char* word, size_t length) {
    if (length < 2 || length > pasdetail::kMaxKeywordLength) return tkIdentifier;
    unsigned char bytes[16] = {};  // KeywordKind reads 16 bytes
    std::memcpy(bytes, word, length);
    for (size_t i = 0; i < length; ++i)
        if (!kWordUpper[bytes[i]]) return tkIdentifier;
    return pasdetail::KeywordKind(bytes, length);
}

// ---------------------------------------------------------------------------
void TQVPasParser::SetText(const char* buffer) {
    buffer_ = buffer ? buffer : "";
    cursor_ = reinterpret_cast<const unsigned char*>(buffer_);
    token_.Buffer = buffer_;
    ForgetBlock();
}

void TQVPasParser::StartAt(int32_t position) {
    cursor_ = reinterpret_cast<const unsigned char*>(buffer_) + (position < 0 ? 0 : position);
    ForgetBlock();  // the text may have changed in place since the last read
    Next();
}

void TQVPasParser::ConsumeLf(const unsigned char* afterLf) {
    ++token_.Line;
    token_.LineStart = int32_t(afterLf - reinterpret_cast<const unsigned char*>(buffer_));
}

const unsigned char* TQVPasParser::ScanComment(const unsigned char* start, const unsigned char* p) {
    const auto* base = reinterpret_cast<const unsigned char*>(buffer_);
    const uint8_t stopBit = StopBit(commentState_);
    TQVPasToken& t = token_;
    t.Kind = kPieceKind[commentState_];
    for (;;) {
        p = SkipToStop(p, stopBit);
        switch (*p) {
        case 0:  // the text ends inside the comment; it stays open
            break;
        case '\n':
            if (commentState_ == cmLine) {
                commentState_ = cmNone;
                break;
            }
            if (p > start) break;  // the piece ends before the line end
            ++p;
            ConsumeLf(p);
            if (p - 1 > base && p[-2] == '\r') {  // the LF of a CR LF: a new piece starts after it
                start = p;
                continue;
            }
            t.Kind = tkCommentLineEnd;
            t.Start = int32_t(start - base);
            t.Length = 1;
            return p;
        case '\r':
            if (commentState_ == cmLine) {
                commentState_ = cmNone;
                break;
            }
            if (p > start) break;
            t.Kind = tkCommentLineEnd;
            t.Start = int32_t(start - base);
            t.Length = p[1] == '\n' ? 2 : 1;
            return p + 1;
        case '*':  // only a stop in a paren comment
            if (p[1] != ')') {
                ++p;
                continue;
            }
            p += 2;
            commentState_ = cmNone;
            break;
        default:  // '}', only a stop in a brace comment
            ++p;
            commentState_ = cmNone;
            break;
        }
        t.Start = int32_t(start - base);
        t.Length = int32_t(p - start);
        return p;
    }
}

void TQVPasParser::NextOther() {
    const auto* base = reinterpret_cast<const unsigned char*>(buffer_);
    const unsigned char* p = cursor_;
    TQVPasToken& t = token_;
    for (;;) {
        if (*p == 0) {
            t.Kind = tkEndOfText;
            t.Start = int32_t(p - base);
            t.Length = 0;
            cursor_ = p;
            return;
        }
        if (commentState_ != cmNone) {
            cursor_ = ScanComment(p, p);
            return;
        }
        const unsigned char* const start = p;
        t.Start = int32_t(start - base);
        const unsigned char c = *p;
        const CharClass cls = kCharClass[c];
        // Words and blanks make up most tokens: tested first, they skip the
        // jump through the switch.
        if (cls == ccWord) {
            p = pasdetail::SkipWordBytes(p + 1);
            const size_t length = size_t(p - start);
            t.Kind = length - 2 <= 12 ? pasdetail::KeywordKind(start, length) : tkIdentifier;
        } else if (cls == ccBlank) {
            p = pasdetail::SkipBlankBytes(p + 1);
            t.Kind = tkBlank;
        } else switch (cls) {
        case ccNul:  // handled above
            break;
        case ccLf:
            ++p;
            ConsumeLf(p);
            if (p - 1 > base && p[-2] == '\r') continue;  // the LF of a CR LF the line end took in
            t.Kind = tkLineEnd;
            break;
        case ccCr:
            t.Kind = tkLineEnd;
            t.Length = p[1] == '\n' ? 2 : 1;
            cursor_ = p + 1;
            return;
        case ccWord:  // handled above
        case ccBlank:
            break;
        case ccDigit:
            t.Kind = tkIntegerLiteral;
            ++p;
            for (;;) {
                if (IsDigit(*p) || *p == 'E' || *p == 'e') {
                    ++p;
                } else if (*p == '.' && p[1] != '.') {
                    ++p;
                    t.Kind = tkRealLiteral;
                } else {
                    break;
                }
            }
            break;
        case ccDollar:
            ++p;
            while (kIsHexDigit[*p]) ++p;
            t.Kind = tkHexLiteral;
            break;
        case ccHash:
            ++p;
            while (IsDigit(*p)) ++p;
            t.Kind = tkCharCode;
            break;
        case ccQuote:
            t.Kind = tkStringLiteral;
            if (p[1] == '\'' && p[2] == '\'') p += 2;
            p = SkipToQuote(p + 1);
            if (*p != '\'') t.Kind = tkUnterminatedString;
            if (*p == '\n') ConsumeLf(p + 1);
            if (*p != 0) ++p;
            break;
        case ccOpenParen:
            if (p[1] == '*') {  // the "*" of the opener cannot close it: "(*)" stays open
                commentState_ = cmParen;
                cursor_ = ScanComment(p, p + 2);
                return;
            }
            t.Kind = p[1] == '.' ? tkOpenBracket : tkOpenParen;
            p += t.Kind == tkOpenBracket ? 2 : 1;
            break;
        case ccSlash:
            if (p[1] == '/') {
                commentState_ = cmLine;
                cursor_ = ScanComment(p, p);
                return;
            }
            t.Kind = tkOtherSymbol;
            ++p;
            break;
        case ccOpenBrace:
            commentState_ = cmBrace;
            cursor_ = ScanComment(p, p);
            if (p[1] == '$' && IsAsciiLetter(p[2])) t.Kind = tkDirective;
            return;
        case ccColon:
            t.Kind = p[1] == '=' ? tkColonEqual : tkColon;
            p += t.Kind == tkColonEqual ? 2 : 1;
            break;
        case ccLess:
            t.Kind = p[1] == '=' ? tkLessEqual : p[1] == '>' ? tkNotEqual : tkLess;
            p += t.Kind == tkLess ? 1 : 2;
            break;
        case ccGreater:
            t.Kind = p[1] == '=' ? tkGreaterEqual : tkGreater;
            p += t.Kind == tkGreaterEqual ? 2 : 1;
            break;
        case ccDot:
            t.Kind = p[1] == ')' ? tkCloseBracket : tkDot;
            p += t.Kind == tkCloseBracket ? 2 : 1;
            break;
        case ccSingle:
            t.Kind = kSingleKind[c];
            ++p;
            break;
        }
        t.Length = int32_t(p - start);
        cursor_ = p;
        return;
    }
}

void TQVPasParser::NextSkipComments() {
    do Next();
    while (IsCommentPiece(token_.Kind) || token_.Kind == tkCommentLineEnd);
}

void TQVPasParser::NextSignificant() {
    do Next();
    while (IsCommentPiece(token_.Kind) || token_.Kind == tkCommentLineEnd || token_.Kind == tkLineEnd ||
           token_.Kind == tkBlank);
}

void TQVPasParser::NextSkipBlanks() {
    do Next();
    while (token_.Kind == tkLineEnd || token_.Kind == tkCommentLineEnd || token_.Kind == tkBlank);
}

}  // namespace qv
