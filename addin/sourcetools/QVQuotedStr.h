// The quoted string expert: the text selected in the code editor becomes one
// Pascal string literal per line, the quotes inside it doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "addin/core/QVExpert.h"

namespace qv {

class TQVQuotedStrExpert : public TCustomQVExpert {
    QV_CLASS(TQVQuotedStrExpert)
public:
    TQVQuotedStrExpert();

    std::string GetSectionName() override { return "QuotedStrExpert"; }
    std::string GetIDString() override { return "Quorvel.QuotedStrExpert"; }
    std::string GetName() override { return "QuotedStr Expert"; }
    std::string GetIconName() override { return "IDI_Quoted"; }
    void Execute() override {}

    // The action's handlers: the conversion and the enabling rule.
    void QuotedStrActionExecute(TObject* sender);
    void QuotedStrActionUpdate(TObject* sender);

private:
    void ConvertColumns(const Intf<IOTAEditView>& view);
};

// One line of a block's text and the line end that followed it ("" for the
// last line when the text does not end with a line end).
struct TQVBlockLine {
    std::string Text;
    std::string LineEnd;
};

// The lines of Text: a line ends at CR LF, CR or LF; a line end at the very
// end starts no further line.  An empty text has no lines.
std::vector<TQVBlockLine> SplitBlockLines(std::string_view text);
// 'Text' with every quote in Text doubled.
std::string QuotePascalString(std::string_view text);
// The stream conversion: every line quoted, each followed by the line end it
// had, except the last, which is followed by nothing.
std::string QuoteBlockLines(std::string_view text);

void QVQuotedStr_Initialization();
void QVQuotedStr_Finalization();

}  // namespace qv
