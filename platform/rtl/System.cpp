/*
 * Supplies the out-of-line parts of the base object layer: root class information, assertion
 * failures, GUID text conversion and interface counting. A successful QueryInterface adds a
 * reference before it returns, and _Release takes one away and deletes the object at zero. A
 * caller therefore has to balance each successful query, as Intf::Adopt does by taking the
 * reference over.
 */
#include "platform/rtl/System.h"

#include <cstdio>

namespace qv {

const TClassInfo& TObject::StaticClass() {
    static TClassInfo info{"TObject", nullptr};
    return info;
}

EAssertionFailed::EAssertionFailed(const std::string& text, const std::string& unit, int line)
    : Exception(text + " (" + unit + ", line " + std::to_string(line) + ")"), Text(text), Unit(unit), Line(line) {}

void Assert(bool condition, const char* unit, int line, const std::string& text) {
    if (!condition) throw EAssertionFailed(text, unit, line);
}

// {00000000-0000-0000-C000-000000000046}, as the IDE's own IUnknown.
const TGUID IInterface::IID = TGUID::Parse("{00000000-0000-0000-C000-000000000046}");

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

TGUID TGUID::Parse(const char* text) {
    // {8-4-4-4-12}
    static const int groups[] = {8, 4, 4, 4, 12};
    std::string t = text ? text : "";
    // The exact length keeps the unchecked indexing below in range: 2 braces + 32 digits + 4
    // dashes = 38. A null text counts as empty and fails here.
    if (t.size() != 38 || t.front() != '{' || t.back() != '}')
        throw EConvertError("'" + t + "' is not a valid GUID value");
    uint8_t bytes[16];
    size_t pos = 1, b = 0;
    for (int g = 0; g < 5; ++g) {
        if (g > 0) {
            if (t[pos] != '-') throw EConvertError("'" + t + "' is not a valid GUID value");
            ++pos;
        }
        for (int i = 0; i < groups[g]; i += 2) {
            int hi = HexDigit(t[pos]), lo = HexDigit(t[pos + 1]);
            if (hi < 0 || lo < 0) throw EConvertError("'" + t + "' is not a valid GUID value");
            bytes[b++] = uint8_t(hi * 16 + lo);
            pos += 2;
        }
    }
    TGUID g{};
    // The first three fields are numbers written high digits first, so shifts build them the same
    // way on any byte order; D4 is plain bytes and is copied.
    g.D1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    g.D2 = uint16_t((bytes[4] << 8) | bytes[5]);
    g.D3 = uint16_t((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.D4, bytes + 8, 8);
    return g;
}

std::string TGUID::ToString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", D1, D2, D3, D4[0], D4[1],
                  D4[2], D4[3], D4[4], D4[5], D4[6], D4[7]);
    return buf;
}

QV_CLASS_IMPL(TInterfacedObject, TObject)

void* TInterfacedObject::QueryInterface(const TGUID& iid) {
    if (iid == IInterface::IID) {
        _AddRef();
        return static_cast<IInterface*>(this);
    }
    return nullptr;
}

int TInterfacedObject::_Release() {
    // The new count is kept in a local because the member is gone once the object has deleted
    // itself.
    int n = --refCount_;
    if (n == 0) delete this;
    return n;
}

}  // namespace qv
