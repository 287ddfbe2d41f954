// Ini files: [Section] headers followed by Key=Value lines.  Sections and
// keys are matched ignoring letter case; keys and values are trimmed of
// surrounding blanks when read.  Lines that are not key=value pairs
// (comments, blank lines) are kept as they are when the file is written back.
//
// TMemIniFile works in memory and writes the file only on UpdateFile.
// TIniFile writes the file after every change (WriteString, EraseSection,
// DeleteKey, ...), so a failed write is reported by the call that made it.
// Both replace the file atomically; a missing file reads as empty.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/StringList.h"

namespace qv {

class TCustomIniFile : public TObject {
    QV_CLASS(TCustomIniFile)
public:
    explicit TCustomIniFile(const std::string& fileName) : fileName_(fileName) {}
    const std::string& FileName() const { return fileName_; }

    virtual std::string ReadString(const std::string& section, const std::string& ident,
                                   const std::string& def) const = 0;
    virtual void WriteString(const std::string& section, const std::string& ident, const std::string& value) = 0;
    // Integers are decimal text ("$1F" and "0x1F" are read as hex too); a
    // missing or unreadable value gives def.
    int ReadInteger(const std::string& section, const std::string& ident, int def) const;
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    // Booleans are "1" and "0"; any other integer reads as true.
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;
    void WriteBool(const std::string& section, const std::string& ident, bool value);

    // The key names of a section, in file order.
    virtual void ReadSection(const std::string& section, TStrings& strings) const = 0;
    virtual void ReadSections(TStrings& strings) const = 0;
    // The key=value lines of a section.
    virtual void ReadSectionValues(const std::string& section, TStrings& strings) const = 0;
    virtual void EraseSection(const std::string& section) = 0;
    virtual void DeleteKey(const std::string& section, const std::string& ident) = 0;
    virtual bool SectionExists(const std::string& section) const = 0;
    virtual bool ValueExists(const std::string& section, const std::string& ident) const = 0;
    virtual void UpdateFile() = 0;

private:
    std::string fileName_;
};

class TMemIniFile : public TCustomIniFile {
    QV_CLASS(TMemIniFile)
public:
    // Reads the file (EFOpenError when it exists but cannot be read).
    explicit TMemIniFile(const std::string& fileName);
    ~TMemIniFile() override;

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def) const override;
    void WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
    void ReadSection(const std::string& section, TStrings& strings) const override;
    void ReadSections(TStrings& strings) const override;
    void ReadSectionValues(const std::string& section, TStrings& strings) const override;
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& ident) override;
    bool SectionExists(const std::string& section) const override;
    bool ValueExists(const std::string& section, const std::string& ident) const override;
    // Writes the file (atomically) as it now is in memory.
    void UpdateFile() override;

    // The whole file as it would be written.
    std::string Text() const;
    void SetText(std::string_view text);

protected:
    // Called after each change of the content.
    virtual void Modified() {}

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

class TIniFile : public TMemIniFile {
    QV_CLASS(TIniFile)
public:
    using TMemIniFile::TMemIniFile;

protected:
    void Modified() override { UpdateFile(); }
};

}  // namespace qv
