// quorvel quote [--column FIRST-LAST]: the text on standard input becomes
// the selected block of a scratch unit with a form in the headless IDE; the
// add-in's "QuotedStr Expert" command runs on it and the unit's text is
// printed.  Without --column the whole input is one stream block; with it,
// a column block over columns FIRST to LAST of every line.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "apps/quorvel/Commands.h"
#include "platform/rtl/Streams.h"
#include "apps/quorvel/HostSession.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "host/HostModules.h"
#include "platform/vcl/Forms.h"
#include "platform/rtl/SysUtils.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

const char* const kUsage = "quote [--column FIRST-LAST]";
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

// A folder of its own for the scratch unit, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "quorvel-quote-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw qv::Exception("cannot make a scratch folder in " + fs::temp_directory_path().string());
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path Write(const std::string& name, const std::string& text) const {
        const fs::path file = path_ / name;
        std::ofstream out(file, std::ios::binary);
        out << text;
        out.close();
        if (!out) throw qv::Exception("cannot write " + file.string());
        return file;
    }

private:
    fs::path path_;
};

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

int RunQuote(CommandContext& ctx) {
    bool column = false;
    ColumnRange columns;
    for (size_t i = 0; i < ctx.Args.size(); ++i) {
        std::string arg = ctx.Args[i], value;
        if (arg == "--column") {
            if (i + 1 >= ctx.Args.size()) return UsageError(ctx, "--column needs FIRST-LAST", kUsage);
            value = ctx.Args[++i];
        } else if (arg.rfind("--column=", 0) == 0) {
            value = arg.substr(9);
        } else {
            return UsageError(ctx, "unknown argument '" + arg + "'", kUsage);
        }
        if (column) return UsageError(ctx, "--column is given twice", kUsage);
        if (!ParseColumns(value, columns)) {
            *ctx.Err << "quorvel: --column '" << value
                     << "' is not FIRST-LAST (two column numbers counted from 1, FIRST before LAST, at most 32767)\n";
            return 1;
        }
        column = true;
    }

    std::string input;
    try {
        input = qv::ReadStandardInput();
    } catch (const qv::EStreamError& e) {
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
        struct RestoreDriver {
            qv::THostIDE& Host;
            ~RestoreDriver() { Host.App().SetDialogDriver(nullptr); }
        } restore{host};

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

}  // namespace

QV_COMMAND("quote", kUsage,
           "make every line of standard input a quoted Pascal string with the add-in's QuotedStr Expert",
           RunQuote);

}  // namespace quorvel
