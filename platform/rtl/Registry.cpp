/*
 * Holds a registry of keys and typed values in memory, with a REGEDIT4 text file as its storage.
 * The key-based and ini-style classes work by root and path, and reach the one process-wide store
 * through Registry(). A change edits the node tree and then goes to Changed, which records it and
 * saves at once unless a batch is open. A save locks the file, replays the recorded changes onto
 * its content if another writer has altered it, and replaces it. Each BeginUpdate needs one
 * matching EndUpdate or CancelUpdate, since batches nest by count.
 */
#include "platform/rtl/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <exception>
#include <functional>
#include <map>

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

QV_CLASS_IMPL(TRegistry, TObject)
QV_CLASS_IMPL(TRegIniFile, TRegistry)

uint32_t TRegValue::AsDword() const {
    uint32_t v = 0;
    // Bytes are stored lowest first, so 1f 00 00 00 gives 31. Data shorter than four bytes reads
    // as if padded with zeros, and bytes past the fourth are ignored.
    for (size_t i = 0; i < 4 && i < Data.size(); ++i) v |= uint32_t((unsigned char)Data[i]) << (8 * i);
    return v;
}

// The inverse of AsDword: 0x12345678 becomes 78 56 34 12. Shifting instead of copying memory makes
// the result independent of the host's byte order.
static std::string DwordBytes(uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return b;
}

std::string RootKeyName(HKEY root) {
    if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    if (root == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    throw ERegistryException("Unknown registry root " + std::to_string(root));
}

// The non-empty parts of a backslash-separated key path.
static std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t end = path.find('\\', i);
        if (end == std::string_view::npos) end = path.size();
        if (end > i) parts.emplace_back(path.substr(i, end - i));
        i = end + 1;
    }
    return parts;
}

// Calls Visit with each non-empty part of a backslash-separated key path,
// in order, while it returns true; false when it stopped early.
template <class F>
static bool EachPathPart(std::string_view path, F&& visit) {
    size_t i = 0;
    while (i <= path.size()) {
        size_t end = path.find('\\', i);
        if (end == std::string_view::npos) end = path.size();
        if (end > i && !visit(path.substr(i, end - i))) return false;
        i = end + 1;
    }
    return true;
}

// A key name is written inside one bracketed line, so a line break in it would split that line and
// the file could not be read back. Backslashes need no check, since the names passed in are parts
// already split at them.
static void CheckKeyName(const std::string& name) {
    if (name.find_first_of("\r\n") != std::string::npos)
        throw ERegistryException("Invalid key name '" + name + "': it contains a line break");
}

// ---------------------------------------------------------------------------
struct TRegistryStore::Node {
    std::string Name;
    // Kept in the order the values were first set, which is also the order of listings and
    // exports. Names are unique ignoring case because SetValue looks for an existing one before it
    // adds.
    std::vector<TRegValue> Values;
    // The upper-cased map keys make lookups ignore case and listings come out sorted. The spelling
    // to show is kept in the subkey's own Name, so both must be set when a node is added.
    std::map<std::string, std::unique_ptr<Node>> SubKeys;  // by upper-cased name

    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Subkeys are let go of one level at a time, so that a deep tree never
    // recurses through its destructors.
    ~Node() {
        std::vector<std::unique_ptr<Node>> pending;
        auto release = [&pending](Node& n) {
            for (auto& entry : n.SubKeys) pending.push_back(std::move(entry.second));
            n.SubKeys.clear();
        };
        release(*this);
        while (!pending.empty()) {
            // The node is taken out of the vector before release, which may grow the vector and
            // move its elements. When n goes out of scope its SubKeys is already empty, so its own
            // destructor finds nothing to walk.
            std::unique_ptr<Node> n = std::move(pending.back());
            pending.pop_back();
            release(*n);
        }
    }

    Node* Sub(std::string_view name) const {
        auto it = SubKeys.find(UpperCase(name));
        return it == SubKeys.end() ? nullptr : it->second.get();
    }
    TRegValue* Value(std::string_view name) {
        for (TRegValue& v : Values)
            if (SameText(v.Name, name)) return &v;
        return nullptr;
    }
    std::unique_ptr<Node> Clone() const {
        auto copy = std::make_unique<Node>();
        std::vector<std::pair<const Node*, Node*>> pending{{this, copy.get()}};
        while (!pending.empty()) {
            auto [from, to] = pending.back();
            pending.pop_back();
            to->Name = from->Name;
            to->Values = from->Values;
            for (auto& [key, sub] : from->SubKeys) {
                auto made = std::make_unique<Node>();
                // The raw pointer stays good after made is moved into the map, since moving a
                // unique_ptr does not move the node it owns.
                pending.push_back({sub.get(), made.get()});
                to->SubKeys[key] = std::move(made);
            }
        }
        return copy;
    }
};

// What a batch restores when it is abandoned.
struct TRegistryStore::Snapshot {
    // Full copies of both trees, so the cost of opening a batch grows with the whole registry, not
    // with what the batch changes.
    std::unique_ptr<Node> CurrentUser, ClassesRoot;
    // The length of unsaved_ when the batch began. New changes are appended at the end, so cutting
    // back to this length drops just those of the batch.
    size_t UnsavedCount;
    bool Dirty;
};

TRegistryStore::TRegistryStore()
    : currentUser_(std::make_unique<Node>()), classesRoot_(std::make_unique<Node>()) {}

TRegistryStore::~TRegistryStore() = default;

TRegistryStore::Node* TRegistryStore::RootNode(HKEY root) const {
    if (root == HKEY_CURRENT_USER) return currentUser_.get();
    if (root == HKEY_CLASSES_ROOT) return classesRoot_.get();
    throw ERegistryException("Unknown registry root " + std::to_string(root));
}

// Walks down from the root part by part; an empty path gives the root itself. At a missing part
// node becomes null and the visitor returns false, which ends the walk before the null is used.
TRegistryStore::Node* TRegistryStore::FindNode(HKEY root, std::string_view path) const {
    Node* node = RootNode(root);
    EachPathPart(path, [&node](std::string_view part) { return (node = node->Sub(part)) != nullptr; });
    return node;
}

static void CheckKeyDepth(HKEY root, std::string_view path, size_t depth) {
    if (depth > kMaxRegistryKeyDepth)
        throw ERegistryException("Registry key '" + RootKeyName(root) + "\\" + std::string(path.substr(0, 200)) +
                                 "...' is nested " + std::to_string(depth) + " levels deep; a key may be at most " +
                                 std::to_string(kMaxRegistryKeyDepth));
}

// Finds the key, adding each missing part on the way, and sets created if it added at least one.
// With A present, the path A\B\C adds B and C. Parts that exist keep their stored spelling.
TRegistryStore::Node* TRegistryStore::MakeNode(HKEY root, std::string_view path, bool& created) {
    created = false;
    Node* node = RootNode(root);
    const std::vector<std::string> parts = SplitPath(path);
    // Checked before the first node is made, so a path that is too deep leaves the tree as it was.
    CheckKeyDepth(root, path, parts.size());
    for (const std::string& part : parts) {
        Node* sub = node->Sub(part);
        if (!sub) {
            CheckKeyName(part);
            auto made = std::make_unique<Node>();
            made->Name = part;
            sub = made.get();
            node->SubKeys[UpperCase(part)] = std::move(made);
            created = true;
        }
        node = sub;
    }
    return node;
}

// The methods that edit the tree call this after the edit. Without a file name nothing is
// recorded, as there is no file to replay changes onto. If the save throws, the change stays in
// memory with dirty_ and its record still in place, so a later save includes it.
void TRegistryStore::Changed(TRegChange change) {
    dirty_ = true;
    if (!fileName_.empty()) unsaved_.push_back(std::move(change));
    if (updateCount_ == 0) Save();
}

// Replays a recorded change through the public methods, so it meets the same checks and also ends
// in Changed. A delete whose target is already gone does nothing, which matters when changes are
// replayed onto content another process has edited.
void TRegistryStore::Apply(const TRegChange& c) {
    switch (c.What) {
        case TRegChange::CreateKey: CreateKey(c.Root, c.Path); break;
        case TRegChange::RemoveKey: DeleteKey(c.Root, c.Path); break;
        case TRegChange::SetValue: SetValue(c.Root, c.Path, c.Value); break;
        case TRegChange::RemoveValue: DeleteValue(c.Root, c.Path, c.Value.Name); break;
    }
}

bool TRegistryStore::KeyExists(HKEY root, std::string_view path) const { return FindNode(root, path) != nullptr; }

void TRegistryStore::CreateKey(HKEY root, std::string_view path) {
    bool created;
    MakeNode(root, path, created);
    // A key that already exists is no change, so asking for it again does not write the file. One
    // record also covers the parents made on the way, because replaying the path makes them again.
    if (created) Changed({TRegChange::CreateKey, root, std::string(path), {}});
}

bool TRegistryStore::DeleteKey(HKEY root, std::string_view path) {
    std::vector<std::string> parts = SplitPath(path);
    // A path with no parts means the root, which stays in place for the life of the store.
    if (parts.empty()) return false;
    Node* parent = RootNode(root);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        parent = parent->Sub(parts[i]);
        if (!parent) return false;
    }
    // Erasing the map entry frees the key with everything below it. Only this one change is
    // recorded for the whole subtree.
    if (parent->SubKeys.erase(UpperCase(parts.back())) == 0) return false;
    Changed({TRegChange::RemoveKey, root, std::string(path), {}});
    return true;
}

// The names are copies, so a caller may create or delete keys while going through them. A missing
// key gives an empty list, just like a key without subkeys.
std::vector<std::string> TRegistryStore::KeyNames(HKEY root, std::string_view path) const {
    std::vector<std::string> names;
    if (Node* node = FindNode(root, path))
        for (auto& [key, sub] : node->SubKeys) names.push_back(sub->Name);
    return names;
}

// The result points into the store and holds only until the store next changes, which includes a
// save that takes in another process's content. Null means that the key or the value is missing.
const TRegValue* TRegistryStore::FindValue(HKEY root, std::string_view path, std::string_view name) const {
    Node* node = FindNode(root, path);
    return node ? node->Value(name) : nullptr;
}

void TRegistryStore::SetValue(HKEY root, std::string_view path, const TRegValue& value) {
    if (value.Name.find_first_of("\r\n") != std::string::npos)
        throw ERegistryException("Invalid value name '" + value.Name + "': it contains a line break");
    bool created;
    Node* node = MakeNode(root, path, created);
    if (TRegValue* existing = node->Value(value.Name)) {
        if (!created && existing->Type == value.Type && existing->Data == value.Data) return;  // nothing to save
        // Only type and data are replaced, so the value keeps its place in the order and its first
        // spelling: writing "width" over "Width" still lists "Width".
        existing->Type = value.Type;
        existing->Data = value.Data;
    } else {
        node->Values.push_back(value);
    }
    Changed({TRegChange::SetValue, root, std::string(path), value});
}

bool TRegistryStore::DeleteValue(HKEY root, std::string_view path, std::string_view name) {
    Node* node = FindNode(root, path);
    if (!node) return false;
    for (size_t i = 0; i < node->Values.size(); ++i) {
        if (SameText(node->Values[i].Name, name)) {
            // The name is copied before the erase destroys it. Replaying the removal uses the name
            // alone, so the type and empty data here are just fillers.
            TRegValue removed{node->Values[i].Name, REG_SZ, {}};
            node->Values.erase(node->Values.begin() + long(i));
            Changed({TRegChange::RemoveValue, root, std::string(path), std::move(removed)});
            return true;
        }
    }
    return false;
}

std::vector<std::string> TRegistryStore::ValueNames(HKEY root, std::string_view path) const {
    std::vector<std::string> names;
    if (Node* node = FindNode(root, path))
        for (const TRegValue& v : node->Values) names.push_back(v.Name);
    return names;
}

// ---------------------------------------------------------------------------
// REGEDIT4 text.

static const char* const kHeader = "REGEDIT4";

// Escapes the backslash and the double quote, the two characters that ParseQuoted accepts after a
// backslash. The text C:\a is written as "C:\\a".
static std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

static std::string HexBytes(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ',';
        // Without the unsigned cast a byte of 0x80 or more could be negative, and the shift would
        // give an index outside digits.
        unsigned char b = (unsigned char)bytes[i];
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

static std::string FormatValue(const TRegValue& v) {
    // The value with an empty name is the key's default value, written as a bare @; ParseValue
    // turns @ back into an empty name.
    std::string line = v.Name.empty() ? "@=" : Quote(v.Name) + "=";
    switch (v.Type) {
        case REG_SZ: {
            // Line breaks and other control bytes cannot stand in a quoted
            // text line; such a string is written as typed bytes with its NUL.
            bool plain = true;
            for (char c : v.Data)
                if ((unsigned char)c < ' ' && c != '\t') plain = false;
            if (plain) return line + Quote(v.Data);
            // ParseValue drops exactly one closing NUL from hex(1) data, so text that itself ends
            // in a NUL comes back unchanged: the bytes 61,00 are written as 61,00,00 and read as
            // 61,00.
            return line + "hex(1):" + HexBytes(v.Data + std::string(1, '\0'));
        }
        case REG_DWORD: {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%08x", v.AsDword());
            return line + "dword:" + buf;
        }
        case REG_BINARY: return line + "hex:" + HexBytes(v.Data);
        // Other types keep their number, in hex, and their bytes as they are, so types this code
        // gives no meaning to survive a load and a save. REG_EXPAND_SZ goes this way too, with its
        // NUL included.
        default: {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%x", v.Type);
            return line + "hex(" + buf + "):" + HexBytes(v.Data);
        }
    }
}

std::string TRegistryStore::Export(HKEY root, std::string_view path) const {
    Node* node = FindNode(root, path);
    if (!node) throw ERegistryException("Registry key '" + RootKeyName(root) + "\\" + std::string(path) + "' does not exist");
    // The key's name as stored, whatever case the caller used.
    std::string fullName = RootKeyName(root);
    // Walks the path a second time to collect each node's Name; the lookup above succeeded, so
    // each part is found. If the key is stored as Software, a request for SOFTWARE is exported as
    // Software.
    Node* walk = RootNode(root);
    for (const std::string& part : SplitPath(path)) {
        walk = walk->Sub(part);
        fullName += "\\" + walk->Name;
    }
    std::string out = std::string(kHeader) + "\n\n";
    // Depth first, subkeys in name order, without recursion.
    struct Pending {
        const Node* N;
        std::string Name;
        bool IsRoot;
    };
    std::vector<Pending> pending{{node, fullName, SplitPath(path).empty()}};
    while (!pending.empty()) {
        Pending p = std::move(pending.back());
        pending.pop_back();
        // A root without values gets no block, so an empty registry exports as the header alone.
        // Other keys are written even when empty, since their line is what creates them again on
        // import.
        if (!p.IsRoot || !p.N->Values.empty()) {
            out += "[" + p.Name + "]\n";
            for (const TRegValue& v : p.N->Values) out += FormatValue(v) + "\n";
            out += "\n";
        }
        // The list is taken from its end, so subkeys go in backwards: pushing C, B, A makes A come
        // out first, followed by all that is under A, and then B.
        for (auto it = p.N->SubKeys.rbegin(); it != p.N->SubKeys.rend(); ++it)
            pending.push_back({it->second.get(), p.Name + "\\" + it->second->Name, false});
    }
    return out;
}

std::string TRegistryStore::ExportAll() const {
    std::string out = Export(HKEY_CURRENT_USER, "");
    std::string classes = Export(HKEY_CLASSES_ROOT, "");
    // Cuts the second header and its two line breaks, 8 + 2 characters. This must stay in step
    // with the way Export begins its text.
    return out + classes.substr(std::string(kHeader).size() + 2);
}

namespace {

// Turns REGEDIT4 text into a list of changes without touching a store, so an error on the last
// line leaves nothing half applied. It holds a view of the text and a reference to the source
// name, so both must outlive it. The read position is not rewound, so a parser serves for one
// pass.
class RegParser {
public:
    RegParser(std::string_view text, const std::string& source) : text_(text), source_(source) {}

    std::vector<TRegChange> Run() {
        using Step = TRegChange;
        std::vector<Step> steps;
        // A UTF-8 byte order mark is skipped, as it would make the header comparison fail.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
        std::string line;
        if (!NextLine(line) || TrimRight(line) != kHeader)
            Fail("bad header: expected \"REGEDIT4\" on the first line");
        bool inKey = false, deletedKey = false;
        HKEY root = HKEY_CURRENT_USER;
        std::string path;
        while (NextLine(line)) {
            std::string_view l = TrimLeft(line);
            if (l.empty() || l[0] == ';') continue;
            if (l[0] == '[') {
                std::string_view t = TrimRight(l);
                // Only the last character has to be the closing bracket, so one inside a key name
                // is kept: [HKEY_CURRENT_USER\a]b] names the key a]b.
                if (t.back() != ']') Fail("bad key line: missing \"]\"");
                std::string_view name = t.substr(1, t.size() - 2);
                // A minus after the bracket, as in [-HKEY_CURRENT_USER\A], deletes A and all below
                // it. It is removed here so that the root name can be recognised.
                deletedKey = !name.empty() && name[0] == '-';
                if (deletedKey) name.remove_prefix(1);
                // SplitRootPath also accepts the short names HKCU and HKCR, which are refused in a
                // file, hence the second test. root and path then stay set for the value lines
                // that follow.
                if (!TRegistryStore::SplitRootPath(name, root, path) || !IsFullRootName(name))
                    Fail("unknown registry root in key \"" + std::string(name.substr(0, 200)) + "\"");
                if (size_t depth = SplitPath(path).size(); depth > kMaxRegistryKeyDepth)
                    Fail("the key is nested " + std::to_string(depth) + " levels deep; a key may be at most " +
                         std::to_string(kMaxRegistryKeyDepth));
                inKey = true;
                // The key line is a step of its own, so a key with no value lines is created as
                // well.
                Step s{deletedKey ? Step::RemoveKey : Step::CreateKey, root, path, {}};
                if (deletedKey && SplitPath(path).empty()) Fail("a registry root cannot be deleted");
                steps.push_back(std::move(s));
                continue;
            }
            if (!inKey) Fail("a value before the first key");
            if (deletedKey) Fail("a value in a key that is being deleted");
            steps.push_back(ParseValue(line, root, path));
        }
        return steps;
    }

private:
    static bool IsFullRootName(std::string_view name) {
        std::string first(name.substr(0, name.find('\\')));
        return SameText(first, "HKEY_CURRENT_USER") || SameText(first, "HKEY_CLASSES_ROOT");
    }

    static std::string_view TrimLeft(std::string_view s) {
        while (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.remove_prefix(1);
        return s;
    }
    static std::string_view TrimRight(std::string_view s) {
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
        return s;
    }

    // Gives the next line without its LF or CRLF and counts it for messages. Text that ends in a
    // line break yields no extra empty line, because pos_ then equals the size.
    bool NextLine(std::string& line) {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = std::string(text_.substr(pos_, end - pos_));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos_ = end + 1;
        ++lineNo_;
        return true;
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw ERegistryException("Registry file \"" + source_ + "\", line " + std::to_string(lineNo_) + ": " + what);
    }

    // A quoted text with \\ and \" escapes starting at s[i] == '"'; i ends after the closing quote.
    std::string ParseQuoted(std::string_view s, size_t& i) const {
        std::string out;
        ++i;
        while (i < s.size()) {
            char c = s[i++];
            if (c == '"') return out;
            if (c == '\\') {
                // A backslash at the very end has nothing to escape and no closing quote can
                // follow, so it is reported as unterminated text.
                if (i >= s.size()) break;
                char e = s[i++];
                if (e != '\\' && e != '"') Fail(std::string("bad escape \"\\") + e + "\" in a quoted text");
                out += e;
                continue;
            }
            out += c;
        }
        Fail("unterminated quoted text");
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::string ParseHexBytes(std::string data) {
        // Continuation lines: a trailing backslash joins the next line.
        for (;;) {
            std::string_view t = TrimRight(data);
            if (t.empty() || t.back() != '\\') break;
            data = std::string(t.substr(0, t.size() - 1));
            std::string next;
            if (!NextLine(next)) Fail("the value's data continues past the end of the file");
            data += std::string(TrimLeft(next));
        }
        std::string bytes;
        std::string_view d = TrimRight(data);
        size_t i = 0;
        while (i < d.size()) {
            while (i < d.size() && (d[i] == ' ' || d[i] == '\t')) ++i;
            int hi = i < d.size() ? HexDigit(d[i]) : -1;
            if (hi < 0) Fail("bad hex data: expected a hex byte");
            ++i;
            int value = hi;
            // A single digit stands for a whole byte: a,1f gives 10 and 31. A third digit in a row
            // is not taken and fails at the comma check below.
            if (i < d.size() && HexDigit(d[i]) >= 0) value = hi * 16 + HexDigit(d[i++]);
            bytes += char(value);
            while (i < d.size() && (d[i] == ' ' || d[i] == '\t')) ++i;
            if (i < d.size()) {
                if (d[i] != ',') Fail("bad hex data: expected \",\" between bytes");
                ++i;
                if (TrimRight(d.substr(i)).empty()) break;  // a trailing comma
            }
        }
        return bytes;
    }

    TRegChange ParseValue(const std::string& line, HKEY root, const std::string& path) {
        using Step = TRegChange;
        std::string_view l = TrimLeft(line);
        size_t i = 0;
        Step step{Step::SetValue, root, path, {}};
        if (l[0] == '@') {
            i = 1;
        } else if (l[0] == '"') {
            step.Value.Name = ParseQuoted(l, i);
        } else {
            Fail("bad line: expected a key in [brackets], a \"name\"= or @= value");
        }
        while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
        if (i >= l.size() || l[i] != '=') Fail("bad value line: expected \"=\" after the value name");
        ++i;
        while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
        std::string_view data = l.substr(i);
        if (!data.empty() && data[0] == '"') {
            size_t j = 0;
            step.Value.Type = REG_SZ;
            step.Value.Data = ParseQuoted(data, j);
            if (!TrimRight(data.substr(j)).empty()) Fail("bad value line: text after the closing quote");
            return step;
        }
        // A bare minus, as in "Width"=-, asks for the value to be deleted.
        if (TrimRight(data) == "-") {
            step.What = Step::RemoveValue;
            return step;
        }
        if (data.substr(0, 6) == "dword:") {
            std::string_view digits = TrimRight(data.substr(6));
            // Eight hex digits are the most that fit in 32 bits, so the loop below cannot
            // overflow. dword:1f gives 31, stored as 1f 00 00 00.
            if (digits.empty() || digits.size() > 8) Fail("bad dword data: expected 1 to 8 hex digits");
            uint32_t v = 0;
            for (char c : digits) {
                int h = HexDigit(c);
                if (h < 0) Fail("bad dword data: expected 1 to 8 hex digits");
                v = v * 16 + uint32_t(h);
            }
            step.Value.Type = REG_DWORD;
            step.Value.Data = DwordBytes(v);
            return step;
        }
        if (data.substr(0, 3) == "hex") {
            uint32_t type = REG_BINARY;
            size_t k = 3;
            if (k < data.size() && data[k] == '(') {
                size_t close = data.find(')', k);
                // In hex(2) the brackets are at 3 and 5, which leaves one digit for the type.
                // Empty brackets are refused, and so are more than eight digits, which would not
                // fit in type.
                if (close == std::string_view::npos || close == k + 1 || close - k - 1 > 8)
                    Fail("bad hex type: expected hex(N):");
                type = 0;
                for (size_t m = k + 1; m < close; ++m) {
                    int h = HexDigit(data[m]);
                    if (h < 0) Fail("bad hex type: expected hex(N):");
                    type = type * 16 + uint32_t(h);
                }
                k = close + 1;
            }
            if (k >= data.size() || data[k] != ':') Fail("bad hex data: expected \":\" after \"hex\"");
            std::string bytes = ParseHexBytes(std::string(data.substr(k + 1)));
            if (type == REG_SZ) {
                // Text is held in memory without its closing NUL, while the other types,
                // REG_EXPAND_SZ included, keep their bytes as read.
                if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
            } else if (type == REG_DWORD && bytes.size() != 4) {
                Fail("bad hex(4) data: a DWORD has 4 bytes");
            }
            step.Value.Type = type;
            step.Value.Data = bytes;
            return step;
        }
        Fail("bad value data: expected \"text\", dword:, hex: or -");
    }

    std::string_view text_;
    const std::string& source_;
    size_t pos_ = 0;
    int lineNo_ = 0;
};

}  // namespace

void TRegistryStore::ReportIgnoredValue(HKEY root, std::string_view path, const TRegValue& value) const {
    const std::string key = RootKeyName(root) + (path.empty() ? "" : "\\" + std::string(path));
    // Each value is reported once in the life of the store, however often it is read. The line
    // break separates key and value name without ambiguity, since neither may contain one.
    if (!reported_.insert(UpperCase(key) + "\n" + UpperCase(value.Name)).second) return;
    const std::string what =
        value.Type == REG_BINARY ? "binary data" : "data of type " + std::to_string(value.Type);
    const std::string where = fileName_.empty() ? "Registry" : "Registry file \"" + fileName_ + "\"";
    std::fprintf(stderr, "%s: the value \"%s\" of key \"%s\" is %s, not text or a number; it is ignored\n",
                 where.c_str(), value.Name.c_str(), key.c_str(), what.c_str());
}

// Splits at the first backslash: HKCU\A\B gives the current-user root and the path A\B, and a root
// alone gives an empty path. For an unknown root it returns false and leaves root and path as they
// were.
bool TRegistryStore::SplitRootPath(std::string_view text, HKEY& root, std::string& path) {
    size_t slash = text.find('\\');
    std::string_view first = text.substr(0, slash);
    if (SameText(first, "HKEY_CURRENT_USER") || SameText(first, "HKCU")) root = HKEY_CURRENT_USER;
    else if (SameText(first, "HKEY_CLASSES_ROOT") || SameText(first, "HKCR")) root = HKEY_CLASSES_ROOT;
    else return false;
    path = slash == std::string_view::npos ? std::string() : std::string(text.substr(slash + 1));
    return true;
}

void TRegistryStore::Import(std::string_view text, const std::string& sourceName) {
    RegParser parser(text, sourceName);
    auto steps = parser.Run();  // the whole text is checked before anything changes
    // Key names must be storable too; check them before the first change.
    for (const TRegChange& s : steps)
        for (const std::string& part : SplitPath(s.Path)) CheckKeyName(part);
    // The steps run as one batch, so the file is written once at the end and not after each step.
    BeginUpdate();
    TScopeGuard rollback([&] { CancelUpdate(); });
    for (const TRegChange& s : steps) Apply(s);
    // Dismissed before EndUpdate because that call closes the batch even when its save throws.
    // Cancelling after it would lower the count of an outer batch.
    rollback.Dismiss();
    EndUpdate();
}

// Gives "." for a.reg, "/" for /a.reg and /data for /data/a.reg, so the result can always be
// passed on as a folder name.
static std::string FolderOfFile(const std::string& fileName) {
    size_t slash = fileName.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

std::unique_ptr<TRegistryStore> TRegistryStore::Load(const std::string& fileName, bool createFolder) {
    std::string content;
    bool exists;
    try {
        exists = TryReadFileBytes(fileName, content);
    } catch (const EFOpenError& e) {
        throw ERegistryException("Cannot read registry file \"" + fileName + "\": " + e.what());
    }
    struct stat st;
    if (!exists && !createFolder && ::stat(FolderOfFile(fileName).c_str(), &st) != 0)
        throw ERegistryException("Cannot use registry file \"" + fileName + "\": its folder \"" +
                                 FolderOfFile(fileName) + "\" does not exist");
    auto store = std::make_unique<TRegistryStore>();
    // Import runs before fileName_ is set, so the loaded content is neither recorded as unsaved
    // nor written back. A file of zero bytes counts as an empty registry, although it lacks the
    // header.
    if (exists && !content.empty()) store->Import(content, fileName);
    store->fileName_ = fileName;
    store->createFolder_ = createFolder;
    store->dirty_ = false;
    store->fileStamp_ = exists ? FileStamp(content) : "";
    return store;
}

// Tells whether the file's content is still what this store last read or
// wrote.  (File times are too coarse for this, and inode numbers are reused.)
std::string TRegistryStore::FileStamp(std::string_view content) {
    // std::hash may give other results in another run of the program, so a stamp is fit only for
    // comparisons within this process.
    return std::to_string(content.size()) + ":" + std::to_string(std::hash<std::string_view>{}(content));
}

namespace {
// An advisory lock on a registry file, held while it is read, checked and
// replaced.  A save replaces the file by a rename, so a lock won on a file
// that has been replaced meanwhile is taken again on the new one.  Where the
// file cannot be opened (its folder is missing or not writable), no lock is
// held: the write then fails with the reason.
class TRegistryFileLock {
public:
    explicit TRegistryFileLock(const std::string& fileName) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            // O_CREAT gives a first save something to lock, and the empty file it leaves reads as
            // an empty registry. O_NONBLOCK keeps the open from waiting if the name belongs to a
            // named pipe.
            fd_ = ::open(fileName.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
            if (fd_ < 0) return;
            struct stat held, named;
            if (::fstat(fd_, &held) != 0 || !S_ISREG(held.st_mode)) return;
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
            // Compares the locked file with the one the name leads to now. If another process
            // renamed a new file into place during the wait, device or inode differ and the lock
            // protects a file that no longer has this name.
            if (::stat(fileName.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
                return;
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~TRegistryFileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    TRegistryFileLock(const TRegistryFileLock&) = delete;
    TRegistryFileLock& operator=(const TRegistryFileLock&) = delete;

private:
    int fd_ = -1;
};
}  // namespace

void TRegistryStore::Save() {
    // A store without a file has nowhere to save, so its changes count as done. The temporary
    // store used for merging below depends on this, as Import and Apply both end in a save.
    if (fileName_.empty()) {
        dirty_ = false;
        unsaved_.clear();
        return;
    }
    if (createFolder_) {
        try {
            ForceFolders(FolderOfFile(fileName_));
        } catch (const EFOpenError& e) {
            throw ERegistryException("Cannot save registry file \"" + fileName_ + "\": " + e.what());
        }
    }
    // Held until the method returns, so no other holder of this lock can write between the read
    // and the replacement. The folder is made first because the lock has to open a file in it.
    TRegistryFileLock lock(fileName_);
    // Someone else wrote the file since it was read or last saved: this
    // process's changes go onto their content.  A damaged file is left for
    // the user to see instead of being replaced silently.
    std::string content;
    bool exists;
    try {
        exists = TryReadFileBytes(fileName_, content);
    } catch (const EFOpenError& e) {
        throw ERegistryException("Cannot save registry file \"" + fileName_ + "\": " + e.what());
    }
    // If another process added Height while this one set Width, the file's content is loaded,
    // Width is replayed onto it, and both are kept. A missing or empty file is not merged; the
    // content in memory is written in full.
    if (exists && !content.empty() && FileStamp(content) != fileStamp_) {
        TRegistryStore onDisk;
        onDisk.Import(content, fileName_);
        for (const TRegChange& change : unsaved_) onDisk.Apply(change);
        currentUser_.swap(onDisk.currentUser_);
        classesRoot_.swap(onDisk.classesRoot_);
    }
    const std::string text = ExportAll();
    try {
        WriteFileAtomic(fileName_, text);
    } catch (const EFOpenError& e) {
        throw ERegistryException("Cannot save registry file \"" + fileName_ + "\": " + e.what());
    }
    // Reached only after the write succeeded. When it throws, the recorded changes remain and the
    // old stamp still stands, so the next save compares and replays again.
    dirty_ = false;
    unsaved_.clear();
    fileStamp_ = FileStamp(text);
}

void TRegistryStore::BeginUpdate() {
    // Only the outermost call copies the trees; inner ones just raise the count.
    if (updateCount_++ == 0)
        batchStart_.reset(new Snapshot{currentUser_->Clone(), classesRoot_->Clone(), unsaved_.size(), dirty_});
}

// An unmatched call does nothing, and an inner one only lowers the count. The outermost drops the
// snapshot and then saves the whole batch in one write, so if that save fails the changes stay in
// memory.
void TRegistryStore::EndUpdate() {
    if (updateCount_ == 0 || --updateCount_ > 0) return;
    batchStart_.reset();
    if (dirty_) Save();
}

// Only the outermost call restores the snapshot; an inner one lowers the count and leaves its
// changes to the outer batch. The file needs no repair, as changes made in a batch are not saved
// before it ends.
void TRegistryStore::CancelUpdate() {
    if (updateCount_ == 0 || --updateCount_ > 0) return;
    std::unique_ptr<Snapshot> start = std::move(batchStart_);
    currentUser_ = std::move(start->CurrentUser);
    classesRoot_ = std::move(start->ClassesRoot);
    unsaved_.resize(start->UnsavedCount);
    dirty_ = start->Dirty;
}

// ---------------------------------------------------------------------------
static std::unique_ptr<TRegistryStore>& GlobalStore() {
    // Made at first use and without a file name, so until RegistryOpen is called the registry
    // lives in memory only.
    static std::unique_ptr<TRegistryStore> store = std::make_unique<TRegistryStore>();
    return store;
}

// The reference goes stale when RegistryOpen or RegistryClose replaces the store, so ask for it at
// each use instead of keeping it.
TRegistryStore& Registry() { return *GlobalStore(); }

void RegistryOpen(const std::string& fileName, bool createFolder) {
    // Load finishes before the assignment, so if it throws, the current store stays in use.
    GlobalStore() = TRegistryStore::Load(fileName, createFolder);
}

// Replacing the store does not save it. Changes made outside a batch were saved by the calls that
// made them; those of an open batch are lost with the old store.
void RegistryClose() { GlobalStore() = std::make_unique<TRegistryStore>(); }

TRegistryUpdate::~TRegistryUpdate() {
    // Leaving the scope without Commit, by a return or an exception, abandons the batch.
    if (!ended_) Registry().CancelUpdate();
}

void TRegistryUpdate::Commit() {
    if (ended_) return;
    // Set before EndUpdate, which lowers the count even when its save throws. Otherwise the
    // destructor would end the batch a second time and could close an outer one.
    ended_ = true;
    Registry().EndUpdate();
}

// ---------------------------------------------------------------------------
// TRegistry

static std::string JoinPath(const std::string& a, const std::string& b) {
    std::string r;
    r.reserve(a.size() + b.size() + 1);
    auto append = [&r](std::string_view part) {
        if (!r.empty()) r += '\\';
        r += part;
        return true;
    };
    EachPathPart(a, append);
    EachPathPart(b, append);
    return r;
}

void TRegistry::SetRootKey(HKEY root) {
    // Called for its exception alone. It comes before CloseKey, so a bad root leaves the open key
    // as it was.
    RootKeyName(root);  // only the known roots
    CloseKey();
    root_ = root;
}

// A leading backslash means a path from the root, otherwise the key is relative to the open one.
// With Software\App open, View gives Software\App\View, while \View gives View.
std::string TRegistry::ResolvePath(const std::string& key) const {
    bool absolute = !key.empty() && key[0] == '\\';
    return JoinPath(absolute || !open_ ? std::string() : path_, key);
}

void TRegistry::OpenPath(const std::string& path, bool readOnly) {
    path_ = path;
    open_ = true;
    readOnly_ = readOnly;
}

// A key that is missing and may not be created gives false and leaves the previously open key
// open. Success moves to the new key and ends read-only mode.
bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    std::string path = ResolvePath(key);
    if (!Registry().KeyExists(root_, path)) {
        if (!canCreate) return false;
        Registry().CreateKey(root_, path);
    }
    OpenPath(path, false);
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    std::string path = ResolvePath(key);
    if (!Registry().KeyExists(root_, path)) return false;
    OpenPath(path, true);
    return true;
}

void TRegistry::CloseKey() {
    open_ = false;
    readOnly_ = false;
    path_.clear();
}

bool TRegistry::CreateKey(const std::string& key) {
    Registry().CreateKey(root_, ResolvePath(key));
    return true;
}

bool TRegistry::KeyExists(const std::string& key) const { return Registry().KeyExists(root_, ResolvePath(key)); }

bool TRegistry::DeleteKey(const std::string& key) { return Registry().DeleteKey(root_, ResolvePath(key)); }

bool TRegistry::HasSubKeys() const { return open_ && !Registry().KeyNames(root_, path_).empty(); }

// The list is cleared even when no key is open, so it holds no names from an earlier call.
void TRegistry::GetKeyNames(TStrings& strings) const {
    strings.BeginUpdate();
    strings.Clear();
    if (open_)
        for (const std::string& n : Registry().KeyNames(root_, path_)) strings.Add(n);
    strings.EndUpdate();
}

bool TRegistry::ValueExists(const std::string& name) const {
    return open_ && Registry().FindValue(root_, path_, name) != nullptr;
}

bool TRegistry::DeleteValue(const std::string& name) {
    return open_ && !readOnly_ && Registry().DeleteValue(root_, path_, name);
}

TRegDataType TRegistry::GetDataType(const std::string& name) const {
    const TRegValue* v = open_ ? Registry().FindValue(root_, path_, name) : nullptr;
    if (!v) return rdUnknown;
    switch (v->Type) {
        case REG_SZ: return rdString;
        case REG_EXPAND_SZ: return rdExpandString;
        case REG_DWORD: return rdInteger;
        case REG_BINARY: return rdBinary;
        default: return rdUnknown;
    }
}

void TRegistry::GetValueNames(TStrings& strings) const {
    strings.BeginUpdate();
    strings.Clear();
    if (open_)
        for (const std::string& n : Registry().ValueNames(root_, path_)) strings.Add(n);
    strings.EndUpdate();
}

// A missing value gives an empty string, but a value of a type that is not text throws. Expandable
// text is stored with its closing NUL, which is dropped here, and its variables are left
// unexpanded.
std::string TRegistry::ReadString(const std::string& name) const {
    const TRegValue* v = open_ ? Registry().FindValue(root_, path_, name) : nullptr;
    if (!v) return "";
    if (v->Type == REG_SZ) return v->Data;
    if (v->Type == REG_EXPAND_SZ) {
        std::string s = v->Data;
        if (!s.empty() && s.back() == '\0') s.pop_back();
        return s;
    }
    throw ERegistryException("Invalid data type for '" + name + "'");
}

void TRegistry::SetValue(const TRegValue& value) {
    // The store's SetValue would create a missing key. This check keeps a key that was deleted
    // while open here from coming back through a write, unless createOnWrite_ allows it.
    if (!open_ || readOnly_ || (!createOnWrite_ && !Registry().KeyExists(root_, path_)))
        throw ERegistryException("Failed to set data for '" + value.Name + "'");
    Registry().SetValue(root_, path_, value);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) { SetValue({name, REG_SZ, value}); }

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
    SetValue({name, REG_EXPAND_SZ, value + std::string(1, '\0')});
}

int TRegistry::ReadInteger(const std::string& name) const {
    const TRegValue* v = open_ ? Registry().FindValue(root_, path_, name) : nullptr;
    if (!v) throw ERegistryException("Failed to get data for '" + name + "'");
    if (v->Type != REG_DWORD) throw ERegistryException("Invalid data type for '" + name + "'");
    // The 32 bits are taken as a signed number, so the bytes ff ff ff ff read as -1, matching what
    // WriteInteger stores for -1.
    return int(v->AsDword());
}

void TRegistry::WriteInteger(const std::string& name, int value) {
    SetValue({name, REG_DWORD, DwordBytes(uint32_t(value))});
}

std::string TRegistry::ReadBinaryData(const std::string& name) const {
    const TRegValue* v = open_ ? Registry().FindValue(root_, path_, name) : nullptr;
    if (!v) throw ERegistryException("Failed to get data for '" + name + "'");
    if (v->Type != REG_BINARY) throw ERegistryException("Invalid data type for '" + name + "'");
    return v->Data;
}

void TRegistry::WriteBinaryData(const std::string& name, std::string_view bytes) {
    SetValue({name, REG_BINARY, std::string(bytes)});
}

// ---------------------------------------------------------------------------
// TRegIniFile

TRegIniFile::TRegIniFile(const std::string& key) : key_(key), base_(JoinPath("", key)) {
    // The key is opened without a check that it exists, and nothing is created yet. createOnWrite_
    // lets the first write make it, so a program that only reads leaves no empty key behind.
    OpenPath(base_, false);
    createOnWrite_ = true;
}

// An empty section gives the base key itself, and backslashes in the name reach deeper keys. The
// ini-style methods use this path directly, so they work whatever key is open.
std::string TRegIniFile::SectionPath(const std::string& section) const { return JoinPath(base_, section); }

std::string TRegIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& def) const {
    const TRegValue* v = Registry().FindValue(RootKey(), SectionPath(section), ident);
    if (!v) return def;
    // A DWORD is given as signed decimal text, so a caller reading text also gets numbers stored
    // by WriteInteger of TRegistry.
    if (v->Type == REG_DWORD) return IntToStr(int(v->AsDword()));
    if (v->Type == REG_SZ) return v->Data;
    if (v->Type == REG_EXPAND_SZ) return v->Data.empty() || v->Data.back() != '\0' ? v->Data : v->Data.substr(0, v->Data.size() - 1);
    // Binary and other types give the default, as a missing value does, but leave a message on
    // stderr so the ignored value can be found.
    Registry().ReportIgnoredValue(RootKey(), SectionPath(section), *v);
    return def;
}

void TRegIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    Registry().SetValue(RootKey(), SectionPath(section), {ident, REG_SZ, value});
}

int TRegIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) const {
    const TRegValue* v = Registry().FindValue(RootKey(), SectionPath(section), ident);
    if (!v) return def;
    if (v->Type == REG_DWORD) return int(v->AsDword());
    return StrToIntDef(ReadString(section, ident, ""), def);
}

void TRegIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    // Stored as text and not as a DWORD, so TRegistry::ReadInteger would throw for it, while the
    // ReadInteger above accepts both forms.
    WriteString(section, ident, IntToStr(value));
}

bool TRegIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    // The default travels as 1 or 0, and any other number than zero counts as true, so a stored 2
    // reads as true.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

// The key's default value has no name and is left out, as an ini file has no line for it.
void TRegIniFile::ReadSection(const std::string& section, TStrings& strings) const {
    strings.BeginUpdate();
    strings.Clear();
    for (const std::string& n : Registry().ValueNames(RootKey(), SectionPath(section)))
        if (!n.empty()) strings.Add(n);
    strings.EndUpdate();
}

void TRegIniFile::ReadSections(TStrings& strings) const {
    strings.BeginUpdate();
    strings.Clear();
    // Lists the direct subkeys only; a section that lies deeper, such as A\B, appears as A.
    for (const std::string& n : Registry().KeyNames(RootKey(), base_)) strings.Add(n);
    strings.EndUpdate();
}

// Each value is looked up again through ReadString, so numbers appear as decimal text and a value
// of an ignored type appears as its name with nothing after the equals sign.
void TRegIniFile::ReadSectionValues(const std::string& section, TStrings& strings) const {
    strings.BeginUpdate();
    strings.Clear();
    for (const std::string& n : Registry().ValueNames(RootKey(), SectionPath(section)))
        if (!n.empty()) strings.Add(n + "=" + ReadString(section, n, ""));
    strings.EndUpdate();
}

bool TRegIniFile::SectionExists(const std::string& section) const {
    return Registry().KeyExists(RootKey(), SectionPath(section));
}

bool TRegIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    return Registry().FindValue(RootKey(), SectionPath(section), ident) != nullptr;
}

void TRegIniFile::EraseSection(const std::string& section) {
    // A name with no parts would resolve to the base key, and the delete would then take all
    // sections with it. A section that does not exist is no error.
    if (SplitPath(section).empty()) throw ERegistryException("EraseSection needs a section name");
    Registry().DeleteKey(RootKey(), SectionPath(section));
}

void TRegIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    Registry().DeleteValue(RootKey(), SectionPath(section), ident);
}

}  // namespace qv
