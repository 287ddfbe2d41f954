/*
 * Looks up properties by name and follows dotted paths, so that a rule can reach into nested
 * objects.
 */
#include "addin/correction/QVRTTILib.h"

#include "platform/rtl/SysUtils.h"
#include "platform/streaming/TypInfo.h"

namespace qv {

bool HasProperty(TObject* obj, const std::string& name) { return GetPropInfo(obj, name) != nullptr; }

bool GetBooleanProperty(TObject* obj, const std::string& name) {
    std::string ident = UpperCase(GetEnumProp(obj, name));
    if (ident == "FALSE") return false;
    if (ident == "TRUE") return true;
    throw Exception(FormatSD("对象的%s属性不是布尔属性", {name}));
}

bool InheritsFromClassName(TObject* obj, const std::string& className) {
    return obj && InheritsFromName(obj->ClassType(), className);
}

bool ResolvePropertyPath(TObject*& obj, std::string& path) {
    for (;;) {
        size_t dot = path.find('.');
        if (dot == std::string::npos) return true;
        std::string head = path.substr(0, dot);
        // "Font.Size" ends with obj at the font and path "Size". If a segment yields null, obj is
        // null and path holds what followed it.
        path.erase(0, dot + 1);
        obj = GetObjectProp(obj, head);
        if (!obj) return false;
    }
}

}  // namespace qv
