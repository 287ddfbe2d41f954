#include "frontend/QtPascalHighlighter.h"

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
    const std::string prefix = state == cmBrace ? "{" : state == cmParen ? "(*" : "";
    const std::string line = prefix + text.toStdString();
    // The tokenizer reads whole 16-byte blocks; the line's own NULs end them.
    const std::string padded = line + std::string(16, '\0');
    TQVPasParser parser;
    parser.SetText(padded.c_str());
    // Offsets are in bytes; the block is measured in UTF-16 units.
    auto column = [&](int32_t byteOffset) {
        const int32_t inLine = byteOffset - int32_t(prefix.size());
        return inLine <= 0 ? 0 : int(QString::fromUtf8(line.data() + prefix.size(), inLine).size());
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
    setCurrentBlockState(after == cmLine ? cmNone : after);
}

}  // namespace qv
