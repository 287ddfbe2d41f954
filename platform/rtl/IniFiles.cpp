/*
 * Keeps an ini file in memory as a list of lines, so comment lines, blank lines and order survive
 * editing. The constructor parses the file, the read and write methods work on the parsed lines,
 * and UpdateFile writes all of them back. Integer and boolean access goes through the string
 * methods, and edits report themselves through Modified.
 */
#include "platform/rtl/IniFiles.h"

#include <vector>

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

QV_CLASS_IMPL(TCustomIniFile, TObject)
QV_CLASS_IMPL(TMemIniFile, TCustomIniFile)
QV_CLASS_IMPL(TIniFile, TMemIniFile)

int TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) const {
    // A missing key and a value that is not a number both end in def.
    return StrToIntDef(ReadString(section, ident, ""), def);
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    // Any number but 0 counts as true, so "2" is true, while a word such as "yes" gives def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

// ---------------------------------------------------------------------------
// The file in memory: the lines before the first section, then the sections
// with their lines.  A line is a key=value pair or kept verbatim.
struct TMemIniFile::Data {
    // A default Line is a blank line: not a pair, with an empty Raw.
    struct Line {
        bool IsPair = false;
        std::string Key, Value;  // pairs
        std::string Raw;         // everything else
    };
    struct Section {
        std::string Name;
        std::vector<Line> Lines;
    };
    std::vector<Line> Preamble;
    // A file may repeat a section name. Find returns the first, so reads and writes use that one,
    // while EraseSection removes them all.
    std::vector<Section> Sections;
    std::string LineBreak = "\r\n";

    Section* Find(const std::string& name) {
        for (Section& s : Sections)
            if (SameText(s.Name, name)) return &s;
        return nullptr;
    }
    const Section* Find(const std::string& name) const { return const_cast<Data*>(this)->Find(name); }

    static Line* FindKey(Section& s, const std::string& key) {
        // With a repeated key the first one counts.
        for (Line& l : s.Lines)
            if (l.IsPair && SameText(l.Key, key)) return &l;
        return nullptr;
    }

    void Parse(std::string_view text) {
        Preamble.clear();
        Sections.clear();
        size_t lf = text.find('\n');
        // The first line feed decides for the whole file, so mixed breaks come out uniform on
        // writing. Text without any line feed gets "\r\n".
        LineBreak = (lf == std::string_view::npos || (lf > 0 && text[lf - 1] == '\r')) ? "\r\n" : "\n";
        std::vector<Line>* target = &Preamble;
        size_t i = 0;
        while (i < text.size()) {
            size_t start = i;
            while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
            std::string raw(text.substr(start, i - start));
            // CR, LF and CR LF each end one line. A last line without a break is kept as well, and
            // gains one when written.
            if (i < text.size() && text[i] == '\r') ++i;
            if (i < text.size() && text[i] == '\n') ++i;
            std::string trimmed = Trim(raw);
            if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.find(']') != std::string::npos) {
                // The name runs to the last bracket: "[ Main ]" gives "Main" and "[a]b]" gives
                // "a]b".
                Sections.push_back({Trim(std::string_view(trimmed).substr(1, trimmed.rfind(']') - 1)), {}});
                // Adding a section may move the others in memory, so target is taken anew from the
                // last one right after the push.
                target = &Sections.back().Lines;
                continue;
            }
            Line line;
            // The first '=' splits the line: "a = b=c" becomes key "a" and value "b=c". A line
            // with nothing before the '=' is kept verbatim.
            size_t eq = raw.find('=');
            if (!trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#' && eq != std::string::npos &&
                !Trim(std::string_view(raw).substr(0, eq)).empty()) {
                line.IsPair = true;
                line.Key = Trim(std::string_view(raw).substr(0, eq));
                line.Value = Trim(std::string_view(raw).substr(eq + 1));
            } else {
                line.Raw = raw;
            }
            target->push_back(std::move(line));
        }
    }

    std::string Write() const {
        std::string out;
        auto lines = [&](const std::vector<Line>& ls) {
            // Pairs are rebuilt without the spaces round the '=', so "a = 1" is written as "a=1";
            // other lines keep their text.
            for (const Line& l : ls) out += (l.IsPair ? l.Key + "=" + l.Value : l.Raw) + LineBreak;
        };
        lines(Preamble);
        for (const Section& s : Sections) {
            out += "[" + s.Name + "]" + LineBreak;
            lines(s.Lines);
        }
        return out;
    }
};

TMemIniFile::TMemIniFile(const std::string& fileName) : TCustomIniFile(fileName), data_(std::make_unique<Data>()) {
    std::string content;
    // A file that cannot be read raises nothing here and leaves an empty ini with the default line
    // break.
    if (TryReadFileBytes(fileName, content)) data_->Parse(content);
}

TMemIniFile::~TMemIniFile() = default;

std::string TMemIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& def) const {
    const Data::Section* s = data_->Find(section);
    if (!s) return def;
    const Data::Line* l = Data::FindKey(const_cast<Data::Section&>(*s), ident);
    return l ? l->Value : def;
}

void TMemIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    std::string key = Trim(ident);
    // Such a key would not come back from Parse as the same pair: '=' would split it early, and a
    // leading ';' would make it a comment. Key and value are trimmed because Parse trims them too.
    if (key.empty() || key.find('=') != std::string::npos || key[0] == '[' || key[0] == ';')
        throw Exception("Invalid ini key name '" + ident + "'");
    // A line break inside a value would split it into two lines.
    std::string v = Trim(value);
    if (v.find_first_of("\r\n") != std::string::npos)
        throw Exception("Invalid ini value for '" + ident + "': it contains a line break");
    Data::Section* s = data_->Find(section);
    if (!s) {
        // A new section goes after a blank line, unless it is the first thing.
        std::vector<Data::Line>& last = data_->Sections.empty() ? data_->Preamble : data_->Sections.back().Lines;
        bool hasContent = !data_->Preamble.empty() || !data_->Sections.empty();
        // No second blank line is added after an existing one, while a last section that has only
        // its header does get one. This must come before the push_back below, which may move the
        // sections and leave last dangling.
        if (hasContent && !(!last.empty() && !last.back().IsPair && Trim(last.back().Raw).empty()))
            last.push_back(Data::Line{});
        data_->Sections.push_back({Trim(section), {}});
        s = &data_->Sections.back();
    }
    if (Data::Line* l = Data::FindKey(*s, key)) {
        // Only the value changes; the key keeps its place and its spelling.
        l->Value = v;
    } else {
        // After the section's last pair, so trailing blank lines stay between sections.
        size_t at = s->Lines.size();
        while (at > 0 && !s->Lines[at - 1].IsPair && Trim(s->Lines[at - 1].Raw).empty()) --at;
        Data::Line line;
        line.IsPair = true;
        line.Key = key;
        line.Value = v;
        // With the lines "a=1" and a blank one, at falls from 2 to 1 and the new pair lands
        // between them. Comments stop the search, so a pair goes after a closing comment.
        s->Lines.insert(s->Lines.begin() + long(at), std::move(line));
    }
    Modified();
}

void TMemIniFile::ReadSection(const std::string& section, TStrings& strings) const {
    strings.BeginUpdate();
    strings.Clear();
    // An unknown section leaves the list empty.
    if (const Data::Section* s = data_->Find(section))
        for (const Data::Line& l : s->Lines)
            if (l.IsPair) strings.Add(l.Key);
    strings.EndUpdate();
}

void TMemIniFile::ReadSections(TStrings& strings) const {
    strings.BeginUpdate();
    strings.Clear();
    for (const Data::Section& s : data_->Sections) strings.Add(s.Name);
    strings.EndUpdate();
}

void TMemIniFile::ReadSectionValues(const std::string& section, TStrings& strings) const {
    strings.BeginUpdate();
    strings.Clear();
    if (const Data::Section* s = data_->Find(section))
        for (const Data::Line& l : s->Lines)
            if (l.IsPair) strings.Add(l.Key + "=" + l.Value);
    strings.EndUpdate();
}

void TMemIniFile::EraseSection(const std::string& section) {
    bool erased = false;
    // Runs from the end, so an erase does not shift the indexes still to be visited.
    for (size_t i = data_->Sections.size(); i-- > 0;) {
        if (SameText(data_->Sections[i].Name, section)) {
            data_->Sections.erase(data_->Sections.begin() + long(i));
            erased = true;
        }
    }
    if (erased) Modified();
}

void TMemIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    Data::Section* s = data_->Find(section);
    if (!s) return;
    for (size_t i = 0; i < s->Lines.size(); ++i) {
        if (s->Lines[i].IsPair && SameText(s->Lines[i].Key, ident)) {
            // Only the first match is removed; a repeated key further down is then the one that
            // reads find.
            s->Lines.erase(s->Lines.begin() + long(i));
            Modified();
            return;
        }
    }
}

bool TMemIniFile::SectionExists(const std::string& section) const { return data_->Find(section) != nullptr; }

bool TMemIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    const Data::Section* s = data_->Find(section);
    return s && Data::FindKey(const_cast<Data::Section&>(*s), ident);
}

// Replaces the whole file with the lines in memory, so changes made to it elsewhere since loading
// are lost.
void TMemIniFile::UpdateFile() { WriteFileAtomic(FileName(), data_->Write()); }

std::string TMemIniFile::Text() const { return data_->Write(); }

void TMemIniFile::SetText(std::string_view text) {
    // Discards everything held so far, including edits not yet written to the file.
    data_->Parse(text);
    Modified();
}

}  // namespace qv
