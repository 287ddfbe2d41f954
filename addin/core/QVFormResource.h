// Reading the add-in's dialogs from their form descriptions: the library's
// resource FORM:<ClassName>, with event handlers bound by name to the
// published methods of the form's class.
#pragma once

#include <memory>
#include <string>

#include "addin/core/QVExpert.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/FormLoader.h"
#include "platform/rtl/Resources.h"

namespace qv {

// A new form of class F read from FORM:<F's class name>, owned by Owner.
// A missing resource raises the platform's resource error, a bad
// description the form-file error.
template <class F>
F* ReadFormResource(TComponent* owner) {
    // The description is read once per class; each dialog is built anew.
    static const TFormDocument doc = [] {
        const std::string name = F::StaticClass().Name;
        TResourceStream stream(AddinModule(), name, "FORM");
        const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size()));
        return ReadForm(bytes, name);
    }();
    TFormLoadOptions options;
    options.RootClass = &F::StaticClass();
    options.Owner = owner;
    options.KeepForWriting = false;
    std::unique_ptr<TLiveForm> live = TLiveForm::Load(doc, F::StaticClass().Name, options);
    std::unique_ptr<F> form(static_cast<F*>(live->ReleaseRoot()));
    return form.release();
}

// The component of that name and class on the form; a description that
// lacks it is an error naming both.
template <class C>
C* NamedComponent(TComponent* form, const char* name) {
    auto* c = dynamic_cast<C*>(form->FindComponent(name));
    if (!c)
        throw Exception(std::string("The form ") + form->ClassType()->Name + " has no " + C::StaticClass().Name +
                        " " + name);
    return c;
}

}  // namespace qv
