// The registry: a store of keys and values under two roots (the current
// user and the classes root), kept in a REGEDIT4 text file, with the
// TRegistry accessor and the ini-style accessor TRegIniFile on top.
//
// Keys are matched ignoring letter case and keep the case they were created
// with; key paths are relative to the root ("Software\Borland\Delphi\6.0"),
// and empty path parts (a leading, trailing or doubled backslash) are
// ignored.  Values keep the order in which they were first written.
//
// The process has one store (Registry()).  Until RegistryOpen binds it to a
// file it lives in memory only.  Once bound, every change is saved at once:
// the file is replaced atomically (temporary file, fsync, rename), so it
// always holds either the old or the new content.  A TRegistryUpdate batch
// makes a group of changes (one user action) one save.  Other processes may
// share the file: a save holds an advisory lock on it and applies this
// process's changes onto the file as it is on disk at that moment, so no
// writer loses another's values.  Keys nest at most kMaxRegistryKeyDepth
// levels.  The store is used from one thread (the host's user-interface
// thread).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/StringList.h"

namespace qv {

using HKEY = uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;

// Value types as the registry numbers them.
constexpr uint32_t REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The deepest a key may lie below its root (as on Windows).
constexpr size_t kMaxRegistryKeyDepth = 512;

struct TRegValue {
    std::string Name;  // "" is the key's default value
    uint32_t Type = REG_SZ;
    std::string Data;  // the text of REG_SZ, the 4 little-endian bytes of REG_DWORD, raw bytes otherwise
    uint32_t AsDword() const;
};

// "HKEY_CURRENT_USER" / "HKEY_CLASSES_ROOT".
std::string RootKeyName(HKEY root);

// One change to a store: a step of an imported text, or an edit not saved yet.
struct TRegChange {
    enum TKind { CreateKey, RemoveKey, SetValue, RemoveValue } What;
    HKEY Root;
    std::string Path;
    TRegValue Value;  // the value set, or the name of the value removed
};

class TRegistryStore {
public:
    TRegistryStore();
    ~TRegistryStore();
    TRegistryStore(const TRegistryStore&) = delete;
    TRegistryStore& operator=(const TRegistryStore&) = delete;

    // Reads a registry file; a missing or empty (0-byte) file is an empty registry.
    // A damaged file raises ERegistryException naming the file, the line and
    // the fault.  The store is bound to fileName for saving.  With
    // createFolder the file's missing folders are made on the first save;
    // without, a missing folder is an error now.
    static std::unique_ptr<TRegistryStore> Load(const std::string& fileName, bool createFolder = true);
    const std::string& FileName() const { return fileName_; }

    bool KeyExists(HKEY root, std::string_view path) const;
    void CreateKey(HKEY root, std::string_view path);
    // Deletes a key with its subkeys and values; false when there is none.
    // The root itself cannot be deleted.
    bool DeleteKey(HKEY root, std::string_view path);
    std::vector<std::string> KeyNames(HKEY root, std::string_view path) const;

    // nullptr when the key or the value does not exist.
    const TRegValue* FindValue(HKEY root, std::string_view path, std::string_view name) const;
    // Creates the key when needed.
    void SetValue(HKEY root, std::string_view path, const TRegValue& value);
    bool DeleteValue(HKEY root, std::string_view path, std::string_view name);
    std::vector<std::string> ValueNames(HKEY root, std::string_view path) const;

    // A REGEDIT4 text of one key with its subkeys (ERegistryException when
    // it does not exist), or of everything.
    std::string Export(HKEY root, std::string_view path) const;
    std::string ExportAll() const;
    // Merges a REGEDIT4 text ("[-KEY]" deletes a key, "name"=- a value).  A
    // damaged text changes nothing and raises ERegistryException naming
    // sourceName and the line.
    void Import(std::string_view text, const std::string& sourceName);

    // Writes the file now (when the store is bound to one).  When the file
    // was changed by someone else since, this store's unsaved changes are
    // applied onto its content and the store takes on the result; when that
    // content is damaged, raises its ERegistryException and leaves it alone.
    void Save();
    // Batches nest; the outermost one saves at its end.
    void BeginUpdate();
    void EndUpdate();  // saves the changes made since the outermost BeginUpdate
    // Ends a batch without saving; the outermost one puts the store back as
    // it was at its start.
    void CancelUpdate();

    // Says once per value on standard error that a value of the wrong type
    // (value) in key path was ignored, naming the key and the file.
    void ReportIgnoredValue(HKEY root, std::string_view path, const TRegValue& value) const;

    // Splits "HKEY_CURRENT_USER\Software\X" (or "HKCU\...", "HKCR\...") into
    // root and path; false when the text does not start with a root name.
    static bool SplitRootPath(std::string_view text, HKEY& root, std::string& path);

private:
    struct Node;
    struct Snapshot;
    Node* RootNode(HKEY root) const;
    Node* FindNode(HKEY root, std::string_view path) const;
    Node* MakeNode(HKEY root, std::string_view path, bool& created);
    void Apply(const TRegChange& change);
    void Changed(TRegChange change);
    static std::string FileStamp(std::string_view content);
    std::unique_ptr<Node> currentUser_, classesRoot_;
    std::string fileName_;
    bool createFolder_ = true;
    std::string fileStamp_;  // of the file's content as last read or written ("" when there was none)
    std::vector<TRegChange> unsaved_;  // changes since the last save, in order (bound stores only)
    std::unique_ptr<Snapshot> batchStart_;  // the store as the outermost batch found it
    int updateCount_ = 0;
    bool dirty_ = false;
    mutable std::set<std::string> reported_;  // values ReportIgnoredValue has told of
};

// The process-wide store.
TRegistryStore& Registry();
// Binds the process-wide store to a file, reading it.  A damaged file
// raises ERegistryException and leaves the store as it was (the file is not
// touched).  createFolder as for TRegistryStore::Load.
void RegistryOpen(const std::string& fileName, bool createFolder = true);
// Unbinds: the store becomes an empty one in memory.
void RegistryClose();

// The changes of one user action to the process-wide store, saved together
// by Commit.  A batch left without Commit (an error on the way) saves
// nothing; the outermost one undoes its changes.
class TRegistryUpdate {
public:
    TRegistryUpdate() { Registry().BeginUpdate(); }
    ~TRegistryUpdate();
    // Ends the batch and saves (outermost batch); raises a failed save.
    void Commit();
    TRegistryUpdate(const TRegistryUpdate&) = delete;
    TRegistryUpdate& operator=(const TRegistryUpdate&) = delete;

private:
    bool ended_ = false;
};

// Access to keys of the process-wide store.  A key path that begins with
// "\" is taken from the root; any other path is relative to the open key
// (or to the root when no key is open).
class TRegistry : public TObject {
    QV_CLASS(TRegistry)
public:
    TRegistry() = default;

    HKEY RootKey() const { return root_; }
    // Closes the open key; only the two roots exist (ERegistryException otherwise).
    void SetRootKey(HKEY root);
    // Opens a key, creating it when canCreate; false when it does not exist.
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    bool HasCurrentKey() const { return open_; }
    std::string CurrentPath() const { return path_; }

    bool CreateKey(const std::string& key);
    bool KeyExists(const std::string& key) const;
    bool DeleteKey(const std::string& key);
    bool HasSubKeys() const;
    void GetKeyNames(TStrings& strings) const;

    // Values of the open key.
    bool ValueExists(const std::string& name) const;
    bool DeleteValue(const std::string& name);
    TRegDataType GetDataType(const std::string& name) const;
    void GetValueNames(TStrings& strings) const;
    // "" for a missing value; ERegistryException "Invalid data type for
    // '<name>'" for a value that is not a string.
    std::string ReadString(const std::string& name) const;
    void WriteString(const std::string& name, const std::string& value);
    void WriteExpandString(const std::string& name, const std::string& value);
    // A DWORD value; ERegistryException "Failed to get data for '<name>'"
    // when missing, "Invalid data type for '<name>'" for another type.
    int ReadInteger(const std::string& name) const;
    void WriteInteger(const std::string& name, int value);
    bool ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }
    void WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }
    std::string ReadBinaryData(const std::string& name) const;
    void WriteBinaryData(const std::string& name, std::string_view bytes);

protected:
    // The absolute path (from the root) that key names.
    std::string ResolvePath(const std::string& key) const;
    void SetValue(const TRegValue& value);
    void OpenPath(const std::string& path, bool readOnly);
    bool createOnWrite_ = false;  // writes create a missing open key

private:
    HKEY root_ = HKEY_CURRENT_USER;
    bool open_ = false;
    bool readOnly_ = false;
    std::string path_;
};

// The ini-style accessor: the key given to the constructor (below the
// current user's root) holds one subkey per section and one value per
// setting.  Reads of missing sections or values give the default; writes
// create the keys they need (nothing is created by reading).  Integers and
// Booleans are stored as decimal text ("1"/"0"); DWORD values are read too.
// A value of another type (binary data) reads as the default, and the store
// reports it once (ReportIgnoredValue); it stays until a new value is written.
class TRegIniFile : public TRegistry {
    QV_CLASS(TRegIniFile)
public:
    explicit TRegIniFile(const std::string& key);
    const std::string& FileName() const { return key_; }

    using TRegistry::ReadString;
    using TRegistry::WriteString;
    using TRegistry::ReadInteger;
    using TRegistry::WriteInteger;
    using TRegistry::ReadBool;
    using TRegistry::WriteBool;
    using TRegistry::DeleteKey;
    using TRegistry::ValueExists;

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& def) const;
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    // An unreadable text gives def.
    int ReadInteger(const std::string& section, const std::string& ident, int def) const;
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;
    void WriteBool(const std::string& section, const std::string& ident, bool value);

    // The value names of a section (the unnamed default value left out).
    void ReadSection(const std::string& section, TStrings& strings) const;
    // The subkeys of the key.
    void ReadSections(TStrings& strings) const;
    // name=value lines of a section.
    void ReadSectionValues(const std::string& section, TStrings& strings) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;
    // Deletes the section's key with everything below it.
    void EraseSection(const std::string& section);
    // Deletes one value of a section.
    void DeleteKey(const std::string& section, const std::string& ident);

private:
    std::string SectionPath(const std::string& section) const;
    std::string key_;
    std::string base_;  // absolute path of the key
};

}  // namespace qv
