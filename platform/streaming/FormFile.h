// Form files (.dfm, and the .lfm files of Lazarus, which use the same text
// format): a generic tree of components with their property values, read
// from and written to the text format ("object Form1: TForm1 ... end") and
// the binary format (signature "TPF0").  The tree knows nothing of live
// component classes; the reflection layer walks it to build components and
// builds it from them to save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/rtl/System.h"

namespace qv {

// A malformed form file, or a tree that cannot be written in the chosen
// format.  The message reads "<file>(<line>): expected <what>, found <what>"
// for text files and "<file>(offset <n>): ..." for binary ones.
class EFormFileError : public Exception {
public:
    EFormFileError(const std::string& message, std::string fileName = {}, int64_t position = 0)
        : Exception(message), FileName(std::move(fileName)), Position(position) {}
    std::string FileName;
    int64_t Position;  // line (text) or byte offset (binary); 0 when not known
};

// The value kinds of the binary format.  Integers are one kind whatever
// their width: the binary writer uses the smallest of Int8/Int16/Int32/Int64
// that holds the value, as the IDE does.  Strings of up to 255 bytes are
// written as String, longer ones as LString.
enum class TFormValueKind : uint8_t {
    List,
    Integer,
    Extended,    // 80-bit float, kept as its 10 bytes
    Single,
    Double,
    Currency,    // 64-bit integer scaled by 10000
    Date,        // a double: days since 1899-12-30
    String,      // 8-bit bytes (String / LString)
    WString,     // UTF-16 code units
    UTF8String,  // UTF-8 bytes
    Ident,
    False,
    True,
    Nil,
    Set,
    Binary,
    Collection,
};

const char* FormValueKindName(TFormValueKind kind);

// The 10 bytes of an 80-bit extended float, little endian as in the file.
struct TExtended80 {
    uint8_t Bytes[10] = {};
    static TExtended80 FromLongDouble(long double v);
    long double ToLongDouble() const;
    bool operator==(const TExtended80&) const = default;
};

struct TFormValue;
using TFormProperty = std::pair<std::string, TFormValue>;
using TFormProperties = std::vector<TFormProperty>;

struct TFormCollectionItem;

// One property value.  Build it with the named constructors
// (TFormValue::Integer(5), TFormValue::Ident("clBtnFace"), ...); read it
// through Kind and the As* accessors, which raise EFormFileError on a kind
// mismatch.
struct TFormValue {
    TFormValueKind Kind = TFormValueKind::Nil;

    static TFormValue Integer(int64_t v);
    static TFormValue Extended(long double v);
    static TFormValue Extended(const TExtended80& raw);
    static TFormValue Single(float v);
    static TFormValue Double(double v);
    static TFormValue CurrencyScaled(int64_t scaledBy10000);
    static TFormValue Date(double v);
    static TFormValue String(std::string bytes);
    static TFormValue WString(std::u16string units);
    static TFormValue UTF8String(std::string utf8);
    static TFormValue Ident(std::string name);
    static TFormValue Boolean(bool v);
    static TFormValue Nil();
    static TFormValue Set(std::vector<std::string> elements);
    static TFormValue Binary(std::string bytes);
    static TFormValue List(std::vector<TFormValue> items);
    static TFormValue Collection(std::vector<TFormCollectionItem> items);

    int64_t AsInteger() const;                 // Integer
    int64_t AsCurrencyScaled() const;          // Currency
    long double AsFloat() const;               // Extended, Single, Double, Date, Integer
    const TExtended80& AsExtended() const;     // Extended
    float AsSingle() const;                    // Single
    double AsDouble() const;                   // Double, Date
    bool AsBoolean() const;                    // False, True
    const std::string& AsBytes() const;        // String, UTF8String, Ident, Binary
    const std::u16string& AsWString() const;   // WString
    const std::vector<std::string>& AsSet() const;
    const std::vector<TFormValue>& AsList() const;
    const std::vector<TFormCollectionItem>& AsCollection() const;
    std::vector<TFormValue>& MutableList();
    std::vector<TFormCollectionItem>& MutableCollection();

    bool IsString() const {
        return Kind == TFormValueKind::String || Kind == TFormValueKind::WString ||
               Kind == TFormValueKind::UTF8String;
    }

    bool operator==(const TFormValue& other) const;

private:
    friend struct TFormValueBuilder;
    using TData = std::variant<std::monostate, int64_t, TExtended80, float, double, std::string,
                               std::u16string, std::vector<std::string>, std::vector<TFormValue>,
                               std::vector<TFormCollectionItem>>;
    TData Data;
};

// A collection item: its properties, and the order index some files give
// it ("item [2]").
struct TFormCollectionItem {
    std::optional<int64_t> Order;
    TFormProperties Properties;
    bool operator==(const TFormCollectionItem&) const = default;
};

// Filer flags of a component header.
enum TFormNodeFlag : uint8_t {
    ffInherited = 1,  // "inherited Name: TClass"
    ffChildPos = 2,   // "[n]": ChildPos holds the position among the parent's children
    ffInline = 4,     // "inline Name: TClass" (a frame)
};

struct TFormNode {
    std::string ClassName;
    std::string Name;  // may be empty ("object TSynGutterMarks")
    uint8_t Flags = 0;
    int64_t ChildPos = 0;  // meaningful when Flags has ffChildPos
    TFormProperties Properties;
    std::vector<TFormNode> Children;

    bool IsInherited() const { return Flags & ffInherited; }
    bool IsInline() const { return Flags & ffInline; }
    bool HasChildPos() const { return Flags & ffChildPos; }

    // The first property of that name (compared without regard to case), or null.
    const TFormValue* FindProperty(std::string_view name) const;
    TFormValue* FindProperty(std::string_view name);
    // The first direct child of that name (without regard to case), or null.
    const TFormNode* FindChild(std::string_view name) const;

    // ChildPos counts only when the flag says it is there.
    bool operator==(const TFormNode& other) const;
};

enum class TFormFormat { Text, Binary };

// How a text form file was laid out, so writing it back keeps its look.
// The defaults are the Delphi IDE's layout.
struct TFormTextStyle {
    std::string LineBreak = "\r\n";
    bool Utf8Bom = false;
    // A quote inside a string: "''" (Lazarus) instead of "#39" (Delphi).
    bool DoubledQuotes = false;
    // Strings longer than 64 bytes broken into quoted pieces joined by "+"
    // at the end of the line (Delphi); off, a string stays on one line.
    bool BreakLongStrings = true;
    // "TPanel [1]" (Delphi) or "TPanel[1]" (Lazarus).
    bool SpaceBeforeChildPos = true;
    // Lazarus ends "<", "end" of collection items and list openers with
    // four blanks; kept so such files come back byte for byte.
    bool LazarusCollectionBlanks = false;
    // The last "end" followed by a line break (files edited by hand may lack it).
    bool FinalLineBreak = true;

    bool operator==(const TFormTextStyle&) const = default;
};

// The 16-bit resource header some binary form files start with
// (FF 0A 00, the resource name, memory flags, data size).
struct TFormResourceHeader {
    std::string Name;  // "TFORM1"
    uint16_t MemoryFlags = 0x1030;
    bool operator==(const TFormResourceHeader&) const = default;
};

struct TFormDocument {
    TFormFormat Format = TFormFormat::Text;
    TFormNode Root;
    // Further top-level components after the first.  The IDE reads only the
    // first; some files (two forms pasted into one) have more, and they are
    // kept so that nothing is lost on writing.  Binary files hold each as
    // another "TPF0" stream.
    std::vector<TFormNode> MoreRoots;
    TFormTextStyle TextStyle;                            // when read from text
    std::optional<TFormResourceHeader> ResourceHeader;   // when read from a binary file that had one
};

// Limits on outside input: deeper nesting (components, lists, collections
// together) or a longer file is refused with EFormFileError.
inline constexpr int kMaxFormNesting = 256;
inline constexpr size_t kMaxFormFileSize = size_t(256) << 20;

// True when the bytes start like a binary form file ("TPF0", or a resource
// header followed by it).
bool IsBinaryForm(std::string_view bytes);

// Reads a form from text or binary bytes; fileNameForErrors names the
// input in error messages.  Raises EFormFileError; nothing half built
// escapes.
TFormDocument ReadForm(std::string_view bytes, const std::string& fileNameForErrors);
TFormDocument ReadTextForm(std::string_view bytes, const std::string& fileNameForErrors);
TFormDocument ReadBinaryForm(std::string_view bytes, const std::string& fileNameForErrors);

// Writers.  They raise EFormFileError for a tree the format cannot hold
// exactly (a name that is no identifier in text, a name longer than 255
// bytes in binary, an infinite float in text, ...).
std::string WriteTextForm(const TFormNode& root, const TFormTextStyle& style = {});
std::string WriteBinaryForm(const TFormNode& root,
                            const std::optional<TFormResourceHeader>& resourceHeader = {});
// The same for several top-level components in one file.
std::string WriteTextForm(const std::vector<const TFormNode*>& roots, const TFormTextStyle& style);
std::string WriteBinaryForm(const std::vector<const TFormNode*>& roots,
                            const std::optional<TFormResourceHeader>& resourceHeader);
// Writes the document in its own format (and text style or resource header).
std::string WriteForm(const TFormDocument& doc);
// Writes the document in the given format: its text style when that is
// the format it was read in, the defaults otherwise.
std::string WriteForm(const TFormDocument& doc, TFormFormat format);

// Reads a file from disk (EFormFileError naming the file when it cannot be
// read or is malformed).
TFormDocument ReadFormFile(const std::string& path);
// Writes the document to path atomically (WriteFileAtomic of Streams.h): on
// failure the target is untouched and EFormFileError names it.
void WriteFormFileAtomic(const std::string& path, const TFormDocument& doc, TFormFormat format);

}  // namespace qv
