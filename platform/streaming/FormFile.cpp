// The form tree's values, format detection and file access.
#include "platform/streaming/FormFile.h"

#include "platform/rtl/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/rtl/SysUtils.h"

namespace qv {

// The names complete the sentence built by WrongKind, "expected ..., found ...". The return after
// the switch covers a number that is none of the enumerators.
const char* FormValueKindName(TFormValueKind kind) {
    switch (kind) {
        case TFormValueKind::List: return "list";
        case TFormValueKind::Integer: return "integer";
        case TFormValueKind::Extended: return "extended";
        case TFormValueKind::Single: return "single";
        case TFormValueKind::Double: return "double";
        case TFormValueKind::Currency: return "currency";
        case TFormValueKind::Date: return "date";
        case TFormValueKind::String: return "string";
        case TFormValueKind::WString: return "wide string";
        case TFormValueKind::UTF8String: return "UTF-8 string";
        case TFormValueKind::Ident: return "identifier";
        case TFormValueKind::False: return "False";
        case TFormValueKind::True: return "True";
        case TFormValueKind::Nil: return "nil";
        case TFormValueKind::Set: return "set";
        case TFormValueKind::Binary: return "binary data";
        case TFormValueKind::Collection: return "collection";
    }
    return "value";
}

// ---------------------------------------------------------------------------
// 80-bit extended floats: sign bit and 15-bit exponent in the top two bytes,
// a 64-bit mantissa with an explicit integer bit below.
TExtended80 TExtended80::FromLongDouble(long double v) {
    // On these targets a long double already has this layout in its first ten bytes and the rest
    // is padding, so exactly ten are copied. Elsewhere the fields are put together by hand.
    TExtended80 r;
#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
    std::memcpy(r.Bytes, &v, 10);
#else
    // The sign is taken with signbit, so -0 keeps it although its mantissa and exponent stay 0.
    uint16_t signExp = std::signbit(v) ? 0x8000 : 0;
    uint64_t mantissa = 0;
    if (std::isnan(v)) {
        signExp |= 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(v)) {
        signExp |= 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (v != 0) {
        int e = 0;
        long double m = std::frexp(std::fabs(v), &e);  // m in [0.5, 1)
        // frexp returns a fraction from 0.5 up to 1, while the format counts from 1 up to 2, hence
        // the -1. For 1.0, m is 0.5 and e is 1, giving a biased exponent of 16383 and, after
        // scaling by 2^64, the mantissa 0x8000000000000000.
        int biased = e - 1 + 16383;
        if (biased <= 0) {  // denormal
            mantissa = uint64_t(std::ldexp(m, 63 + e - 1 + 16382));
            biased = 0;
        } else {
            mantissa = uint64_t(std::ldexp(m, 64));
        }
        signExp |= uint16_t(biased);
    }
    std::memcpy(r.Bytes, &mantissa, 8);
    std::memcpy(r.Bytes + 8, &signExp, 2);
#endif
    return r;
}

long double TExtended80::ToLongDouble() const {
#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
    // Zeroed first because only ten bytes are filled in and a long double is larger than that.
    long double v = 0;
    std::memcpy(&v, Bytes, 10);
    return v;
#else
    uint64_t mantissa;
    uint16_t signExp;
    std::memcpy(&mantissa, Bytes, 8);
    std::memcpy(&signExp, Bytes + 8, 2);
    // The mantissa is taken as a 64-bit integer, so the exponent is lowered by 63 besides the
    // bias: 0x8000000000000000 with exponent 16383 is 2^63 scaled by 2^-63, which is 1. Exponent 0
    // scales like 1. With 0x7FFF, shifting out the integer bit leaves 0 for infinity and anything
    // else for a NaN.
    int exp = signExp & 0x7FFF;
    long double v;
    if (exp == 0x7FFF)
        v = (mantissa << 1) ? NAN : INFINITY;
    else
        v = std::ldexp((long double)mantissa, (exp ? exp : 1) - 16383 - 63);
    return (signExp & 0x8000) ? -v : v;
#endif
}

// ---------------------------------------------------------------------------
namespace {
// Data keeps its default, which is enough for True, False and nil, where the kind alone is the
// value.
TFormValue Make(TFormValueKind kind) {
    TFormValue v;
    v.Kind = kind;
    return v;
}

// `wanted` brings its own article, giving for example "expected a list value, found integer". No
// file name is known at this point.
[[noreturn]] void WrongKind(TFormValueKind have, const char* wanted) {
    throw EFormFileError(std::string("expected ") + wanted + " value, found " + FormValueKindName(have));
}
}  // namespace

// The named constructors reach the private storage through this helper.
struct TFormValueBuilder {
    template <class T>
    static TFormValue Build(TFormValueKind kind, T&& data) {
        TFormValue v = Make(kind);
        // The type of the argument selects what Data holds, and several kinds share one type:
        // Integer and Currency an int64_t, Double and Date a double, and String, UTF8String, Ident
        // and Binary a std::string. Kind and Data must be set together, because most accessors
        // test Kind and then rely on the matching type.
        v.Data = std::forward<T>(data);
        return v;
    }
    template <class T>
    static const T& Get(const TFormValue& v) {
        return std::get<T>(v.Data);
    }
    template <class T>
    static T& GetMutable(TFormValue& v) {
        return std::get<T>(v.Data);
    }
};

TFormValue TFormValue::Integer(int64_t v) { return TFormValueBuilder::Build(TFormValueKind::Integer, v); }
TFormValue TFormValue::Extended(long double v) { return Extended(TExtended80::FromLongDouble(v)); }
TFormValue TFormValue::Extended(const TExtended80& raw) {
    return TFormValueBuilder::Build(TFormValueKind::Extended, raw);
}
TFormValue TFormValue::Single(float v) { return TFormValueBuilder::Build(TFormValueKind::Single, v); }
TFormValue TFormValue::Double(double v) { return TFormValueBuilder::Build(TFormValueKind::Double, v); }
// Takes the amount already multiplied by 10000, the way it is stored in the file.
TFormValue TFormValue::CurrencyScaled(int64_t v) { return TFormValueBuilder::Build(TFormValueKind::Currency, v); }
TFormValue TFormValue::Date(double v) { return TFormValueBuilder::Build(TFormValueKind::Date, v); }
TFormValue TFormValue::String(std::string s) { return TFormValueBuilder::Build(TFormValueKind::String, std::move(s)); }
TFormValue TFormValue::WString(std::u16string s) {
    return TFormValueBuilder::Build(TFormValueKind::WString, std::move(s));
}
TFormValue TFormValue::UTF8String(std::string s) {
    return TFormValueBuilder::Build(TFormValueKind::UTF8String, std::move(s));
}
TFormValue TFormValue::Ident(std::string s) { return TFormValueBuilder::Build(TFormValueKind::Ident, std::move(s)); }
// There is no boolean payload: the two values are two kinds, as in the file.
TFormValue TFormValue::Boolean(bool v) { return Make(v ? TFormValueKind::True : TFormValueKind::False); }
TFormValue TFormValue::Nil() { return Make(TFormValueKind::Nil); }
TFormValue TFormValue::Set(std::vector<std::string> e) {
    return TFormValueBuilder::Build(TFormValueKind::Set, std::move(e));
}
TFormValue TFormValue::Binary(std::string b) { return TFormValueBuilder::Build(TFormValueKind::Binary, std::move(b)); }
TFormValue TFormValue::List(std::vector<TFormValue> items) {
    return TFormValueBuilder::Build(TFormValueKind::List, std::move(items));
}
TFormValue TFormValue::Collection(std::vector<TFormCollectionItem> items) {
    return TFormValueBuilder::Build(TFormValueKind::Collection, std::move(items));
}

int64_t TFormValue::AsInteger() const {
    if (Kind != TFormValueKind::Integer) WrongKind(Kind, "an integer");
    return std::get<int64_t>(Data);
}

int64_t TFormValue::AsCurrencyScaled() const {
    if (Kind != TFormValueKind::Currency) WrongKind(Kind, "a currency");
    return std::get<int64_t>(Data);
}

// The lenient accessor: every numeric kind is converted, including integers. The accessors for a
// single kind refuse the others, so code that must write a value back unchanged should use those.
long double TFormValue::AsFloat() const {
    switch (Kind) {
        case TFormValueKind::Extended: return std::get<TExtended80>(Data).ToLongDouble();
        case TFormValueKind::Single: return std::get<float>(Data);
        case TFormValueKind::Double:
        case TFormValueKind::Date: return std::get<double>(Data);
        case TFormValueKind::Integer: return (long double)std::get<int64_t>(Data);
        // The stored integer counts ten-thousandths: 12345 is 1.2345.
        case TFormValueKind::Currency: return (long double)std::get<int64_t>(Data) / 10000;
        default: WrongKind(Kind, "a number");
    }
}

const TExtended80& TFormValue::AsExtended() const {
    if (Kind != TFormValueKind::Extended) WrongKind(Kind, "an extended");
    return std::get<TExtended80>(Data);
}

float TFormValue::AsSingle() const {
    if (Kind != TFormValueKind::Single) WrongKind(Kind, "a single");
    return std::get<float>(Data);
}

// Serves dates too, as they are held as a double; a Single is refused, not widened.
double TFormValue::AsDouble() const {
    if (Kind != TFormValueKind::Double && Kind != TFormValueKind::Date) WrongKind(Kind, "a double");
    return std::get<double>(Data);
}

bool TFormValue::AsBoolean() const {
    if (Kind == TFormValueKind::True) return true;
    if (Kind == TFormValueKind::False) return false;
    WrongKind(Kind, "a boolean");
}

// Tests what Data holds, not Kind, so it works for strings, UTF-8 strings, identifiers and binary
// data alike. A caller to whom the difference matters has to look at Kind.
const std::string& TFormValue::AsBytes() const {
    if (!std::holds_alternative<std::string>(Data)) WrongKind(Kind, "a string");
    return std::get<std::string>(Data);
}

const std::u16string& TFormValue::AsWString() const {
    if (Kind != TFormValueKind::WString) WrongKind(Kind, "a wide string");
    return std::get<std::u16string>(Data);
}

const std::vector<std::string>& TFormValue::AsSet() const {
    if (Kind != TFormValueKind::Set) WrongKind(Kind, "a set");
    return std::get<std::vector<std::string>>(Data);
}

const std::vector<TFormValue>& TFormValue::AsList() const {
    if (Kind != TFormValueKind::List) WrongKind(Kind, "a list");
    return std::get<std::vector<TFormValue>>(Data);
}

const std::vector<TFormCollectionItem>& TFormValue::AsCollection() const {
    if (Kind != TFormValueKind::Collection) WrongKind(Kind, "a collection");
    return std::get<std::vector<TFormCollectionItem>>(Data);
}

// The reference leads into this value, so changes through it take effect at once; it must not be
// used after the value is destroyed or given other contents.
std::vector<TFormValue>& TFormValue::MutableList() {
    if (Kind != TFormValueKind::List) WrongKind(Kind, "a list");
    return std::get<std::vector<TFormValue>>(Data);
}

std::vector<TFormCollectionItem>& TFormValue::MutableCollection() {
    if (Kind != TFormValueKind::Collection) WrongKind(Kind, "a collection");
    return std::get<std::vector<TFormCollectionItem>>(Data);
}

// Floats compare by their bits, so a value equals itself after a round trip
// even when it is a NaN, and 0 and -0 stay apart.
bool TFormValue::operator==(const TFormValue& other) const {
    // Kinds that share a storage type stay different: the identifier "Left" does not equal the
    // string "Left". Equal kinds also mean equal storage types, so the std::get calls below find
    // what they ask for.
    if (Kind != other.Kind) return false;
    if (auto* f = std::get_if<float>(&Data)) return std::memcmp(f, &std::get<float>(other.Data), sizeof *f) == 0;
    if (auto* d = std::get_if<double>(&Data)) return std::memcmp(d, &std::get<double>(other.Data), sizeof *d) == 0;
    // Lists compare their items through this same operator, so the bitwise rule for floats holds
    // inside them as well.
    return Data == other.Data;
}

// ---------------------------------------------------------------------------
const TFormValue* TFormNode::FindProperty(std::string_view name) const {
    for (auto& [n, v] : Properties)
        if (SameText(n, name)) return &v;
    return nullptr;
}

TFormValue* TFormNode::FindProperty(std::string_view name) {
    for (auto& [n, v] : Properties)
        if (SameText(n, name)) return &v;
    return nullptr;
}

// Stricter than the lookups: names must agree in case, and properties and children in order. The
// flags are compared first, so asking one side for HasChildPos settles it for both, and a leftover
// ChildPos without its flag is ignored.
bool TFormNode::operator==(const TFormNode& other) const {
    return ClassName == other.ClassName && Name == other.Name && Flags == other.Flags &&
           (!HasChildPos() || ChildPos == other.ChildPos) && Properties == other.Properties &&
           Children == other.Children;
}

// Looks at direct children only, not at their descendants.
const TFormNode* TFormNode::FindChild(std::string_view name) const {
    for (auto& c : Children)
        if (SameText(c.Name, name)) return &c;
    return nullptr;
}

// ---------------------------------------------------------------------------
bool IsBinaryForm(std::string_view bytes) {
    if (bytes.substr(0, 4) == "TPF0") return true;
    return !bytes.empty() && uint8_t(bytes[0]) == 0xFF;  // resource header
}

// The limit is tested before the format is chosen, so it holds for text and binary forms alike.
TFormDocument ReadForm(std::string_view bytes, const std::string& fileNameForErrors) {
    if (bytes.size() > kMaxFormFileSize)
        throw EFormFileError(fileNameForErrors + ": file too large for a form file (" +
                                 IntToStr(int64_t(bytes.size())) + " bytes)",
                             fileNameForErrors);
    return IsBinaryForm(bytes) ? ReadBinaryForm(bytes, fileNameForErrors) : ReadTextForm(bytes, fileNameForErrors);
}

std::string WriteForm(const TFormDocument& doc) { return WriteForm(doc, doc.Format); }

std::string WriteForm(const TFormDocument& doc, TFormFormat format) {
    // The pointers refer to nodes inside doc and the main root comes first, so the order of the
    // forms is kept.
    std::vector<const TFormNode*> roots{&doc.Root};
    for (const TFormNode& more : doc.MoreRoots) roots.push_back(&more);
    // Text style and resource header belong to one format each. They are reused only when the
    // document came in that format: a text form converted to binary gets no resource header, and a
    // binary one converted to text gets the default style.
    if (format == TFormFormat::Text)
        return WriteTextForm(roots, doc.Format == TFormFormat::Text ? doc.TextStyle : TFormTextStyle{});
    return WriteBinaryForm(roots, doc.Format == TFormFormat::Binary ? doc.ResourceHeader : std::nullopt);
}

// Only a failure to open is turned into EFormFileError here; other exceptions from reading the
// bytes pass through as they are. Errors in the contents come from ReadForm with the path as the
// file name.
TFormDocument ReadFormFile(const std::string& path) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(path, int64_t(kMaxFormFileSize));
    } catch (const EFOpenError& e) {
        throw EFormFileError(path + ": cannot open file: " + e.Reason, path);
    }
    return ReadForm(bytes, path);
}

void WriteFormFileAtomic(const std::string& path, const TFormDocument& doc, TFormFormat format) {
    std::string bytes = WriteForm(doc, format);  // a failed conversion never touches the disk
    try {
        WriteFileAtomic(path, bytes);
    } catch (const EStreamError& e) {
        // Stream errors are rethrown as EFormFileError with the path, so callers handle one
        // exception type for conversion and for disk errors.
        throw EFormFileError(path + ": cannot write the file: " + e.what(), path);
    }
}

}  // namespace qv
