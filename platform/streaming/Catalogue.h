// The component classes a designed form can hold: the classes of the
// Delphi 6 palette (Standard, Additional, Win32, System and Dialogs pages)
// with their ancestry and usual published properties.  Classes the
// platform implements are used as they are; the others are described
// classes, whose objects keep their published values in a property bag.
// A class name nobody knows becomes a generic component that keeps every
// property it was read with.  A form's own class (TForm1) is a class
// derived at run time from the class its unit declares, or from TForm.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/streaming/TypInfo.h"

namespace qv {

struct TPaletteEntry {
    std::string ClassName;
    std::string Page;     // "Standard", "Additional", "Win32", "System", "Dialogs"
    std::string Package;  // the design-time package that registers it
};

// The palette, page by page in palette order.
const std::vector<TPaletteEntry>& PaletteClasses();

// Every class of the catalogue (palette classes, their ancestors, and the
// classes forms are made of, such as TForm, TTabSheet, TMenuItem, TAction).
// Looking one up registers the catalogue first.
TClass FindCatalogueClass(std::string_view name);

// True for classes that keep every property as read (unknown classes).
bool IsGenericClass(TClass cls);
// The generic class of that name, made on first use (its parent is TComponent).
TClass GenericClass(const std::string& name);

// A form's own class, derived from `parentName` (a catalogue class or another
// run-time form class); TForm when the parent is unknown.  The same name and
// parent give the same class.
TClass DeriveFormClass(const std::string& name, const std::string& parentName = "TForm");
// The ancestor a unit's source declares for className ("TForm1 = class(TForm)"),
// or "" when the unit does not declare it.
std::string DeclaredParentClass(std::string_view unitSource, std::string_view className);
// Adds a published method that does nothing to a run-time class, so event
// properties naming it can be bound, read and written by name.  No effect
// when the class already has a method of that name.
void AddNamedMethod(TClass cls, const std::string& name);

// True for classes made at run time (described, derived and generic
// classes): their published methods are names without code.
bool IsRunTimeClass(TClass cls);

// True when CreateComponent can make an object of the class (platform
// classes that are only ancestors, such as TWinControl, cannot).
bool IsCreatableClass(TClass cls);

// Creates a component of the class (catalogue, run-time or generic) with
// the owner; EComponentError when the class cannot be created.
TComponent* CreateComponent(TClass cls, TComponent* owner);

}  // namespace qv
