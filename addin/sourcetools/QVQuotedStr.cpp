#include "addin/sourcetools/QVQuotedStr.h"

#include <algorithm>

#include "addin/core/QVOTALib.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ScopeGuard.h"

namespace qv {

QV_CLASS_IMPL(TQVQuotedStrExpert, TCustomQVExpert)

std::vector<TQVBlockLine> SplitBlockLines(std::string_view text) {
    std::vector<TQVBlockLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back({std::string(text.substr(start)), ""});
            break;
        }
        size_t next = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        lines.push_back({std::string(text.substr(start, end - start)), std::string(text.substr(end, next - end))});
        start = next;
    }
    return lines;
}

std::string QuotePascalString(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

std::string QuoteBlockLines(std::string_view text) {
    const std::vector<TQVBlockLine> lines = SplitBlockLines(text);
    std::string result;
    for (size_t i = 0; i < lines.size(); ++i) {
        result += QuotePascalString(lines[i].Text);
        // The line ends stay those of the buffer, so a LF file gains no CR.
        if (i + 1 < lines.size()) result += lines[i].LineEnd;
    }
    return result;
}

namespace {

// A column block's text of one line without the line end that closes it.
std::string WithoutClosingLineEnd(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

// The extension of a file name with its dot ("" when it has none).
std::string FileExtension(const std::string& fileName) {
    const size_t dot = fileName.rfind('.'), sep = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return "";
    return fileName.substr(dot);
}

}  // namespace

TQVQuotedStrExpert::TQVQuotedStrExpert() {
    TCustomAction* action = GetAction();
    action->SetCaption("QuotedStr Expert");
    action->SetName("QuotedStrAction");
    action->SetHint("QuotedStr Expert");
    action->OnExecute = Bind<&TQVQuotedStrExpert::QuotedStrActionExecute>(this);
    action->OnUpdate = Bind<&TQVQuotedStrExpert::QuotedStrActionUpdate>(this);
}

void TQVQuotedStrExpert::QuotedStrActionUpdate(TObject*) {
    TCustomAction* action = GetAction();
    action->SetEnabled(false);
    if (!CurrentFormEditor()) return;
    if (TOTA::GetEditViewCount() <= 0) return;
    if (!GetActive()) return;
    // A hidden block is no selection: the conversion could not replace it.
    Intf<IOTAEditBlock> block = TOTA::GetEditView(0)->GetBlock();
    if (!block->GetVisible() || Trim(block->GetText()).empty()) return;
    if (FileExtension(GetCurrentFileName()) == ".dfm") return;
    action->SetEnabled(true);
}

void TQVQuotedStrExpert::QuotedStrActionExecute(TObject*) {
    Intf<IOTAEditView> view = TOTA::GetEditView(0);
    Intf<IOTAEditBlock> block = view->GetBlock();
    const std::string text = block->GetText();
    if (block->GetStyle() == btColumn) return ConvertColumns(view);
    // The editor replaces the selected block with the inserted text.
    view->GetPosition()->InsertText(QuoteBlockLines(text));
    TOTA::SetBlockStart(TOTA::GetBlockAfter());
}

void TQVQuotedStrExpert::ConvertColumns(const Intf<IOTAEditView>& view) {
    Intf<IOTAEditBlock> block = view->GetBlock();
    Intf<IOTAEditPosition> position = view->GetPosition();
    const TOTACharPos start = TOTA::GetBlockStart(), after = TOTA::GetBlockAfter();
    // A block marked backwards is walked top down and left to right all the same.
    const int firstLine = std::min(start.Line, after.Line);
    // Lines past the buffer's end hold none of the block; marking one would
    // put the quotes at the end of the text.
    const int lastLine = std::min(std::max(start.Line, after.Line), position->GetLastRow());
    const int startCol = std::min(start.CharIndex, after.CharIndex), endCol = std::max(start.CharIndex, after.CharIndex);
    // Nothing stays selected, however the loop ends; when an error stopped
    // it, that error is the one reported.
    TScopeGuard unselect([] { TOTA::SetBlockAfter(TOTA::GetBlockStart()); });
    for (int line = firstLine; line <= lastLine; ++line) {
        block->SetVisible(false);
        position->Move(line, startCol);
        block->BeginBlock();
        position->Move(line, endCol);
        block->EndBlock();
        const std::string marked = block->GetText();
        std::string piece = WithoutClosingLineEnd(marked);
        if (Trim(marked).empty()) piece.assign(size_t(endCol - startCol + 1), ' ');
        // The editor replaces the line's marked part with the inserted text.
        position->InsertText(QuotePascalString(piece));
        block->SetVisible(true);
    }
}

void QVQuotedStr_Initialization() { RegisterExpert(Intf<IInterface>(new TQVQuotedStrExpert)); }

void QVQuotedStr_Finalization() {}

}  // namespace qv
