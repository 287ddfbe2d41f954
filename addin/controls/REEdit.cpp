/*
 * Handles typing for a one-line edit whose text is judged by regular expressions. A WM_CHAR
 * message goes through Accepts, then TypeChar, which turns it into a clipboard action or a call to
 * ReplaceSelection, where text and caret change together. Both patterns share one engine, so Valid
 * and Accepts load their own pattern before matching. The selection is kept in bytes and clamped
 * to the text.
 */
#include "addin/controls/REEdit.h"

#include <algorithm>

#include "addin/controls/RegExpr.h"
#include "platform/rtl/Clipbrd.h"

namespace qv {

QV_CLASS_IMPL(TREEdit, TCustomEdit)
QV_DEFINE_ENUM(TEditAlign, "eaLeft", "eaRight")

namespace {
constexpr char kBackspace = 8;
constexpr char kCopy = 3, kPaste = 22, kCut = 24;  // Ctrl+C, Ctrl+V, Ctrl+X
}  // namespace

TREEdit::TREEdit(TComponent* owner) : TCustomEdit(owner), regExpr_(std::make_unique<TRegExpr>()) {}

TREEdit::~TREEdit() = default;

// Both setters test a new expression on the edit's engine before taking it.
static void TakeExpression(TRegExpr& engine, std::string& field, const std::string& value, const char* error) {
    if (value == field) return;
    if (!value.empty()) {
        try {
            // The trial leaves this pattern in the shared engine, even a failed one, which is why
            // Valid and Accepts load theirs again.
            engine.SetExpression(value);
            engine.Compile();
        } catch (const std::exception&) {
            throw Exception(error);
        }
    }
    field = value;
}

void TREEdit::SetExpression(const std::string& expression) {
    TakeExpression(*regExpr_, expression_, expression, "Invalid regular expression");
}

void TREEdit::SetInputExpression(const std::string& expression) {
    TakeExpression(*regExpr_, inputExpression_, expression, "Invalid input regular expression");
}

void TREEdit::SetEditAlign(TEditAlign align) {
    if (align == editAlign_) return;
    editAlign_ = align;
    RecreateWnd();
}

void TREEdit::RecreateWnd() {
    ++windowGeneration_;
    Changed("Window");
}

bool TREEdit::Valid() const {
    const std::string text = Text();
    // With CanEmpty set, an empty text still has to match a non-empty Expression.
    if (!CanEmpty && text.empty()) return false;
    if (expression_.empty()) return true;
    regExpr_->SetExpression(expression_);
    return regExpr_->Exec(text);
}

void TREEdit::SetSelection(int start, int length) {
    const int size = int(Text().size());
    // In a text of 5 bytes, start 3 and length 10 become 3 and 2; start 9 becomes 5 and leaves
    // length 0.
    selStart_ = std::clamp(start, 0, size);
    selLength_ = std::clamp(length, 0, size - selStart_);
}

void TREEdit::SetText(const std::string& text) {
    TCustomEdit::SetText(text);
    // The old caret may lie beyond the end of a shorter text, so it is clamped again.
    SetSelection(selStart_, selLength_);
}

// The verdict is for the character appended at the end of the text, where
// ever the caret is.
bool TREEdit::Accepts(char typed) const {
    if (inputExpression_.empty()) return true;
    regExpr_->SetExpression(inputExpression_);
    // Exec accepts a match anywhere, so a filter for the whole text needs anchors: with ^[0-9]*$
    // and text 12, typing a tests 12a and is refused.
    if (regExpr_->Exec(Text() + typed)) return true;
    return typed == kBackspace;
}

void TREEdit::ReplaceSelection(const std::string& with) {
    std::string text = Text();
    text.replace(size_t(selStart_), size_t(selLength_), with);
    // An overlong result is dropped whole, not cut: with MaxLength 5, pasting xyz at the end of
    // abcd changes nothing. Zero means no limit.
    if (MaxLength > 0 && int(text.size()) > MaxLength) return;
    // Replacing 3 bytes at 2 in abcdef with X gives abXf and caret 3.
    const int caret = selStart_ + int(with.size());
    selLength_ = 0;
    TCustomEdit::SetText(text);
    SetSelection(caret, 0);
}

// What the edit does with a character it lets through.
void TREEdit::TypeChar(char c) {
    const std::string text = Text();
    if (c == kCopy || c == kCut) {
        if (selLength_ > 0) Clipboard().SetAsText(text.substr(size_t(selStart_), size_t(selLength_)));
        if (c == kCut && !ReadOnly && selLength_ > 0) ReplaceSelection("");
        return;
    }
    if (ReadOnly) return;
    if (c == kPaste) {
        ReplaceSelection(Clipboard().AsText());
    } else if (c == kBackspace) {
        // Without a selection, the byte before the caret is selected first, so the same
        // replacement deletes it.
        if (selLength_ == 0 && selStart_ > 0) SetSelection(selStart_ - 1, 1);
        ReplaceSelection("");
    } else if (uint8_t(c) >= 32) {
        // The cast in the test matters where char is signed: bytes from 128 up would otherwise
        // count as negative and be dropped.
        ReplaceSelection(std::string(1, c));
    }
}

void TREEdit::WndProc(TMessage& message) {
    if (message.Msg == WM_CHAR) {
        const char typed = char(message.WParam);
        if (!Accepts(typed)) {
            message.Result = 0;
            return;
        }
        TypeChar(typed);
        return;
    }
    TCustomEdit::WndProc(message);
}

QV_PUBLISHED(TREEdit) {
    PublishControl(PropertyTable(TREEdit::StaticClass()), cpWindowed, clWindow, true, false);
    p.BagBool("AutoSelect", true);
    p.BagBool("AutoSize", true);
    p.BagEnum("BorderStyle", EnumTypeInfo<TBorderStyle>(), 1);
    p.Field("CharCase", &TREEdit::CharCase);
    p.BagBool("HideSelection", true);
    p.BagStr("ImeName");
    p.Field("MaxLength", &TREEdit::MaxLength);
    p.BagBool("OEMConvert", false);
    p.Field("PasswordChar", &TREEdit::PasswordChar);
    p.Field("ReadOnly", &TREEdit::ReadOnly);
    p.Prop("Text", &TREEdit::Text, &TREEdit::SetText);
    p.Field("OnChange", &TREEdit::OnChange);
    p.Prop("Expression", &TREEdit::Expression, &TREEdit::SetExpression);
    p.Prop("InputExpression", &TREEdit::InputExpression, &TREEdit::SetInputExpression);
    p.Field("ErrorMessage", &TREEdit::ErrorMessage);
    p.Field("CanEmpty", &TREEdit::CanEmpty).Def(true);
    p.Prop("EditAlign", &TREEdit::EditAlign, &TREEdit::SetEditAlign);
    p.Prop("Valid", &TREEdit::Valid);
    p.Prop("Empty", &TREEdit::Empty);
    p.Creatable();
}

}  // namespace qv
