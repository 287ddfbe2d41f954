// Property access by name for the property-correction expert and the
// comment striper's dialog: is a component a kind of a named class, does
// it publish a property, read an enumeration property as a Boolean, and
// follow a dotted path of object properties to the property it names.
#pragma once

#include <string>

#include "platform/rtl/System.h"

namespace qv {

// True when obj's class publishes a property of that name (any type).
bool HasProperty(TObject* obj, const std::string& name);
// The Boolean value of an enumeration property: its identifier in upper
// case must be FALSE or TRUE; any other raises Exception with the property
// name in the message.  An unknown name raises EPropertyError.
bool GetBooleanProperty(TObject* obj, const std::string& name);
// False for nil; otherwise whether obj's class or an ancestor is named
// className (ASCII case ignored).
bool InheritsFromClassName(TObject* obj, const std::string& className);
// Follows path "A.B.C" from obj: on true, obj is the object owning the last
// property and path its bare name; false when an object on the way is nil
// (obj is then nil and path the rest).  An unknown object property raises
// EPropertyError.
bool ResolvePropertyPath(TObject*& obj, std::string& path);

}  // namespace qv
