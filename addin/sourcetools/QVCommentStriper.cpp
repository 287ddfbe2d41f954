// What counts as one comment: a run of comment pieces and the line ends
// inside them, with nothing else between ("{a}{b}" and a comment over three
// lines are one entry each).  Three kinds of pieces are not comments and stay
// whole: a brace directive "{$X...}", a paren directive "(*$X...*)" (the
// compiler reads both alike), and the later lines of either when it runs
// over a line end.  A line comment's entry ends before its line end, so the
// CR LF (or bare LF) after it stays.
#include "addin/sourcetools/QVCommentStriper.h"

#include <algorithm>
#include <cstring>

#include "addin/core/QVOTALib.h"
#include "platform/rtl/Clipbrd.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/TypInfo.h"

namespace qv {

QV_CLASS_IMPL(TComment, TPersistent)

QV_PUBLISHED(TComment) {
    p.Prop("Data", &TComment::GetData, &TComment::SetData);
    p.Prop("IsTodo", &TComment::GetIsTodo, &TComment::SetIsTodo);
    p.Prop("BeginPos", &TComment::GetBeginPos, &TComment::SetBeginPos);
    p.Prop("EndPos", &TComment::GetEndPos, &TComment::SetEndPos);
}

namespace {

constexpr const char* kUnit = "QVCommentStriper";

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; }

// "(*" followed by "$" and an ASCII letter; Text is NUL-terminated.
bool IsParenDirective(const char* text, int32_t start) {
    return text[start + 2] == '$' && IsAsciiLetter(text[start + 3]);
}

// A memory stream whose bytes can be taken over without a copy, and whose
// room can be made once, so that reading a large text never holds it twice.
class TTextStream : public TMemoryStream {
public:
    void Reserve(size_t bytes) { data_.reserve(bytes); }
    std::string Take() {
        pos_ = 0;
        return std::move(data_);
    }
};

// The length of the editor's text, found with single-byte reads (a few
// dozen of them, whatever the length).
int32_t TextLength(const Intf<IOTASourceEditor>& sourceEditor) {
    Intf<IOTAEditReader> reader = sourceEditor->CreateReader();
    char c;
    auto has = [&](int32_t offset) { return reader->GetText(offset, &c, 1) == 1; };
    if (!has(0)) return 0;
    int32_t inside = 0, outside = 1;  // has(inside) holds, has(outside) does not
    while (has(outside)) {
        inside = outside;
        if (outside > INT32_MAX / 2) return INT32_MAX;
        outside *= 2;
    }
    while (outside - inside > 1) {
        const int32_t middle = inside + (outside - inside) / 2;
        (has(middle) ? inside : outside) = middle;
    }
    return outside;
}

// The to-do test on one entry: the first token after the opening delimiter,
// read by a tokenizer that starts outside any comment (a "%" before it is
// passed over).  Scratch holds the inner text, reused from entry to entry.
bool TodoTest(std::string_view data, TPasTokenKind style, std::string& scratch) {
    // The to-do token spells "todo" in some case: without those letters in a
    // row there is nothing to tokenize.
    bool spelled = false;
    for (size_t i = 0; i + 4 <= data.size() && !spelled; ++i)
        spelled = (data[i] | 0x20) == 't' && (data[i + 1] | 0x20) == 'o' && (data[i + 2] | 0x20) == 'd' &&
                  (data[i + 3] | 0x20) == 'o';
    if (!spelled) return false;
    const size_t delimiter = style == tkBraceComment ? 1 : 2;
    scratch.assign(data.substr(std::min(delimiter, data.size())));
    TQVPasParser tester;
    tester.SetText(scratch.c_str());
    tester.NextSkipBlanks();
    if (tester.Token().View() == "%") tester.Next();
    return tester.Token().Kind == tkTodo;
}

// A program, library or package source, by its extension.
bool IsProjectSource(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    const std::string_view ext = dot == std::string::npos ? std::string_view() : std::string_view(fileName).substr(dot);
    return SameText(ext, ".dpr") || SameText(ext, ".dpk");
}

}  // namespace

bool CommentSeparatesTokens(char before, char after) {
    // No rule below joins a blank or a line end to anything.
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    if (isBlank(before) || isBlank(after)) return false;
    if (IsWordChar(after) &&
        (IsWordChar(before) || before == '$' || before == '#' || before == '&' || before == '%' || before == '^'))
        return true;  // words, numbers, $hex, #char codes, &names, %binary, ^X
    if ((IsAsciiDigit(before) && after == '.') || (before == '.' && IsAsciiDigit(after))) return true;  // 1.5
    static constexpr const char* kPairs[] = {":=", "<=", ">=", "<>", "><", "..", "(*", "*)", "//", "(.", ".)",
                                             "**", "+=", "-=", "*=", "/=", "<<", ">>", "''", "@@", "#$"};
    for (const char* pair : kPairs)
        if (pair[0] == before && pair[1] == after) return true;
    return false;
}

bool TQVCommentStripEngine::IsTodoComment(std::string_view data, TPasTokenKind style) {
    std::string scratch;
    return TodoTest(data, style, scratch);
}

void TQVCommentStripEngine::ClearList() {
    spans_.clear();
    spans_.shrink_to_fit();
    comments_.clear();
    listed_ = false;
    listText_ = nullptr;
    pendingShift_.clear();
}

void TQVCommentStripEngine::FindComments(const char* text, int32_t length, bool projectSource) {
    ClearList();
    listText_ = text;
    std::string scratch;
    TQVPasParser parser;
    parser.SetText(text);
    parser.Next();
    // Passes over the rest of a directive that is still open, and the token
    // after it.
    auto passDirective = [&] {
        while (parser.CommentState() != cmNone && parser.Token().Kind != tkEndOfText) parser.Next();
        parser.Next();
    };
    // Where a project file's uses or contains clause stands: the comment
    // right after an entry's "in '...'" path names the unit's form.
    enum { lkOutside, lkInClause, lkAfterIn, lkAfterPath } link = lkOutside;
    for (;;) {
        const TQVPasToken& token = parser.Token();
        if (!IsCommentPiece(token.Kind) && token.Kind != tkDirective) {  // most tokens, with one test
            const TPasTokenKind kind = token.Kind;
            if (kind == tkEndOfText) break;
            if (projectSource && kind != tkBlank && kind != tkLineEnd) {
                if (link == lkOutside)
                    link = kind == tkUses || (kind == tkIdentifier && SameText(token.View(), "contains")) ? lkInClause
                                                                                                         : lkOutside;
                else if (kind == tkSemicolon)
                    link = lkOutside;
                else if (kind == tkIn)
                    link = lkAfterIn;
                else  // a path may be written as pieces: 'it''s.pas'
                    link = kind == tkStringLiteral && link != lkInClause ? lkAfterPath : lkInClause;
            }
            parser.Next();
            continue;
        }
        if (token.Kind == tkDirective || (token.Kind == tkParenComment && IsParenDirective(text, token.Start))) {
            passDirective();
            continue;
        }
        if (token.Length == 0) {
            parser.Next();
            continue;
        }
        const bool formLink = link == lkAfterPath;
        if (formLink) link = lkInClause;
        const int32_t begin = token.Start;
        const TPasTokenKind style = token.Kind;
        for (;;) {
            const bool opensNew = parser.CommentState() == cmNone;
            parser.Next();
            const TPasTokenKind kind = parser.Token().Kind;
            if (kind == tkCommentLineEnd) continue;
            if (!IsCommentPiece(kind)) break;
            if (opensNew && kind == tkParenComment && IsParenDirective(text, parser.Token().Start)) break;
        }
        // At the end of the text the token stands at the terminating NUL.
        const int32_t end = std::min(parser.Token().Start, length);
        const std::string_view data(text + begin, size_t(end - begin));
        const bool isTodo = TodoTest(data, style, scratch);
        if ((isTodo && !RemoveTodo) || formLink) continue;
        const bool spacer = begin > 0 && end < length && CommentSeparatesTokens(text[begin - 1], text[end]);
        spans_.push_back(TCommentSpan{begin, end, begin, isTodo, spacer});
    }
}

void TQVCommentStripEngine::ShiftAfter(int index) {
    // Checked first: the message would be made a string on every call.
    if (index < 0 || index >= CommentCount()) Assert(false, kUnit, __LINE__, "Comment Index out of range");
    if (pendingShift_.empty()) pendingShift_.assign(size_t(CommentCount()) + 1, 0);
    pendingShift_[size_t(index) + 1] +=
        listed_ ? comments_[size_t(index)].RemovedLength() : spans_[size_t(index)].RemovedLength();
}

void TQVCommentStripEngine::SettleShifts() {
    if (pendingShift_.empty()) return;
    auto settle = [&](auto& list) {
        int32_t moved = 0;
        for (size_t k = 0; k < list.size(); ++k) {
            moved += pendingShift_[k];
            list[k].BeginPos -= moved;
            list[k].EndPos -= moved;
        }
    };
    listed_ ? settle(comments_) : settle(spans_);
    pendingShift_.clear();
}

const std::deque<TComment>& TQVCommentStripEngine::Comments() {
    SettleShifts();
    if (!listed_) {
        for (const TCommentSpan& span : spans_)
            comments_.emplace_back(span.IsTodo, span.BeginPos, span.EndPos,
                                   std::string_view(listText_ + span.DataPos, size_t(span.EndPos - span.BeginPos)),
                                   span.Spacer);
        spans_.clear();
        spans_.shrink_to_fit();
        listed_ = true;
    }
    return comments_;
}

void TQVCommentStripEngine::ApplyDeletions(const Intf<IOTASourceEditor>& sourceEditor) {
    // Each entry's offsets at its own deletion: its listed ones less the
    // shifts pending for it, summed as the walk goes.
    if (pendingShift_.empty()) pendingShift_.assign(size_t(CommentCount()) + 1, 0);
    auto apply = [&](const auto& list) {
        int32_t moved = 0;
        size_t i = 0;
        for (const auto& comment : list) {
            moved += pendingShift_[i];
            const int32_t begin = comment.BeginPos - moved;
            const int32_t count = comment.EndPos - comment.BeginPos;
            if (comment.Spacer) {
                Intf<IOTAEditWriter> writer = GetUndoableWriter(sourceEditor);
                writer->CopyTo(begin);
                writer->DeleteTo(begin + count);
                writer->Insert(" ");
            } else {
                DeleteEditorText(begin, count, sourceEditor);
            }
            // What ShiftAfter(i) does, without looking the entry up again.
            pendingShift_[++i] += comment.RemovedLength();
        }
    };
    listed_ ? apply(comments_) : apply(spans_);
    SettleShifts();
}

const std::string& TQVCommentStripEngine::Text() const {
    static const std::string kEmpty;
    return text_ ? *text_ : kEmpty;
}

int32_t TQVCommentStripEngine::ReadText(const Intf<IOTASourceEditor>& sourceEditor) {
    ClearList();
    text_.reset();
    TTextStream stream;
    stream.Reserve(size_t(TextLength(sourceEditor)));
    ReadSourceText(sourceEditor, &stream);
    const int64_t length = stream.Size();
    if (length > INT32_MAX - 1) throw Exception("Sorry, the text of " + sourceEditor->GetFileName() + " is too large");
    text_ = std::make_shared<const std::string>(stream.Take());
    return int32_t(length);
}

void TQVCommentStripEngine::StripEditor(const Intf<IOTASourceEditor>& sourceEditor) {
    if (!sourceEditor) return;
    if (OnCurrentFile) OnCurrentFile(sourceEditor->GetFileName());
    const int32_t length = ReadText(sourceEditor);
    // The tokenizer's text ends at its first NUL: what follows would be
    // taken for comment text, or left out of a comment and brought to life.
    if (const void* nul = std::memchr(text_->data(), 0, size_t(length)))
        throw Exception("Sorry, " + sourceEditor->GetFileName() + " holds a NUL byte at offset " +
                        std::to_string(static_cast<const char*>(nul) - text_->data()) + "; it is not stripped");
    if (sourceEditor->GetEditViewCount() > 0) Clipboard().ShareText(text_);
    FindComments(text_->data(), length, IsProjectSource(sourceEditor->GetFileName()));
    ApplyDeletions(sourceEditor);
}

}  // namespace qv
