// quorvel tokens [--text] FILE: the tokens of a Pascal file, one line each.
#include <ostream>
#include <string>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/Input.h"
#include "addin/sourcetools/QVPasParser.h"

namespace quorvel {
namespace {

// Appends the text so that one token stays on one output line and in one column: control
// characters and bytes above 126 become escapes, and a backslash is doubled so that it can't be
// taken for the start of one. The loop reads unsigned char because a negative char would give a
// negative index into kHex.
void AppendEscaped(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c >= 32 && c <= 126) {
                out += char(c);
            } else {
                // Two digits are written whatever the value: byte 0xE9 gives \xE9, from kHex[14]
                // and kHex[9], and byte 1 gives \x01.
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
    }
}

struct TokensOptions {
    bool WithText = false;
    bool AssumePascal = false;
    // A list although one file is read, so that RunTokens can refuse a second name with its own
    // message and the usage status.
    std::vector<std::string> Files;
};

int RunTokens(CommandContext& ctx, const TokensOptions& opt) {
    if (opt.Files.empty()) return UsageError(ctx, "tokens needs a file name");
    if (opt.Files.size() > 1) return UsageError(ctx, "tokens reads one file");
    const std::string& path = opt.Files[0];
    const bool withText = opt.WithText;
    // Read before the name is checked, so a failure to read is reported ahead of a wrong
    // extension; an exception from here ends in RunCommand as status 1.
    const std::string text = ReadInput(path);
    if (!opt.AssumePascal && !IsStandardInput(path) && !IsPascalSourceName(path)) {
        *ctx.Err << "quorvel: " << path << ": not a Pascal source (" << PascalExtensionList()
                 << "); --assume-pascal reads it anyway\n";
        return 1;
    }
    // The string's own terminating NUL ends the text when the file holds none.
    qv::TQVPasParser parser;
    parser.SetText(text.c_str());
    std::string out;
    // The end is tested after the line is built, so tkEndOfText gets a line too and even an empty
    // file prints one.
    do {
        parser.Next();
        const qv::TQVPasToken& t = parser.Token();
        out += qv::PasTokenKindName(t.Kind);
        out += '\t' + std::to_string(t.Start) + '\t' + std::to_string(t.Length) + '\t' + std::to_string(t.Line);
        if (withText) {
            out += '\t';
            AppendEscaped(out, t.View());
        }
        out += '\n';
        // Output goes out in pieces of about 60,000 bytes, so the listing of a large file is not
        // held in memory whole.
        if (out.size() > 60000) {
            ctx.Out->write(out.data(), std::streamsize(out.size()));
            out.clear();
        }
    } while (parser.Token().Kind != qv::tkEndOfText);
    ctx.Out->write(out.data(), std::streamsize(out.size()));
    ctx.Out->flush();
    // A failed write, such as on a full disk, shows in the stream state after the flush and gives
    // status 1.
    return ctx.Out->good() ? 0 : 1;
}

// The flags are bound to fields of the shared options, which the returned function keeps alive; it
// must run after the parse has filled them.
CommandRun SetupTokens(CLI::App& app) {
    auto opt = std::make_shared<TokensOptions>();
    app.add_flag("--text", opt->WithText, "add each token's text, escaped, as a fifth column");
    app.add_flag("--assume-pascal", opt->AssumePascal, "read FILE as Pascal whatever its extension");
    app.add_option("FILE", opt->Files, "the file; - for standard input")->type_name("FILE");
    return [opt](CommandContext& ctx) { return RunTokens(ctx, *opt); };
}

}  // namespace

QV_COMMAND("tokens", "tokens [--text] FILE [--assume-pascal]",
           "print the Pascal tokens of FILE: kind, start, length, line",
           "Prints the tokens of a Pascal source as the add-in's tokenizer reads them, one a line: the kind, "
           "the byte offset, the length and the line (counted from 1), separated by tabs, and with --text the "
           "token's text with \\r, \\n, \\t, \\\\ and \\xHH escapes.  The list ends with tkEndOfText.\n\n"
           "FILE is a Pascal source (.pas, .pp, .p, .lpr, .dpr, .dpk, .inc), any file with --assume-pascal, "
           "or - for standard input.  See docs/tokens.md.",
           nullptr, "quorvel tokens --text Unit1.pas\ncat Unit1.pas | quorvel tokens -", SetupTokens);

}  // namespace quorvel
