// The regular-expression edit: a one-line edit that judges its text
// against Expression (Valid) and drops typed characters that would make the
// text stop matching InputExpression.
#pragma once

#include <memory>
#include <string>

#include "platform/vcl/StdCtrls.h"

namespace qv {

class TRegExpr;

enum class TEditAlign : uint8_t { eaLeft, eaRight };
QV_DECLARE_ENUM(TEditAlign)

// The right-alignment style of an edit window.
constexpr unsigned ES_RIGHT = 0x0002;

class TREEdit : public TCustomEdit {
    QV_CLASS(TREEdit)
public:
    explicit TREEdit(TComponent* owner = nullptr);
    ~TREEdit() override;

    // The pattern a valid text matches; empty: every text (see CanEmpty).
    // An expression that does not compile raises "Invalid regular
    // expression" and the old one stays.
    const std::string& Expression() const { return expression_; }
    void SetExpression(const std::string& expression);
    // The pattern the text must still match after each typed character;
    // empty: no filtering.  "Invalid input regular expression".
    const std::string& InputExpression() const { return inputExpression_; }
    void SetInputExpression(const std::string& expression);

    std::string ErrorMessage;  // for the form that uses the edit
    bool CanEmpty = true;
    TEditAlign EditAlign() const { return editAlign_; }
    void SetEditAlign(TEditAlign align);

    bool Valid() const;
    bool Empty() const { return Text().empty(); }

    // The caret and the selection, in bytes of the text.
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    void SetSelection(int start, int length);
    void SetText(const std::string& text) override;

    // The window's style bits (ES_RIGHT for right alignment) and how often
    // the window was created anew to take a new style.
    unsigned WindowStyle() const { return editAlign_ == TEditAlign::eaRight ? ES_RIGHT : 0; }
    int WindowGeneration() const { return windowGeneration_; }

    void WndProc(TMessage& message) override;
    // The filter's verdict on a typed character (what WM_CHAR goes by).
    bool TakesTypedChar(char typed) const override { return Accepts(typed); }

private:
    bool Accepts(char typed) const;
    void TypeChar(char c);
    void ReplaceSelection(const std::string& with);
    void RecreateWnd();

    std::unique_ptr<TRegExpr> regExpr_;
    std::string expression_, inputExpression_;
    TEditAlign editAlign_ = TEditAlign::eaLeft;
    int selStart_ = 0, selLength_ = 0;
    int windowGeneration_ = 0;
};

}  // namespace qv
