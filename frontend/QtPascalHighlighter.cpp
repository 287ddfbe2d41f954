/*
 * Colours one line at a time by running the add-in's tokenizer over it and turning token kinds
 * into text formats. The comment state at the end of a line is stored as the block's state, which
 * is where the next line starts. Between the two, byte offsets from the tokenizer are converted to
 * the UTF-16 columns Qt expects.
 */
#include "frontend/QtPascalHighlighter.h"

#include <algorithm>
#include <string>

#include "addin/sourcetools/QVPasParser.h"

namespace qv {
namespace {

QTextCharFormat Format(const QColor& colour, bool bold = false, bool italic = false) {
    QTextCharFormat f;
    f.setForeground(colour);
    if (bold) f.setFontWeight(QFont::Bold);
    f.setFontItalic(italic);
    return f;
}

}  // namespace

TQtPascalHighlighter::TQtPascalHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void TQtPascalHighlighter::highlightBlock(const QString& text) {
    static const QTextCharFormat keyword = Format(QColor(0, 0, 128), true);
    static const QTextCharFormat comment = Format(QColor(0, 128, 0), false, true);
    static const QTextCharFormat directive = Format(QColor(0, 128, 128));
    static const QTextCharFormat string = Format(QColor(0, 0, 255));
    static const QTextCharFormat number = Format(QColor(128, 0, 128));

    // A comment left open on the line before goes on: the line is read with
    // that comment's opening in front.
    const int state = previousBlockState() < 0 ? cmNone : previousBlockState();
    const std::string_view prefix = state == cmBrace ? "{" : state == cmParen ? "(*" : "";
    const QByteArray utf8 = text.toUtf8();
    // The tokenizer reads whole 16-byte blocks; the line's own NULs end them.
    line_.assign(prefix);
    line_.append(utf8.constData(), size_t(utf8.size()));
    line_.append(16, '\0');
    TQVPasParser parser;
    parser.SetText(line_.c_str());
    // Offsets are in bytes; the block is measured in UTF-16 units, the same
    // for a line of ASCII.
    const bool ascii = utf8.size() == text.size();
    if (!ascii) {
        // For "aé" the bytes map to 0, 1, 2 with a closing entry of 2; that extra entry lets a
        // token's end offset be looked up as well.
        units_.assign(size_t(utf8.size()) + 1, 0);
        int unit = 0;
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            units_[size_t(i)] = unit;
            const auto c = static_cast<unsigned char>(utf8[i]);
            // Continuation bytes add nothing; a four-byte character takes two units, being a
            // surrogate pair in UTF-16.
            if ((c & 0xC0) != 0x80) unit += c >= 0xF0 ? 2 : 1;
        }
        units_[size_t(utf8.size())] = unit;
    }
    const auto skip = int32_t(prefix.size());
    auto column = [&](int32_t byteOffset) {
        // Takes the added prefix off again. After "(*", a token at byte 0 with length 6 covers
        // columns 0 to 4.
        const int32_t inLine = std::clamp(byteOffset - skip, 0, int32_t(utf8.size()));
        return ascii ? int(inLine) : units_[size_t(inLine)];
    };
    for (parser.Next(); parser.Token().Kind != tkEndOfText; parser.Next()) {
        const TQVPasToken& t = parser.Token();
        const QTextCharFormat* f = nullptr;
        if (IsKeywordKind(t.Kind)) f = &keyword;
        else if (IsCommentPiece(t.Kind)) f = &comment;
        else if (t.Kind == tkDirective) f = &directive;
        else if (t.Kind == tkStringLiteral || t.Kind == tkUnterminatedString || t.Kind == tkCharCode) f = &string;
        else if (t.Kind == tkIntegerLiteral || t.Kind == tkRealLiteral || t.Kind == tkHexLiteral) f = &number;
        if (!f) continue;
        const int from = column(t.Start), to = column(t.Start + t.Length);
        if (to > from) setFormat(from, to - from, *f);
    }
    const TCommentState after = parser.CommentState();
    // A line comment ends with its line, so it must not reach the next block. Qt colours the
    // following block again when this value changes, which is how opening a brace comment spreads
    // downwards.
    setCurrentBlockState(after == cmLine ? cmNone : after);
}

}  // namespace qv
