// The regular-expression engine behind the regular-expression edit: one
// expression, compiled on demand, matched against a text.  Runs on PCRE2
// with the engine's usual defaults: case counts, "." also matches line
// ends, and "$" only matches at the very end of the text.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/System.h"

namespace qv {

// An expression that does not compile; the message says why and where.
class ERegExpr : public Exception { using Exception::Exception; };

class TRegExpr : public TObject {
    QV_CLASS(TRegExpr)
public:
    TRegExpr() = default;
    ~TRegExpr() override;

    const std::string& Expression() const { return expression_; }
    // Stores the expression; it is compiled by Compile or the next Exec.
    void SetExpression(const std::string& expression);
    // Compiles the expression; ERegExpr when it is not a valid one.
    void Compile();
    // True when the expression matches somewhere in the text (compiling it
    // first when needed).  A match that runs out of the engine's step limit
    // counts as no match.
    bool Exec(std::string_view text);

private:
    void Release();
    std::string expression_;
    void* code_ = nullptr;  // pcre2_code_8 of expression_, once compiled
};

}  // namespace qv
