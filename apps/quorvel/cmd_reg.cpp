// quorvel reg export [KEY] | quorvel reg import FILE.reg
#include <cstdio>
#include <ostream>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/Input.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace quorvel {

namespace {

// Prints the registry store as REGEDIT4 text, or merges a .reg file into it. Each setup function
// gives the parser a shared vector to fill and returns a closure that reads it when the command
// runs. Both commands check their argument count before they load the store. On import the file's
// text goes through AsRegedit4, which calls FromUtf16 for little-endian UTF-16, so the store's
// Import gets 8-bit text.
const char* const kRegedit5Header = "Windows Registry Editor Version 5.00";

// A key given without a root name is taken below HKEY_CURRENT_USER.
void ParseKey(const std::string& text, qv::HKEY& root, std::string& path) {
    // RunExport passes root uninitialised, so a failed split must set both outputs here; the whole
    // text then becomes the path.
    if (!qv::TRegistryStore::SplitRootPath(text, root, path)) {
        root = qv::HKEY_CURRENT_USER;
        path = text;
    }
}

// The text of a file regedit wrote, in UTF-16LE after its byte-order
// mark, as the 8-bit text the registry reads; a character beyond 8 bits or
// a broken UTF-16 sequence is refused with its line.
std::string FromUtf16(std::string_view bytes, const std::string& name) {
    std::string out;
    out.reserve(bytes.size() / 2);
    int line = 1;
    // The caller has already cut off the byte-order mark, so units start at offset 0. With 3
    // bytes, the second round finds i + 1 == 3 and throws instead of reading past the end.
    for (size_t i = 0; i < bytes.size(); i += 2) {
        if (i + 1 == bytes.size())
            throw qv::Exception("\"" + name + "\", line " + std::to_string(line) +
                                ": the text ends in the middle of a UTF-16 character");
        // Low byte first: E9 00 gives 0xE9. Without the unsigned char casts, a signed char E9
        // would widen to a huge value and be refused below.
        const unsigned unit = unsigned(static_cast<unsigned char>(bytes[i])) |
                              unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (unit > 0xFF) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unit);
            throw qv::Exception("\"" + name + "\", line " + std::to_string(line) + ": the character " + code +
                                (unit >= 0xD800 && unit <= 0xDFFF ? " (part of a UTF-16 pair)" : "") +
                                " has no 8-bit form in the registry");
        }
        // Counted after the check, so a refused character is reported on the line it stands in. CR
        // LF counts once, since CR is not counted.
        if (unit == '\n') ++line;
        out += char(unit);
    }
    return out;
}

// A .reg file as REGEDIT4 text: regedit's own "Windows Registry Editor
// Version 5.00" files (UTF-16LE with a byte-order mark, or 8-bit) read as
// the older header would.
std::string AsRegedit4(std::string text, const std::string& name) {
    // FromUtf16 builds its own string before text is overwritten, so the view into text stays
    // valid while it is read.
    if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE') text = FromUtf16(std::string_view(text).substr(2), name);
    else if (text.size() >= 2 && text[0] == '\xFE' && text[1] == '\xFF')
        throw qv::Exception(name + ": UTF-16 big-endian text; regedit writes little-endian, save it as that");
    // The UTF-8 mark must go before the header is compared, or the first line would not match.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    const size_t end = text.find_first_of("\r\n");
    // Only the header's characters are replaced and its line break stays, so later lines keep
    // their numbers. A text without any line break is replaced whole; any other first line is
    // passed on unchanged.
    if (qv::Trim(text.substr(0, end)) == kRegedit5Header)
        text.replace(0, end == std::string::npos ? text.size() : end, "REGEDIT4");
    return text;
}

int RunExport(CommandContext& ctx, const std::vector<std::string>& keys) {
    if (keys.size() > 1) return UsageError(ctx, "reg export takes at most one key");
    auto store = qv::TRegistryStore::Load(ctx.RegistryPath, ctx.RegistryFolderMade);
    if (keys.empty()) {
        *ctx.Out << store->ExportAll();
    } else {
        qv::HKEY root;
        std::string path;
        ParseKey(keys[0], root, path);
        *ctx.Out << store->Export(root, path);
    }
    return 0;
}

int RunImport(CommandContext& ctx, const std::vector<std::string>& files) {
    if (files.size() != 1) return UsageError(ctx, "reg import needs one .reg file");
    auto store = qv::TRegistryStore::Load(ctx.RegistryPath, ctx.RegistryFolderMade);
    const std::string name = InputName(files[0]);
    // Reading and conversion finish before Import is called, so an exception from either leaves
    // the store untouched. The same name serves the messages of both conversion and Import.
    store->Import(AsRegedit4(ReadInput(files[0]), name), name);
    return 0;
}

CommandRun SetupExport(CLI::App& app) {
    // The parser fills the vector after this function has returned; the closure's copy of the
    // pointer keeps it alive until then. A vector also accepts several values, which is why
    // RunExport checks the count.
    auto keys = std::make_shared<std::vector<std::string>>();
    app.add_option("KEY", *keys, "the key to print with its subkeys")->type_name("KEY");
    return [keys](CommandContext& ctx) { return RunExport(ctx, *keys); };
}

CommandRun SetupImport(CLI::App& app) {
    auto files = std::make_shared<std::vector<std::string>>();
    app.add_option("FILE", *files, "the .reg file; - for standard input")->type_name("FILE");
    return [files](CommandContext& ctx) { return RunImport(ctx, *files); };
}

}  // namespace

QV_COMMAND("reg export", "reg export [KEY]", "print the registry (or one KEY) as a REGEDIT4 file",
           "Prints the run's registry, or KEY with its subkeys, as a REGEDIT4 file.  KEY starts with its "
           "root (HKEY_CURRENT_USER\\\\..., HKCU\\\\..., HKEY_CLASSES_ROOT\\\\..., HKCR\\\\...); without one it is "
           "taken below HKEY_CURRENT_USER.  See docs/registry.md.",
           "0  success\n1  the registry file is damaged, or KEY does not exist\n2  a usage error",
           "quorvel reg export 'HKCU\\Software\\Borland\\Delphi\\6.0\\Quorvel' > quorvel.reg", SetupExport);

QV_COMMAND("reg import", "reg import FILE.reg", "merge a .reg file into the registry",
           "Merges FILE (- for standard input) into the run's registry: a REGEDIT4 file, or a \"Windows "
           "Registry Editor Version 5.00\" file as regedit exports it, in UTF-16LE with its byte-order mark or "
           "in 8-bit text.  [-KEY] deletes a key, \"name\"=- a value.  A damaged file is refused with its line "
           "and changes nothing.",
           "0  success\n1  FILE or the registry file is damaged or cannot be read; nothing changed\n"
           "2  a usage error",
           "quorvel reg import quorvel.reg", SetupImport);

}  // namespace quorvel
