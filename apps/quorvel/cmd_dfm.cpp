// quorvel dfm: converts form files between the text and the binary format,
// prints their component tree, and reads one property of a live form.
#include <memory>
#include <optional>
#include <ostream>

#include "apps/quorvel/Commands.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/FormLoader.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/TypInfo.h"

namespace quorvel {

namespace {

const char* const kUsage = "dfm FILE [--to text|binary] [-o OUT] | dfm --tree FILE | dfm --get PATH FILE";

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
    switch (v.Kind) {
        case K::Integer: return qv::IntToStr(v.AsInteger());
        case K::Extended: case K::Single: case K::Double: case K::Date: return qv::FloatToText(v.AsFloat());
        case K::String: case K::UTF8String: case K::WString: return qv::FormStringText(v);
        case K::Ident: return v.AsBytes();
        case K::False: return std::string("False");
        case K::True: return std::string("True");
        case K::Nil: return std::string("nil");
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
    size_t dot = path.find('.');
    const std::string componentName = path.substr(0, dot);
    std::string property = path.substr(dot + 1);

    qv::TFormLoadOptions options;
    options.KeepUnconvertible = true;
    // The unit next to the form file declares the form's ancestor
    // (TDataModule1 = class(TDataModule)); without it the form is a TForm.
    if (size_t dot = file.find_last_of("./\\"); dot != std::string::npos && file[dot] == '.') {
        try {
            qv::TryReadFileBytes(file.substr(0, dot) + ".pas", options.UnitSource);
        } catch (const std::exception&) {
            options.UnitSource.clear();  // an unreadable unit is no unit
        }
    }
    std::unique_ptr<qv::TLiveForm> form = qv::TLiveForm::LoadFile(file, options);
    qv::TComponent* root = form->Root();
    qv::TComponent* component = root;
    if (!componentName.empty() && !qv::SameText(componentName, root->Name())) {
        component = qv::FindNestedComponent(root, componentName);
        if (!component) throw qv::Exception(file + ": the form has no component named " + componentName);
    }
    const std::string shown = componentName.empty() ? root->Name() : componentName;

    // Walk the object properties to the one that owns the last name.
    qv::TObject* obj = component;
    std::string rest = property;
    bool published = true;
    for (size_t at; published && (at = rest.find('.')) != std::string::npos; rest.erase(0, at + 1)) {
        const qv::TPropInfo* p = qv::GetPropInfo(obj, rest.substr(0, at));
        if (!p || p->Kind != qv::TTypeKind::tkClass) {
            published = false;
        } else if (!(obj = p->GetObj(obj))) {
            throw qv::Exception(file + ": " + shown + "." + property.substr(0, property.size() - rest.size() + at) +
                                " is nil");
        }
    }
    const qv::TPropInfo* p = published ? qv::GetPropInfo(obj, rest) : nullptr;
    if (!p) {
        qv::TFormNode written = form->Write();
        const qv::TFormNode* node = component == root ? &written : FindNode(written, component->Name());
        const qv::TFormValue* kept = node ? node->FindProperty(property) : nullptr;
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
    return qv::GetPropValue(obj, rest, true).AsString();
}

void PrintTree(std::ostream& out, const qv::TFormNode& node, int level) {
    out << std::string(size_t(level) * 2, ' ');
    if (!node.Name.empty()) out << node.Name << ": ";
    out << node.ClassName << "\n";
    for (const qv::TFormNode& child : node.Children) PrintTree(out, child, level + 1);
}

int RunDfm(CommandContext& ctx) {
    std::string file, outFile, getPath;
    bool tree = false, get = false;
    qv::TFormFormat format = qv::TFormFormat::Text;
    const auto& args = ctx.Args;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--tree") {
            tree = true;
        } else if (a == "--get") {
            if (i + 1 >= args.size()) return UsageError(ctx, "--get needs a property path", kUsage);
            get = true;
            getPath = args[++i];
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
    if (get && (tree || !outFile.empty()))
        return UsageError(ctx, "--get prints one value; --tree and -o do not apply", kUsage);
    if (get) {
        size_t dot = getPath.find('.');
        if (dot == std::string::npos || dot + 1 >= getPath.size() || getPath.back() == '.')
            return UsageError(ctx, "'" + getPath + "' is not a property path: write Component.Property, or .Property for the form", kUsage);
        *ctx.Out << GetValue(getPath, file) << "\n";
        return 0;
    }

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

QV_COMMAND("dfm", kUsage,
           "Converts a form file (text or binary) to text or binary, prints its component tree, or prints the value "
           "of one property",
           RunDfm);

}  // namespace quorvel
