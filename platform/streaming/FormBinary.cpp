// Reader and writer of binary form files: "TPF0", then the root component:
//   [F0|flags [child position]] class name, name (short strings),
//   properties (short-string name + typed value) up to a 0 byte,
//   child components up to a 0 byte.
// Values start with a value-type byte; numbers are little endian.  Some
// files carry a 16-bit resource header before the signature (FF 0A 00, the
// resource name, memory flags, data size), which is kept.
#include <algorithm>
#include <cstring>

#include "platform/streaming/FormFile.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

namespace {

// The numeric value of each name is the type byte stored in the file, counted from vaNull = 0 to
// vaDouble = 21, so the order must not change and a new type may only go at the end. vaNull shares
// the value 0 with the byte that closes lists, so it can never appear as an item.
enum TValueType : uint8_t {
    vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue, vaBinary,
    vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString, vaInt64, vaUTF8String,
    vaDouble,
};

// A first byte of a component with a high nibble of F is a flags prefix, not the length of a class
// name. Lengths from 240 up therefore clash with it, and the writer has to avoid that.
constexpr uint8_t kFlagsPrefix = 0xF0;
// Bits outside this mask are dropped on reading and on writing.
constexpr uint8_t kKnownFlags = ffInherited | ffChildPos | ffInline;

// Gives two upper-case digits in Delphi notation: 0x0A becomes "$0A".
std::string HexByte(uint8_t b) {
    static const char hex[] = "0123456789ABCDEF";
    return std::string("$") + hex[b >> 4] + hex[b & 15];
}

// A recursive-descent reader with one cursor, Pos, that the reading methods advance. Each read
// checks the space left first, so Pos never passes End(). Where a value has been consumed before
// it is found wrong, Pos is set back so the error reports where that value starts.
class TBinaryFormReader {
public:
    // Only a view and a reference are kept, so the bytes and the file name must outlive the
    // reader. The document itself holds copies and does not depend on them.
    TBinaryFormReader(std::string_view src, const std::string& fileName) : Src(src), FileName(fileName) {}

    // Reads one document from start to end. The position and limit are not reset, so a reader
    // serves for a single call.
    TFormDocument Read() {
        TFormDocument doc;
        doc.Format = TFormFormat::Binary;
        size_t end = Src.size();
        if (!Src.empty() && uint8_t(Src[0]) == 0xFF) {
            doc.ResourceHeader = ReadResourceHeader(end);
        }
        ExpectSignature();
        doc.Root = ReadComponent();
        // Further forms may follow the first, each with its own signature. Any other byte ends the
        // loop and is reported by the check below.
        while (Pos != end && Src.substr(Pos, 4) == "TPF0") {
            ExpectSignature();
            doc.MoreRoots.push_back(ReadComponent());
        }
        if (Pos != end) Fail("expected end of form data, found byte " + HexByte(uint8_t(Src[Pos])));
        // With a resource header the form data can stop before the file does. Bytes after the
        // resource are an error, not silently lost.
        if (end != Src.size()) {
            Pos = end;
            Fail("expected end of file after the resource, found byte " + HexByte(uint8_t(Src[Pos])));
        }
        return doc;
    }

private:
    std::string_view Src;
    const std::string& FileName;
    size_t Pos = 0;
    // Stays at npos when there is no resource header; End() then falls back to the size of the
    // input.
    size_t Limit = std::string_view::npos;  // end of the form data
    int Depth = 0;

    void ExpectSignature() {
        if (End() - Pos < 4 || Src.substr(Pos, 4) != "TPF0") Fail("expected the signature 'TPF0'");
        Pos += 4;
    }

    // The offset goes both into the message text and into the exception, so Pos must point at the
    // offending byte before this is called.
    [[noreturn]] void Fail(const std::string& what) {
        throw EFormFileError(FileName + "(offset " + IntToStr(int64_t(Pos)) + "): " + what, FileName,
                             int64_t(Pos));
    }

    size_t End() const { return Limit < Src.size() ? Limit : Src.size(); }

    // Subtracting Pos from End() cannot wrap because Pos never passes End(). Comparing with the
    // remainder, instead of adding n to Pos, also keeps a huge n from overflowing.
    void Need(size_t n, const char* what) {
        if (End() - Pos < n) Fail(std::string("expected ") + what + ", found end of file");
    }

    uint8_t Byte(const char* what) {
        Need(1, what);
        return uint8_t(Src[Pos++]);
    }

    // Builds the number byte by byte, lowest first, then copies the bits into T, so signed and
    // floating types keep their exact pattern. The bytes FE FF read as int16_t give 0xFFFE, which
    // is -2.
    template <class T>
    T Fixed(const char* what) {
        Need(sizeof(T), what);
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t(uint8_t(Src[Pos + i])) << (8 * i);
        Pos += sizeof(T);
        T out;
        if constexpr (sizeof(T) == 1) out = T(v);
        else if constexpr (sizeof(T) == 2) { uint16_t u = uint16_t(v); std::memcpy(&out, &u, 2); }
        else if constexpr (sizeof(T) == 4) { uint32_t u = uint32_t(v); std::memcpy(&out, &u, 4); }
        else std::memcpy(&out, &v, 8);
        return out;
    }

    std::string Bytes(size_t n, const char* what) {
        Need(n, what);
        std::string s(Src.substr(Pos, n));
        Pos += n;
        return s;
    }

    // One length byte and then that many bytes, so at most 255. A length of 0 gives an empty
    // string, which property lists and sets use as their end mark.
    std::string ShortString(const char* what) {
        uint8_t len = Byte(what);
        return Bytes(len, what);
    }

    // Lengths are stored signed. A negative one is refused here, since converted to size_t it
    // would become an enormous count.
    size_t Length32(const char* what) {
        size_t at = Pos;
        int32_t n = Fixed<int32_t>("a length");
        if (n < 0) {
            Pos = at;
            Fail(std::string("negative length of ") + what);
        }
        return size_t(n);
    }

    // Sets both the caller's `end` and Limit, so that every later read stops at the end of the
    // resource even when the file goes on.
    TFormResourceHeader ReadResourceHeader(size_t& end) {
        TFormResourceHeader h;
        ++Pos;
        // Fixed has moved past the two type bytes; stepping back makes the error point at them.
        if (Fixed<uint16_t>("the resource type") != 10) {
            Pos -= 2;
            Fail("expected the resource type RCDATA (10)");
        }
        // In a resource header FF in place of the first name character announces a numeric
        // identifier, which has no text to keep.
        if (Pos < Src.size() && uint8_t(Src[Pos]) == 0xFF) Fail("expected a resource name, found a resource number");
        size_t zero = Src.find('\0', Pos);
        if (zero == std::string_view::npos) {
            Pos = Src.size();
            Fail("expected the end of the resource name, found end of file");
        }
        h.Name = std::string(Src.substr(Pos, zero - Pos));
        Pos = zero + 1;
        h.MemoryFlags = Fixed<uint16_t>("the resource memory flags");
        uint32_t size = Fixed<uint32_t>("the resource size");
        // Checked before `end` is computed, so Pos + size stays inside the input.
        if (size > Src.size() - Pos) Fail("resource size " + IntToStr(size) + " runs past the end of the file");
        end = Pos + size;
        Limit = end;
        return h;
    }

    // Counts components, lists, collections and collection items alike, and bounds the recursion
    // so that a malformed file cannot exhaust the stack. Each call is paired with a --Depth on
    // normal return; after an exception the count no longer matters, as the reader is abandoned.
    void Enter() {
        if (++Depth > kMaxFormNesting) Fail("nesting deeper than " + IntToStr(kMaxFormNesting) + " levels");
    }

    // Consumes the byte only when it is the closing 0; otherwise Pos stays on the first byte of
    // the next entry. After a false result at least one byte is known to be available.
    bool AtListEnd() {
        Need(1, "a value or the end of the list");
        if (Src[Pos] != 0) return false;
        ++Pos;
        return true;
    }

    // Accepts the four integer types and widens them with their sign. Other types are an error at
    // the type byte, not at the value behind it.
    int64_t ReadInteger(const char* what) {
        size_t at = Pos;
        uint8_t type = Byte(what);
        switch (type) {
            case vaInt8: return Fixed<int8_t>(what);
            case vaInt16: return Fixed<int16_t>(what);
            case vaInt32: return Fixed<int32_t>(what);
            case vaInt64: return Fixed<int64_t>(what);
            default:
                Pos = at;
                Fail(std::string("expected ") + what + ", found value type " + HexByte(type));
        }
    }

    // Properties and children are two separate lists, each closed by its own 0 byte, so a
    // component with neither still ends in two zeros.
    TFormNode ReadComponent() {
        Enter();
        TFormNode node;
        Need(1, "a component");
        uint8_t first = uint8_t(Src[Pos]);
        // The prefix is optional: a byte such as 06 is already the length of the class name and
        // must stay unread for ShortString.
        if ((first & 0xF0) == kFlagsPrefix) {
            ++Pos;
            node.Flags = first & kKnownFlags;
            if (node.Flags & ffChildPos) node.ChildPos = ReadInteger("the child position");
        }
        node.ClassName = ShortString("the class name");
        node.Name = ShortString("the component name");
        while (!AtListEnd()) {
            // The name is read in a statement of its own because C++ does not fix the order in
            // which arguments are evaluated, and the name comes before the value in the file.
            std::string name = ShortString("a property name");
            node.Properties.emplace_back(std::move(name), ReadValue());
        }
        while (!AtListEnd()) node.Children.push_back(ReadComponent());
        --Depth;
        return node;
    }

    // Reads the type byte, then the payload that belongs to it. Lists and collections come back
    // here for their contents, with Enter limiting the depth.
    TFormValue ReadValue() {
        size_t at = Pos;
        uint8_t type = Byte("a value");
        switch (type) {
            case vaList: {
                Enter();
                std::vector<TFormValue> items;
                while (!AtListEnd()) items.push_back(ReadValue());
                --Depth;
                return TFormValue::List(std::move(items));
            }
            case vaInt8: return TFormValue::Integer(Fixed<int8_t>("an Int8"));
            case vaInt16: return TFormValue::Integer(Fixed<int16_t>("an Int16"));
            case vaInt32: return TFormValue::Integer(Fixed<int32_t>("an Int32"));
            case vaInt64: return TFormValue::Integer(Fixed<int64_t>("an Int64"));
            // The ten bytes are kept as they are, not converted to a machine float, so the value
            // can be written back bit for bit.
            case vaExtended: {
                Need(10, "an extended float");
                TExtended80 raw;
                std::memcpy(raw.Bytes, Src.data() + Pos, 10);
                Pos += 10;
                return TFormValue::Extended(raw);
            }
            case vaSingle: return TFormValue::Single(Fixed<float>("a single float"));
            case vaDouble: return TFormValue::Double(Fixed<double>("a double float"));
            case vaDate: return TFormValue::Date(Fixed<double>("a date"));
            case vaCurrency: return TFormValue::CurrencyScaled(Fixed<int64_t>("a currency"));
            case vaString: return TFormValue::String(ShortString("a string"));
            // Becomes the same kind as vaString, so the stored form is forgotten: the writer
            // chooses again by length, and a long string of 255 bytes or fewer goes out as
            // vaString.
            case vaLString: return TFormValue::String(Bytes(Length32("a long string"), "a long string"));
            case vaUTF8String: return TFormValue::UTF8String(Bytes(Length32("a UTF-8 string"), "a UTF-8 string"));
            case vaWString: {
                size_t n = Length32("a wide string");
                // The length counts 16-bit units, not bytes: with 5 bytes left, at most 2
                // characters fit. Testing before the string is allocated keeps a corrupt length
                // from claiming gigabytes.
                if (n > (End() - Pos) / 2) Fail("expected a wide string of " + IntToStr(int64_t(n)) + " characters, found end of file");
                std::u16string w(n, u'\0');
                for (size_t i = 0; i < n; ++i) w[i] = char16_t(Fixed<uint16_t>("a wide character"));
                return TFormValue::WString(std::move(w));
            }
            case vaIdent: return TFormValue::Ident(ShortString("an identifier"));
            case vaFalse: return TFormValue::Boolean(false);
            case vaTrue: return TFormValue::Boolean(true);
            case vaNil: return TFormValue::Nil();
            // A set has no count; an empty element name ends it.
            case vaSet: {
                std::vector<std::string> elements;
                for (;;) {
                    std::string e = ShortString("a set element");
                    if (e.empty()) break;
                    elements.push_back(std::move(e));
                }
                return TFormValue::Set(std::move(elements));
            }
            case vaBinary: return TFormValue::Binary(Bytes(Length32("binary data"), "binary data"));
            // Each item is an optional integer order index followed by vaList and a property list
            // with its own closing 0. Another 0 closes the collection.
            case vaCollection: {
                Enter();
                std::vector<TFormCollectionItem> items;
                while (!AtListEnd()) {
                    TFormCollectionItem item;
                    uint8_t next = uint8_t(Src[Pos]);
                    // Int64 is not taken as an index and so fails the list check below; the writer
                    // keeps to the same 32-bit range.
                    if (next == vaInt8 || next == vaInt16 || next == vaInt32) item.Order = ReadInteger("an order index");
                    size_t listAt = Pos;
                    if (Byte("a collection item") != vaList) {
                        Pos = listAt;
                        Fail("expected a collection item (list), found value type " + HexByte(uint8_t(Src[Pos])));
                    }
                    Enter();
                    while (!AtListEnd()) {
                        std::string name = ShortString("a property name");
                        item.Properties.emplace_back(std::move(name), ReadValue());
                    }
                    --Depth;
                    items.push_back(std::move(item));
                }
                --Depth;
                return TFormValue::Collection(std::move(items));
            }
            // Also reached for vaNull, since a 0 where a value is required is not an end mark.
            default:
                Pos = at;
                Fail("expected a value, found value type " + HexByte(type));
        }
    }
};

// ---------------------------------------------------------------------------
[[noreturn]] void Unwritable(const std::string& what) {
    throw EFormFileError("cannot write " + what + " in a binary form file");
}

// Writes into a byte buffer that grows by doubling: the bytes go in
// through a pointer, without a size check per byte of a value.
class TBinaryFormWriter {
public:
    // Moves the buffer out and leaves Used as it is, so a writer is good for one call.
    std::string Write(const std::vector<const TFormNode*>& roots) {
        Out.resize(4096);
        for (const TFormNode* root : roots) {
            Append("TPF0", 4);
            WriteComponent(*root, 1);
        }
        // Cuts off the spare room; without this the result would end in unused bytes.
        Out.resize(Used);
        return std::move(Out);
    }

private:
    std::string Out;  // Used bytes written, the rest room to write in
    size_t Used = 0;

    // Reserves n bytes and counts them as written at once, so the caller must fill them all. The
    // pointer holds only until the next call, which may reallocate. With 4090 of 4096 bytes used,
    // a request for 10000 grows the buffer to 14090, because doubling to 8192 would not be enough.
    char* Room(size_t n) {
        if (Out.size() - Used < n) Out.resize(std::max(Out.size() * 2, Used + n));
        char* p = Out.data() + Used;
        Used += n;
        return p;
    }

    void Byte(uint8_t b) { *Room(1) = char(b); }
    void Append(const char* bytes, size_t n) {
        if (n) std::memcpy(Room(n), bytes, n);
    }
    void Append(const std::string& bytes) { Append(bytes.data(), bytes.size()); }

    // Little endian whatever the machine's order.
    template <class T>
    void Fixed(T v) {
        uint64_t u = 0;
        std::memcpy(&u, &v, sizeof v);
        char* p = Room(sizeof v);
        for (size_t i = 0; i < sizeof v; ++i) p[i] = char(uint8_t(u >> (8 * i)));
    }

    // Too long a string is refused, not cut, because the length has a single byte. The message
    // quotes only the first 40 bytes.
    void ShortString(const std::string& s, const char* what) {
        if (s.size() > 255) Unwritable(std::string(what) + " longer than 255 bytes ('" + s.substr(0, 40) + "...')");
        char* p = Room(1 + s.size());
        *p = char(uint8_t(s.size()));
        std::memcpy(p + 1, s.data(), s.size());
    }

    // The reader takes the length as signed, so anything above 0x7FFFFFFF would come back
    // negative.
    void Length32(size_t n, const char* what) {
        if (n > 0x7FFFFFFF) Unwritable(std::string(what) + " of more than 2 GB");
        Fixed(int32_t(n));
    }

    // Uses the same limit and the same way of counting as the reader's Enter, so the reader does
    // not refuse a tree for its depth when it passed here.
    void CheckDepth(int depth) {
        if (depth > kMaxFormNesting) Unwritable("a tree nested deeper than " + IntToStr(kMaxFormNesting) + " levels");
    }

    // Picks the smallest type that holds the value, whatever type it was read from: 127 is written
    // as 02 7F, while 128 needs an Int16 and becomes 03 80 00.
    void Integer(int64_t v) {
        if (v >= INT8_MIN && v <= INT8_MAX) {
            Byte(vaInt8);
            Fixed(int8_t(v));
        } else if (v >= INT16_MIN && v <= INT16_MAX) {
            Byte(vaInt16);
            Fixed(int16_t(v));
        } else if (v >= INT32_MIN && v <= INT32_MAX) {
            Byte(vaInt32);
            Fixed(int32_t(v));
        } else {
            Byte(vaInt64);
            Fixed(v);
        }
    }

    void Properties(const TFormProperties& props, int depth) {
        for (auto& [name, value] : props) {
            // An empty name would be written as a single 0 byte and read back as the end of the
            // list, turning the rest of the data into nonsense.
            if (name.empty()) Unwritable("a property without a name");
            ShortString(name, "a property name");
            Value(value, depth);
        }
        Byte(0);
    }

    void WriteComponent(const TFormNode& node, int depth) {
        CheckDepth(depth);
        uint8_t flags = node.Flags & kKnownFlags;
        // A class name of 240 bytes or more has a length byte that reads as
        // the flags prefix; an empty prefix in front keeps it a class name.
        bool longClassName = (node.ClassName.size() & 0xF0) == kFlagsPrefix;
        // For a class name of 240 bytes this writes F0 F0: the first byte is a prefix without
        // flags, the second the length.
        if (flags || longClassName) {
            Byte(kFlagsPrefix | flags);
            // The position is present exactly when its flag is set, which is the test the reader
            // makes as well.
            if (flags & ffChildPos) Integer(node.ChildPos);
        }
        ShortString(node.ClassName, "a class name");
        ShortString(node.Name, "a component name");
        Properties(node.Properties, depth);
        for (const TFormNode& child : node.Children) WriteComponent(child, depth + 1);
        Byte(0);
    }

    // depth: the nesting of the component, list or collection item holding v.
    void Value(const TFormValue& v, int depth) {
        switch (v.Kind) {
            case TFormValueKind::List:
                CheckDepth(depth + 1);
                Byte(vaList);
                for (const TFormValue& item : v.AsList()) Value(item, depth + 1);
                Byte(0);
                return;
            case TFormValueKind::Integer: Integer(v.AsInteger()); return;
            case TFormValueKind::Extended:
                Byte(vaExtended);
                Append(reinterpret_cast<const char*>(v.AsExtended().Bytes), 10);
                return;
            case TFormValueKind::Single: Byte(vaSingle); Fixed(v.AsSingle()); return;
            case TFormValueKind::Double: Byte(vaDouble); Fixed(v.AsDouble()); return;
            case TFormValueKind::Date: Byte(vaDate); Fixed(v.AsDouble()); return;
            case TFormValueKind::Currency: Byte(vaCurrency); Fixed(v.AsCurrencyScaled()); return;
            // Up to 255 bytes fit the one-byte length of vaString; a string of 256 needs vaLString
            // with its four-byte length.
            case TFormValueKind::String: {
                const std::string& s = v.AsBytes();
                if (s.size() <= 255) {
                    Byte(vaString);
                    ShortString(s, "a string");
                } else {
                    Byte(vaLString);
                    Length32(s.size(), "a string");
                    Append(s);
                }
                return;
            }
            case TFormValueKind::UTF8String:
                Byte(vaUTF8String);
                Length32(v.AsBytes().size(), "a string");
                Append(v.AsBytes());
                return;
            case TFormValueKind::WString:
                Byte(vaWString);
                Length32(v.AsWString().size(), "a wide string");
                for (char16_t c : v.AsWString()) Fixed(uint16_t(c));
                return;
            case TFormValueKind::Ident:
                Byte(vaIdent);
                ShortString(v.AsBytes(), "an identifier");
                return;
            case TFormValueKind::False: Byte(vaFalse); return;
            case TFormValueKind::True: Byte(vaTrue); return;
            case TFormValueKind::Nil: Byte(vaNil); return;
            case TFormValueKind::Set:
                Byte(vaSet);
                for (const std::string& e : v.AsSet()) {
                    // The empty string is the end mark of a set, so such an element would cut the
                    // set short.
                    if (e.empty()) Unwritable("an empty set element");
                    ShortString(e, "a set element");
                }
                Byte(0);
                return;
            case TFormValueKind::Binary:
                Byte(vaBinary);
                Length32(v.AsBytes().size(), "binary data");
                Append(v.AsBytes());
                return;
            case TFormValueKind::Collection:
                CheckDepth(depth + 1);
                Byte(vaCollection);
                for (const TFormCollectionItem& item : v.AsCollection()) {
                    // The collection counts as one level and each item as another, as in the
                    // reader, where both call Enter.
                    CheckDepth(depth + 2);
                    if (item.Order) {
                        if (*item.Order < INT32_MIN || *item.Order > INT32_MAX)
                            Unwritable("a collection order index out of the 32-bit range");
                        Integer(*item.Order);
                    }
                    // Properties writes the 0 that closes this item; the 0 after the loop closes
                    // the collection.
                    Byte(vaList);
                    Properties(item.Properties, depth + 2);
                }
                Byte(0);
                return;
        }
    }
};

}  // namespace

// The size limit is repeated here because callers can come directly, without passing through
// ReadForm.
TFormDocument ReadBinaryForm(std::string_view bytes, const std::string& fileNameForErrors) {
    if (bytes.size() > kMaxFormFileSize)
        throw EFormFileError(fileNameForErrors + ": file too large for a form file", fileNameForErrors);
    return TBinaryFormReader(bytes, fileNameForErrors).Read();
}

std::string WriteBinaryForm(const TFormNode& root, const std::optional<TFormResourceHeader>& resourceHeader) {
    return WriteBinaryForm(std::vector<const TFormNode*>{&root}, resourceHeader);
}

// Writes all roots one after another, each with its own signature, and puts the resource header in
// front when there is one. The size in the header is computed from the new data, so an edited form
// gets a correct one.
std::string WriteBinaryForm(const std::vector<const TFormNode*>& roots,
                            const std::optional<TFormResourceHeader>& resourceHeader) {
    std::string data = TBinaryFormWriter().Write(roots);
    if (!resourceHeader) return data;
    const TFormResourceHeader& h = *resourceHeader;
    // A 0 inside the name would end it early, and a leading FF would be read as the mark of a
    // numeric identifier.
    if (h.Name.find('\0') != std::string::npos || (!h.Name.empty() && uint8_t(h.Name[0]) == 0xFF))
        Unwritable("the resource name '" + h.Name + "'");
    // The header stores the size in 32 bits; a larger one would lose its upper bits.
    if (data.size() > 0xFFFFFFFFu) Unwritable("form data of more than 4 GB");
    std::string out;
    out += "\xFF\x0A";
    // Added separately because appending a string literal stops at its first 0 character.
    out += '\0';
    out += h.Name;
    out += '\0';
    out += char(h.MemoryFlags & 0xFF);
    out += char(h.MemoryFlags >> 8);
    uint32_t size = uint32_t(data.size());
    for (int i = 0; i < 4; ++i) out += char(uint8_t(size >> (8 * i)));
    return out + data;
}

}  // namespace qv
