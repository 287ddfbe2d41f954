// Live forms: a component tree built from a form file's tree, and written
// back to one.  Reading creates every component with the root as owner and
// the nesting of the file as parents, sets the published properties it
// knows, binds event properties by name to the published methods of the
// form's class, and keeps everything else (unknown properties, handlers of
// a class without code, references it cannot resolve) exactly as read, so
// that writing a form that was read gives the same file.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/streaming/FormFile.h"

namespace qv {

struct TFormLoadOptions {
    // The source of the form's unit: its class declaration
    // ("TForm1 = class(TForm)") gives the ancestor of the form's class.
    std::string UnitSource;
    // The class of the root when it is known (a form class of the add-in
    // with its published handlers); it must be creatable.
    TClass RootClass = nullptr;
    // A value that does not fit its property is kept as read instead of
    // being an error (for files of other dialects, such as Lazarus forms).
    bool KeepUnconvertible = false;
    TComponent* Owner = nullptr;  // owner of the root
    // Remember the values as read so that Write() gives back the file as it
    // was, changed values aside.  A form that is never written back (a
    // dialog read from its description) is built faster without; its
    // Write() then gives every stored value as the form holds it.
    bool KeepForWriting = true;
};

class TLiveForm {
public:
    // Builds the live form; EFormFileError naming the file, the component
    // and the property on a bad value (nothing is left half built).
    static std::unique_ptr<TLiveForm> Load(const TFormDocument& doc, const std::string& fileName,
                                           const TFormLoadOptions& options = {});
    // The same from the bytes of a form file; errors in a text file also
    // give the line ("Unit1.dfm(12): Button1.Left: ...").
    static std::unique_ptr<TLiveForm> LoadText(std::string_view bytes, const std::string& fileName,
                                               const TFormLoadOptions& options = {});
    static std::unique_ptr<TLiveForm> LoadFile(const std::string& path, const TFormLoadOptions& options = {});
    ~TLiveForm();
    TLiveForm(const TLiveForm&) = delete;
    TLiveForm& operator=(const TLiveForm&) = delete;

    TComponent* Root() const { return root_; }
    // Gives up ownership of the root (the caller frees it).
    TComponent* ReleaseRoot();

    // The form as a form-file tree: stored, non-default properties, in the
    // order the file had them (new ones after), unknown ones as read.
    TFormNode Write() const;
    // The document read, with its root replaced by Write().
    TFormDocument WriteDocument() const;

    // Components in file order (the root first), as the tree nests them.
    std::vector<TComponent*> ComponentsInOrder() const;
    // True for the root and the components the form holds (read or adopted).
    bool Holds(const TComponent* c) const;
    // Makes a component created after reading part of the written form,
    // nested under `streamParent` (nil: where its parent or owner puts it).
    void Adopt(TComponent* component, TComponent* streamParent = nullptr);
    // Where c is written: the component it is nested in (nil for the root
    // and for components the form does not hold).
    TComponent* StreamParentOf(const TComponent* c) const;
    // A component was renamed: references to it among the values kept as
    // read ("DataSource = Source1", "Source1.Field" inside collections of
    // classes unknown here) name it anew.  Resolved references follow by
    // themselves.
    void RenameKeptReferences(const std::string& oldName, const std::string& newName);
    // The properties of c kept as read because they could not be applied.
    std::vector<std::string> KeptProperties(const TComponent* c) const;

    const std::string& FileName() const { return fileName_; }

private:
    TLiveForm() = default;
    static std::unique_ptr<TLiveForm> LoadFrom(const TFormDocument& doc, const std::string& fileName,
                                               const TFormLoadOptions& options, std::string_view text);
    struct TInfo {
        uint8_t Flags = 0;
        int64_t ChildPos = 0;
        std::string ClassName;  // as the file spells it
        TComponent* StreamParent = nullptr;
        uint64_t Seq = 0;
        TFormProperties Original;                    // as read, in file order
        std::vector<bool> Kept;                      // per Original entry: kept as read
        std::map<std::string, TFormValue> Snapshot;  // upper-case name -> value right after reading
        std::map<std::string, TFormValue> KeptLive;  // the same for properties kept as read that exist
    };
    class TWatcher;
    friend class TFormReaderImpl;
    void Forget(TComponent* c);
    using TChildrenIndex = std::map<const TComponent*, std::vector<TComponent*>>;
    TFormNode WriteNode(TComponent* c, const TChildrenIndex& children) const;
    // The components written inside each component, in order.
    TChildrenIndex ChildrenIndex() const;
    TComponent* DefaultStreamParent(TComponent* c) const;

    TComponent* root_ = nullptr;
    std::string fileName_;
    TFormDocument doc_;
    std::map<const TComponent*, TInfo> info_;
    uint64_t nextSeq_ = 0;
    std::unique_ptr<TWatcher> watcher_;
};

// The text of a string value (wide strings as UTF-8); none for values of
// other kinds.
std::optional<std::string> FormStringText(const TFormValue& value);

// The stored properties of an object as form-file entries ("Font.Name",
// "Items.Strings"), in declaration order, defaults left out.  Component
// references and handlers are named relative to root.
TFormProperties EncodeProperties(TObject* obj, TComponent* root);
// One property (dotted) as a form-file value, default or not; none when
// the path names no property or a value that is not written as one.
std::optional<TFormValue> EncodeProperty(TObject* obj, const std::string& path, TComponent* root);

}  // namespace qv
