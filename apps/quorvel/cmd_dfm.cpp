// quorvel dfm: converts form files between the text and the binary format
// (one to standard output or a file, several in place with backups), prints
// their component tree, and reads one property of a live form.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/Input.h"
#include "host/HostEditor.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/FormLoader.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/TypInfo.h"

namespace quorvel {

namespace {

// Converts, lists or queries form files, with the mode chosen by the options. RunDfm refuses
// conflicting options first and then tries the modes in turn: one property, in place, tree, output
// file, standard output. Conversion and tree work on parsed nodes, while GetValue builds a live
// form whose published properties answer through type information. For what the live classes
// cannot give, it writes the form back to nodes, finds the component with FindNode and turns the
// value into text with KeptValueText. FindNode searches depth first, ignoring letter case, and
// returns a pointer into the given tree, which must outlive it.
const qv::TFormNode* FindNode(const qv::TFormNode& node, const std::string& name) {
    if (qv::SameText(node.Name, name)) return &node;
    for (const qv::TFormNode& child : node.Children)
        if (const qv::TFormNode* found = FindNode(child, name)) return found;
    return nullptr;
}

// A value kept as read (a property the component's class does not publish)
// in the notation GetPropValue gives published ones; none for values that
// have no one-line text (lists, collections, binary data).
std::optional<std::string> KeptValueText(const qv::TFormValue& v) {
    using K = qv::TFormValueKind;
    // An empty string is a real value here, so kinds without a one-line text return nullopt
    // instead, and the callers make an error of that.
    switch (v.Kind) {
        case K::Integer: return qv::IntToStr(v.AsInteger());
        case K::Extended: case K::Single: case K::Double: case K::Date: return qv::FloatToText(v.AsFloat());
        case K::String: case K::UTF8String: case K::WString: return qv::FormStringText(v);
        case K::Ident: return v.AsBytes();
        case K::False: return std::string("False");
        case K::True: return std::string("True");
        case K::Nil: return std::string("nil");
        // Members are joined by commas without brackets: akLeft and akTop give "akLeft,akTop", and
        // an empty set gives an empty string.
        case K::Set: {
            std::string out;
            for (const std::string& id : v.AsSet()) out += (out.empty() ? "" : ",") + id;
            return out;
        }
        default: return std::nullopt;
    }
}

// The value of PATH ("Button1.Font.Size", ".Caption" for the root) as
// GetPropValue with prefer strings gives it; component references by name,
// lists of strings one item per line.
std::string GetValue(const std::string& path, const std::string& file) {
    // RunDfm has made sure that there is a dot with something after it. "Button1.Font.Size" splits
    // into "Button1" and "Font.Size", and ".Caption" into an empty name and "Caption".
    size_t dot = path.find('.');
    const std::string componentName = path.substr(0, dot);
    std::string property = path.substr(dot + 1);

    qv::TFormLoadOptions options;
    options.KeepUnconvertible = true;
    // The unit next to the form file declares the form's ancestor
    // (TDataModule1 = class(TDataModule)); without it the form is a TForm.
    if (size_t dot = file.find_last_of("./\\"); dot != std::string::npos && file[dot] == '.') {
        // The search stops at the last dot or slash, and only a dot counts as the start of an
        // extension. dir/Form1.dfm leads to dir/Form1.pas, while for dir.d/Form1 no unit is looked
        // for.
        try {
            qv::TryReadFileBytes(file.substr(0, dot) + ".pas", options.UnitSource);
        } catch (const std::exception&) {
            options.UnitSource.clear();  // an unreadable unit is no unit
        }
    }
    std::unique_ptr<qv::TLiveForm> form = qv::TLiveForm::LoadFile(file, options);
    qv::TComponent* root = form->Root();
    qv::TComponent* component = root;
    // An empty name and the root's own name both mean the root; anything else must be found among
    // the nested components.
    if (!componentName.empty() && !qv::SameText(componentName, root->Name())) {
        component = qv::FindNestedComponent(root, componentName);
        if (!component) throw qv::Exception(file + ": the form has no component named " + componentName);
    }
    // The path walked so far, used only in error messages; it grows with each owned component
    // entered below.
    std::string shown = componentName.empty() ? root->Name() : componentName;
    // Names before the property may go on through owned components, such
    // as the controls of an inline frame (Frame11.Edit1.Text).
    for (size_t at; (at = property.find('.')) != std::string::npos;) {
        // For Frame11.Edit1.Text the component is Frame11 and the property "Edit1.Text". Edit1 is
        // not a property of the frame but a component it owns, so the walk moves to it and leaves
        // "Text".
        const std::string head = property.substr(0, at);
        // A published property is preferred to an owned component of the same name, so the walk
        // ends at the first name that is a property.
        qv::TComponent* owned = qv::GetPropInfo(component, head) ? nullptr : component->FindComponent(head);
        if (!owned) break;
        component = owned;
        shown += "." + head;
        property.erase(0, at + 1);
    }

    // Walk the object properties to the one that owns the last name.
    qv::TObject* obj = component;
    // rest is consumed name by name, while property keeps the whole path for the messages and for
    // the lookup in the written form. With "Font.Size", obj moves to the font and rest becomes
    // "Size".
    std::string rest = property;
    bool published = true;
    for (size_t at; published && (at = rest.find('.')) != std::string::npos; rest.erase(0, at + 1)) {
        const qv::TPropInfo* p = qv::GetPropInfo(obj, rest.substr(0, at));
        if (!p || p->Kind != qv::TTypeKind::tkClass) {
            // The loop's erase still runs once after this, which does no harm: rest is not used
            // again when published is false.
            published = false;
        } else if (!(obj = p->GetObj(obj))) {
            // The length covers the names already walked plus the current one. For property
            // "A.B.C" with rest "B.C" and at 1 it is 5 - 3 + 1 = 3, so the message names "A.B".
            throw qv::Exception(file + ": " + shown + "." + property.substr(0, property.size() - rest.size() + at) +
                                " is nil");
        }
    }
    const qv::TPropInfo* p = published ? qv::GetPropInfo(obj, rest) : nullptr;
    // A value that did not fit its property (Left = 'abc') is kept as read:
    // it is printed as the file holds it, not as the property's default.
    for (const std::string& keptName : form->KeptProperties(component))
        if (qv::SameText(keptName, property)) p = nullptr;
    // Two cases arrive here: a name that is not published, and a value that did not fit its
    // property. Both are answered from the form written back as nodes.
    if (!p) {
        // node, kept and lines point into this local tree, so their text has to be copied out
        // before the function returns.
        qv::TFormNode written = form->Write();
        const qv::TFormNode* node = component == root ? &written : FindNode(written, component->Name());
        // The whole dotted path is looked up as one name, since form files store nested properties
        // that way, as in Font.Height.
        const qv::TFormValue* kept = node ? node->FindProperty(property) : nullptr;
        // Form files keep string lists under a name such as Lines.Strings. That name is tried only
        // when the plain property is absent.
        if (const qv::TFormValue* lines = node && !kept ? node->FindProperty(property + ".Strings") : nullptr;
            lines && lines->Kind == qv::TFormValueKind::List) {
            // A list of strings of a class unknown here, kept as read.
            std::string out;
            const auto& items = lines->AsList();
            for (size_t i = 0; i < items.size(); ++i) {
                std::optional<std::string> text = KeptValueText(items[i]);
                if (!text) throw qv::Exception(file + ": " + shown + "." + property + " is no list of strings");
                out += (i ? "\n" : "") + *text;
            }
            return out;
        }
        if (!kept) throw qv::Exception(file + ": " + shown + " has no property " + property);
        std::optional<std::string> text = KeptValueText(*kept);
        if (!text) throw qv::Exception(file + ": " + shown + "." + property + " holds " +
                                       qv::FormValueKindName(kept->Kind) + " data that has no one-line value");
        return *text;
    }
    // An object has no text of its own. A nil reference, a component and a string list each have
    // an agreed answer; any other object is refused with a hint to name one of its properties.
    if (p->Kind == qv::TTypeKind::tkClass) {
        qv::TObject* value = p->GetObj(obj);
        if (!value) return "nil";
        if (value->Is<qv::TComponent>()) return static_cast<qv::TComponent*>(value)->Name();
        if (value->Is<qv::TStrings>()) {
            auto* lines = static_cast<qv::TStrings*>(value);
            std::string out;
            for (int i = 0; i < lines->Count(); ++i) out += (i ? "\n" : "") + lines->Strings(i);
            return out;
        }
        throw qv::Exception(file + ": " + shown + "." + property + " is an object (" + value->ClassName() +
                            "): name one of its properties, such as " + shown + "." + property + ".Name");
    }
    // rest is now a single name and obj the object that has it. Passing true asks for names
    // instead of ordinals, so an enumerated value reads like alClient and not like a number.
    return qv::GetPropValue(obj, rest, true).AsString();
}

// Indents by two blanks a level, so a grandchild of the root starts after four. A node without a
// name prints its class alone.
void PrintTree(std::ostream& out, const qv::TFormNode& node, int level) {
    out << std::string(size_t(level) * 2, ' ');
    if (!node.Name.empty()) out << node.Name << ": ";
    out << node.ClassName << "\n";
    for (const qv::TFormNode& child : node.Children) PrintTree(out, child, level + 1);
}

struct DfmOptions {
    std::string OutFile, GetPath, To;
    bool Tree = false, InPlace = false;
    std::vector<std::string> Files;
};

// The same file, as far as the file system can tell.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // When the output file does not exist yet, the error goes into ec and the result is false, so
    // a new file counts as a different one. Two spellings of one path, or a link to it, compare as
    // the same file.
    return std::filesystem::equivalent(a, b, ec);
}

int RunDfm(CommandContext& ctx, const DfmOptions& opt) {
    const bool get = !opt.GetPath.empty();
    // Everything but "binary" means text, including the empty string of an option not given. The
    // check in SetupDfm keeps other words from getting this far.
    const qv::TFormFormat format = opt.To == "binary" ? qv::TFormFormat::Binary : qv::TFormFormat::Text;
    if (opt.Files.empty()) return UsageError(ctx, "no form file given");
    if (opt.Files.size() > 1 && !opt.InPlace) return UsageError(ctx, "more than one input file");
    if (opt.Tree && !opt.OutFile.empty()) return UsageError(ctx, "--tree prints to standard output; -o does not apply");
    if (get && (opt.Tree || !opt.OutFile.empty()))
        return UsageError(ctx, "--get prints one value; --tree and -o do not apply");
    if (opt.InPlace && (opt.Tree || get || !opt.OutFile.empty()))
        return UsageError(ctx, "--in-place rewrites each FILE; --tree, --get and -o do not apply");
    if (opt.InPlace && opt.To.empty()) return UsageError(ctx, "--in-place needs --to text or --to binary");
    // Standard input has no path to rewrite, and GetValue loads its form by file name, so "-" is
    // refused for both.
    for (const std::string& file : opt.Files)
        if (IsStandardInput(file) && (opt.InPlace || get))
            return UsageError(ctx, std::string(get ? "--get" : "--in-place") + " needs a form file, not -");
    if (get) {
        const std::string& getPath = opt.GetPath;
        size_t dot = getPath.find('.');
        // Refuses "Caption" (no dot), "Button1." (nothing after the dot) and "Button1.Font." (an
        // empty last name). ".Caption" passes, with its dot at 0.
        if (dot == std::string::npos || dot + 1 >= getPath.size() || getPath.back() == '.')
            return UsageError(ctx, "'" + getPath + "' is not a property path: write Component.Property, or .Property for the form");
        *ctx.Out << GetValue(getPath, opt.Files[0]) << "\n";
        return 0;
    }
    auto read = [](const std::string& file) {
        return IsStandardInput(file) ? qv::ReadForm(ReadInput(file), InputName(file)) : qv::ReadFormFile(file);
    };
    if (opt.InPlace) {
        // Every file must read before any is written.
        std::vector<std::string> converted;
        // The conversion is done in this first pass too, so a form that reads but cannot be
        // written in the new format also stops the run before the first file changes. All results
        // are held in memory until then.
        for (const std::string& file : opt.Files) converted.push_back(qv::WriteForm(read(file), format));
        for (size_t i = 0; i < opt.Files.size(); ++i) qv::SaveWithBackup(opt.Files[i], converted[i]);
        return 0;
    }
    const std::string& file = opt.Files[0];
    qv::TFormDocument doc = read(file);
    if (opt.Tree) {
        PrintTree(*ctx.Out, doc.Root, 0);
        // A document can hold further roots after the first; each starts again at the left margin.
        for (const qv::TFormNode& more : doc.MoreRoots) PrintTree(*ctx.Out, more, 0);
        return 0;
    }
    if (!opt.OutFile.empty()) {
        // Written over its own input, the file keeps its backup as the IDE's converter does.
        if (!IsStandardInput(file) && SameFile(file, opt.OutFile)) qv::SaveWithBackup(opt.OutFile, qv::WriteForm(doc, format));
        else qv::WriteFormFileAtomic(opt.OutFile, doc, format);
        return 0;
    }
    // The terminal test applies only when the context really writes to std::cout, since another
    // stream says nothing about the descriptor. It comes before the conversion, so nothing has
    // been written when it refuses.
    if (format == qv::TFormFormat::Binary && ctx.Out == &std::cout && ::isatty(STDOUT_FILENO)) {
        *ctx.Err << "quorvel: a binary form is not written to a terminal: give -o FILE or redirect the output\n";
        return 1;
    }
    std::string bytes = qv::WriteForm(doc, format);
    // Written by length and unformatted, so zero bytes in a binary form go out like the others.
    ctx.Out->write(bytes.data(), std::streamsize(bytes.size()));
    ctx.Out->flush();
    return 0;
}

CommandRun SetupDfm(CLI::App& app) {
    auto opt = std::make_shared<DfmOptions>();
    NeedsValue(app.add_option("--to", opt->To, "the format to write (text when not given)"), "text or binary")
        ->type_name("text|binary")
        ->check(ValueCheck(
            [](const std::string& v) -> std::string {
                // An empty string tells the parser that the value is accepted; any other text is
                // the error it reports.
                return v == "text" || v == "binary" ? "" : "takes text or binary, not '" + v + "'";
            },
            "text|binary"));
    NeedsValue(app.add_option("-o", opt->OutFile, "write the form to OUT (a backup is kept when OUT is FILE)"),
               "a file name")
        ->type_name("OUT");
    app.add_flag("--in-place", opt->InPlace, "rewrite each FILE, its old content kept as .~dfm");
    app.add_flag("--tree", opt->Tree, "print the component tree: Name: TClass, two blanks a level");
    NeedsValue(app.add_option("--get", opt->GetPath, "print one property: Button1.Font.Size, .Caption"),
               "a property path")
        ->type_name("PATH");
    // The list may stay empty as far as the parser is concerned; RunDfm reports a missing file
    // itself.
    app.add_option("FILE", opt->Files, "form files (text or binary); - for standard input")->type_name("FILE");
    return [opt](CommandContext& ctx) { return RunDfm(ctx, *opt); };
}

}  // namespace

// The null pointer stands in the place where other commands pass the text on their exit codes.
QV_COMMAND("dfm",
           "dfm FILE [--to text|binary] [-o OUT]\n"
           "       quorvel dfm --to text|binary --in-place FILE...\n"
           "       quorvel dfm --tree FILE | quorvel dfm --get PATH FILE",
           "convert form files between text and binary, print their tree or one property",
           "Reads a Delphi form file, text or binary (- reads standard input), and writes it in the format of "
           "--to (text when not given) to standard output or to OUT; a binary form is not written to a "
           "terminal.  With --in-place every FILE is converted and rewritten, its previous content kept as "
           "the IDE's backup (Form1.~dfm), as the IDE's own form converter does; nothing is written unless "
           "every FILE reads.\n\n"
           "--tree prints the component tree; --get prints one property of the live form, read by name as "
           "the add-in reads it.  See docs/form-files.md and docs/components.md.",
           nullptr,
           "quorvel dfm Form1.dfm --to binary -o Form1.bin\nquorvel dfm --to text --in-place *.dfm\n"
           "quorvel dfm --get Button1.Caption Form1.dfm",
           SetupDfm);

}  // namespace quorvel
