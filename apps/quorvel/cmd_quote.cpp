// quorvel quote [--column FIRST-LAST]: the text on standard input becomes
// the selected block of a scratch unit with a form in the headless IDE; the
// add-in's "QuotedStr Expert" command runs on it and the unit's text is
// printed.  Without --column the whole input is one stream block; with it,
// a column block over columns FIRST to LAST of every line.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/HostSession.h"
#include "apps/quorvel/Input.h"
#include "apps/quorvel/ScratchFolder.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "host/HostModules.h"
#include "platform/vcl/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ScopeGuard.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

const char* const kCommandPath = "Quorvel/QuotedStr Expert";

struct ColumnRange {
    int First = 0, Last = 0;
};

// "FIRST-LAST": two column numbers counted from 1, FIRST before LAST (a
// column block whose ends share a column marks nothing).
bool ParseColumns(const std::string& text, ColumnRange& range) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == text.size()) return false;
    auto number = [](const std::string& digits, int& value) {
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::stoi(digits);
        return value >= 1 && value <= 32767;
    };
    return number(text.substr(0, dash), range.First) && number(text.substr(dash + 1), range.Last) &&
           range.First < range.Last;
}

// Keeps the error that ended the command; the command asks nothing else.
class CommandErrors : public qv::IDialogDriver {
public:
    std::string Error;
    int ShowModal(qv::TCustomForm& form) override {
        Error = "the command showed the dialog \"" + form.Caption() + "\"";
        return qv::mrCancel;
    }
    int MessageBox(const std::string& text, const std::string& caption, unsigned) override {
        Error = caption + ": " + text;
        return qv::IDCANCEL;
    }
    void ShowException(const std::string& message) override { Error = message; }
};

// The line end that closes Text ("" when its last line has none).
std::string FinalLineEnd(const std::string& text) {
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) return "\r\n";
    if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) return text.substr(text.size() - 1);
    return "";
}

struct QuoteOptions {
    std::string Columns;
    std::vector<std::string> Inputs;
};

int RunQuote(CommandContext& ctx, const QuoteOptions& opt) {
    for (const std::string& arg : opt.Inputs)
        if (!IsStandardInput(arg)) return UsageError(ctx, "unknown argument '" + arg + "'");
    const bool column = !opt.Columns.empty();
    ColumnRange columns;
    if (column) ParseColumns(opt.Columns, columns);  // checked while parsing

    std::string input;
    try {
        input = ReadInput("-");
    } catch (const std::exception& e) {
        *ctx.Err << "quorvel: " << e.what() << "\n";
        return 1;
    }
    if (qv::Trim(input).empty()) {
        *ctx.Err << "quorvel: the input holds nothing but blanks; there is nothing to quote\n";
        return 1;
    }

    try {
        ScratchFolder folder;
        const fs::path unit = folder.Write("Scratch.pas", input);
        folder.Write("Scratch.dfm", "object ScratchForm: TForm\r\nend\r\n");
        HostSession session(ctx);
        qv::THostIDE& host = session.Host();
        CommandErrors errors;
        host.App().SetDialogDriver(&errors);
        qv::TScopeGuard restore([&host] { host.App().SetDialogDriver(nullptr); });

        host.Modules().OpenModule(unit.string());
        qv::THostModule* module = host.Modules().FindHostModule(unit.string());
        qv::THostSourceEditor* editor = module ? module->SourceEditor() : nullptr;
        if (!editor || editor->GetEditViewCount() == 0) throw qv::Exception("the scratch unit did not open in the editor");

        const std::string finalLineEnd = FinalLineEnd(input);
        qv::TOTAEditPos begin{1, 1}, end;
        if (column) {
            // Every line of the input; a line end at the very end starts none.
            const int lines = editor->Buffer().LineCount() - (finalLineEnd.empty() ? 0 : 1);
            editor->SetBlockType(qv::btColumn);
            begin = {int16_t(columns.First), 1};
            end = {int16_t(columns.Last), lines};
        } else {
            editor->SetBlockType(qv::btNonInclusive);
            end = editor->OffsetToEditPos(editor->Buffer().Size());
        }
        editor->SetBlockBegin(begin);
        editor->SetBlockEnd(end);
        editor->SetBlockVisible(true);
        editor->View(0)->SetCursorPos(end);

        qv::TMenuItem* item = host.FindMenuItem(kCommandPath);
        if (!item) throw qv::Exception("the add-in did not load: the menu has no \"" + std::string(kCommandPath) + "\"");
        if (!host.ClickMenu(kCommandPath)) {
            if (!item->Visible())
                throw qv::Exception("\"QuotedStr Expert\" is switched off (its Active setting in the registry)");
            throw qv::Exception("\"QuotedStr Expert\" is disabled: the selected columns hold nothing but blanks");
        }
        if (!errors.Error.empty()) throw qv::Exception(errors.Error);

        std::string result = editor->Buffer().Text();
        // The stream conversion drops the line end that closed the input;
        // the output still ends as the input did.
        if (!column && !finalLineEnd.empty() && FinalLineEnd(result).empty()) result += finalLineEnd;
        *ctx.Out << result;
        return 0;
    } catch (const std::exception& e) {
        *ctx.Err << "quorvel: " << e.what() << "\n";
        return 1;
    }
}

CommandRun SetupQuote(CLI::App& app) {
    auto opt = std::make_shared<QuoteOptions>();
    NeedsValue(app.add_option("--column", opt->Columns, "quote a column block over columns FIRST to LAST"), "FIRST-LAST")
        ->type_name("FIRST-LAST")
        ->check(ValueCheck(
            [](const std::string& value) -> std::string {
                ColumnRange range;
                if (ParseColumns(value, range)) return "";
                return "'" + value +
                       "' is not FIRST-LAST (two column numbers counted from 1, FIRST before LAST, at most 32767)";
            },
            "FIRST-LAST"));
    app.add_option("INPUT", opt->Inputs, "standard input, which quote always reads")->type_name("-");
    return [opt](CommandContext& ctx) { return RunQuote(ctx, *opt); };
}

}  // namespace

QV_COMMAND("quote", "quote [--column FIRST-LAST] [-]",
           "make every line of standard input a quoted Pascal string with the QuotedStr Expert",
           "Reads standard input (with or without -), makes it the selected block of a scratch unit in the "
           "headless IDE, runs the add-in's QuotedStr Expert on it and prints the unit's text.  Without --column "
           "the whole input is one stream block; with it, a column block over columns FIRST to LAST of every "
           "line.  See docs/quote.md.",
           nullptr, "quorvel quote < Messages.txt\nquorvel quote --column 5-20 < Unit1.pas", SetupQuote);

}  // namespace quorvel
