// quorvel dfm: converts form files between the text and the binary format
// and prints their component tree.
#include <ostream>

#include "apps/quorvel/Commands.h"
#include "platform/FormFile.h"

namespace quorvel {

namespace {

const char* const kUsage = "dfm FILE [--to text|binary] [-o OUT] | dfm --tree FILE";

void PrintTree(std::ostream& out, const qv::TFormNode& node, int level) {
    out << std::string(size_t(level) * 2, ' ');
    if (!node.Name.empty()) out << node.Name << ": ";
    out << node.ClassName << "\n";
    for (const qv::TFormNode& child : node.Children) PrintTree(out, child, level + 1);
}

int RunDfm(CommandContext& ctx) {
    std::string file, outFile;
    bool tree = false;
    qv::TFormFormat format = qv::TFormFormat::Text;
    const auto& args = ctx.Args;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--tree") {
            tree = true;
        } else if (a == "--to" || a.rfind("--to=", 0) == 0) {
            std::string v;
            if (a == "--to") {
                if (i + 1 >= args.size()) return UsageError(ctx, "--to needs text or binary", kUsage);
                v = args[++i];
            } else {
                v = a.substr(5);
            }
            if (v == "text") format = qv::TFormFormat::Text;
            else if (v == "binary") format = qv::TFormFormat::Binary;
            else return UsageError(ctx, "--to takes text or binary, not '" + v + "'", kUsage);
        } else if (a == "-o") {
            if (i + 1 >= args.size()) return UsageError(ctx, "-o needs a file name", kUsage);
            outFile = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError(ctx, "unknown option " + a, kUsage);
        } else if (file.empty()) {
            file = a;
        } else {
            return UsageError(ctx, "more than one input file", kUsage);
        }
    }
    if (file.empty()) return UsageError(ctx, "no form file given", kUsage);
    if (tree && !outFile.empty()) return UsageError(ctx, "--tree prints to standard output; -o does not apply", kUsage);

    qv::TFormDocument doc = qv::ReadFormFile(file);
    if (tree) {
        PrintTree(*ctx.Out, doc.Root, 0);
        for (const qv::TFormNode& more : doc.MoreRoots) PrintTree(*ctx.Out, more, 0);
        return 0;
    }
    if (!outFile.empty()) {
        qv::WriteFormFileAtomic(outFile, doc, format);
        return 0;
    }
    std::string bytes = qv::WriteForm(doc, format);
    ctx.Out->write(bytes.data(), std::streamsize(bytes.size()));
    ctx.Out->flush();
    return 0;
}

}  // namespace

QV_COMMAND("dfm", kUsage, "Converts a form file (text or binary) to text or binary, or prints its component tree",
           RunDfm);

}  // namespace quorvel
