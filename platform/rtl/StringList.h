// String lists: ordered lines of text, each with an optional object, with
// the name=value, comma-text and sorting rules the add-in relies on.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"

namespace qv {

class TStream;

// What a sorted list does with a second entry equal to one it holds.
enum TDuplicates { dupIgnore, dupAccept, dupError };

// The abstract list of strings.  Descendants store the lines; everything
// else (names and values, texts, files) is built on the few virtual calls.
class TStrings : public TPersistent {
    QV_CLASS(TStrings)
public:
    virtual int Count() const = 0;
    virtual std::string Strings(int index) const = 0;
    virtual void SetString(int index, const std::string& s);
    virtual void* Objects(int index) const;
    virtual void SetObject(int index, void* object);
    virtual int Add(const std::string& s);
    int AddObject(const std::string& s, void* object);
    virtual void Insert(int index, const std::string& s) = 0;
    void InsertObject(int index, const std::string& s, void* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    void Move(int from, int to);
    virtual void Exchange(int a, int b);

    // Index of the first line equal to s (letter case as CompareStrings), or -1.
    virtual int IndexOf(const std::string& s) const;
    int IndexOfObject(const void* object) const;

    // Name=value lines.  The name is the text before the first "="; a line
    // without "=" has no name.  Names compare as CompareStrings does.
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    int IndexOfName(std::string_view name) const;
    // The value of the first line named `name`, or "" when there is none.
    std::string Values(std::string_view name) const;
    // Sets the value of the first line named `name`, appending a line when
    // there is none; an empty value deletes the line.
    void SetValue(std::string_view name, std::string_view value);

    // Every line followed by CR LF.  Setting it splits at CR LF, CR or LF; a
    // final line break does not make an empty last line.
    std::string Text() const;
    virtual void SetText(std::string_view text);

    // Delimited lists: items separated by Delimiter or blanks (any byte up to
    // the space character); an item starting with QuoteChar runs to the
    // closing quote, may hold delimiters and blanks, and a doubled quote in
    // it stands for one.  Written back, an item holding a blank, a delimiter
    // or a quote is quoted; one empty line is written as two quotes.
    char Delimiter = ',';
    char QuoteChar = '"';
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    // The delimited text with "," and '"', whatever Delimiter and QuoteChar are.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    virtual void Assign(const TStrings& source);
    void AddStrings(const TStrings& source);
    bool Equals(const TStrings& other) const;

    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;  // atomic replacement
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;

    // Changes between BeginUpdate and the matching EndUpdate announce
    // themselves once, at the end.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // <0, 0, >0; ignoring letter case unless a descendant says otherwise.
    virtual int CompareStrings(std::string_view a, std::string_view b) const;

protected:
    virtual void SetUpdateState(bool updating) { (void)updating; }
    void CheckIndex(int index, int limit) const;
    [[noreturn]] static void ListIndexError(int index);

private:
    std::string JoinDelimited(char delimiter, char quoteChar) const;
    void SplitDelimited(std::string_view text, char delimiter, char quoteChar);
    int updateCount_ = 0;
};

// The list that holds its lines.  Unsorted by default; CaseSensitive false
// and Duplicates dupIgnore by default (Duplicates matters only when sorted).
class TStringList : public TStrings {
    QV_CLASS(TStringList)
public:
    TStringList() = default;

    int Count() const override { return int(items_.size()); }
    std::string Strings(int index) const override;
    // The line itself, without a copy.
    const std::string& operator[](int index) const;
    void SetString(int index, const std::string& s) override;
    void* Objects(int index) const override;
    void SetObject(int index, void* object) override;
    int Add(const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int a, int b) override;
    int IndexOf(const std::string& s) const override;
    void Assign(const TStrings& source) override;

    // Binary search of a sorted list: true and the index of the first equal
    // line, or false and the index where s would be inserted.
    bool Find(const std::string& s, int& index) const;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);  // sorting the list when switched on
    TDuplicates Duplicates = dupIgnore;
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);  // a sorted list is sorted again

    // Sorts by CompareStrings; equal lines keep their order.
    virtual void Sort();
    // Sorts with compare(list, i, j) < 0 meaning line i goes before line j.
    using TStringListSortCompare = int (*)(TStringList& list, int index1, int index2);
    void CustomSort(TStringListSortCompare compare);

    int CompareStrings(std::string_view a, std::string_view b) const override;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    void Changed();
    void Changing();

private:
    struct Item {
        std::string Text;
        void* Object = nullptr;
    };
    void InsertItem(int index, const std::string& s, void* object);
    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
};

}  // namespace qv
