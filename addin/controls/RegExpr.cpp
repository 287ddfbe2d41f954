/*
 * Wraps one PCRE2 pattern that is compiled on first use and kept until the expression changes.
 * SetExpression drops outdated code, Compile fills it in, and Exec compiles if needed and searches
 * the text. The compiled code belongs to this object and is freed by Release.
 */
#include "addin/controls/RegExpr.h"

// Has to precede the include: pcre2.h uses it to map its generic names to the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace qv {

QV_CLASS_IMPL(TRegExpr, TObject)

TRegExpr::~TRegExpr() { Release(); }

void TRegExpr::Release() {
    if (code_) pcre2_code_free(static_cast<pcre2_code*>(code_));
    code_ = nullptr;
}

void TRegExpr::SetExpression(const std::string& expression) {
    if (expression == expression_ && code_) return;
    Release();
    expression_ = expression;
}

void TRegExpr::Compile() {
    if (code_) return;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression_.data()), expression_.size(),
                                     PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR text[256];
        pcre2_get_error_message(error, text, sizeof text);
        // code_ stays null here, so the next Exec compiles again and throws again.
        throw ERegExpr(std::string(reinterpret_cast<const char*>(text)) + " at position " +
                       std::to_string(offset) + " of \"" + expression_ + "\"");
    }
    code_ = code;
}

bool TRegExpr::Exec(std::string_view text) {
    Compile();
    auto* code = static_cast<pcre2_code*>(code_);
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    if (!match) throw Exception("Out of memory for a regular-expression match");
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match, nullptr);
    pcre2_match_data_free(match);
    return rc >= 0;
}

}  // namespace qv
