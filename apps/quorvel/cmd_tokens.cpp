// quorvel tokens [--text] FILE: the tokens of a Pascal file, one line each.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "apps/quorvel/Commands.h"
#include "addin/sourcetools/QVPasParser.h"
#include "platform/rtl/Streams.h"

namespace quorvel {
namespace {

const char* const kUsage = "tokens [--text] FILE";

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
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
    }
}

int RunTokens(CommandContext& ctx) {
    bool withText = false;
    std::string path;
    for (const std::string& arg : ctx.Args) {
        if (arg == "--text") withText = true;
        else if (arg.size() > 1 && arg[0] == '-') return UsageError(ctx, "unknown option " + arg, kUsage);
        else if (path.empty()) path = arg;
        else return UsageError(ctx, "tokens reads one file", kUsage);
    }
    if (path.empty()) return UsageError(ctx, "tokens needs a file name", kUsage);

    std::string text;
    try {
        text = qv::ReadFileBytes(path);
    } catch (const qv::EFOpenError& e) {
        *ctx.Err << "quorvel: cannot read " << path << ": " << e.Reason << "\n";
        return 1;
    }
    // The string's own terminating NUL ends the text when the file holds none.
    qv::TQVPasParser parser;
    parser.SetText(text.c_str());
    std::string out;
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
        if (out.size() > 60000) {
            ctx.Out->write(out.data(), std::streamsize(out.size()));
            out.clear();
        }
    } while (parser.Token().Kind != qv::tkEndOfText);
    ctx.Out->write(out.data(), std::streamsize(out.size()));
    ctx.Out->flush();
    return ctx.Out->good() ? 0 : 1;
}

}  // namespace

QV_COMMAND("tokens", kUsage, "prints the Pascal tokens of FILE: kind, start, length, line (--text: and text)",
           RunTokens);

}  // namespace quorvel
