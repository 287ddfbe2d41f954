/*
 * Builds an abstract list of strings and a concrete one backed by a vector. The abstract part
 * derives name=value access, text and delimited parsing, copying and file transfer from a few
 * virtual calls, so a descendant's ordering and comparison rules apply there too. In the concrete
 * list, edits call Changing, alter the vector and call Changed; an outer BeginUpdate and EndUpdate
 * pair replaces those events with one at each end. While the list is sorted, Add places lines by
 * binary search, which relies on the order CompareStrings defines.
 */
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <numeric>

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

QV_CLASS_IMPL(TStrings, TPersistent)
QV_CLASS_IMPL(TStringList, TStrings)

// ---------------------------------------------------------------------------
// TStrings

void TStrings::ListIndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStrings::CheckIndex(int index, int limit) const {
    if (index < 0 || index >= limit) ListIndexError(index);
}

// The object is read first because Delete drops it with the line. Replacing the last line needs an
// Insert that accepts an index equal to the count.
void TStrings::SetString(int index, const std::string& s) {
    void* object = Objects(index);
    Delete(index);
    InsertObject(index, s, object);
}

void* TStrings::Objects(int index) const {
    CheckIndex(index, Count());
    return nullptr;
}

void TStrings::SetObject(int index, void*) { CheckIndex(index, Count()); }

int TStrings::Add(const std::string& s) {
    int index = Count();
    Insert(index, s);
    return index;
}

// The object goes to whatever index Add reports, because a sorted list picks the place itself.
// When a sorted list ignores a duplicate, Add returns the line already there, and that line's
// object is replaced.
int TStrings::AddObject(const std::string& s, void* object) {
    int index = Add(s);
    SetObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const std::string& s, void* object) {
    Insert(index, s);
    SetObject(index, object);
}

// The target is the index after removal: moving 0 to 2 in a, b, c gives b, c, a. Both indexes are
// checked before BeginUpdate, so a bad one throws with the list and the update count unchanged.
void TStrings::Move(int from, int to) {
    if (from == to) return;
    CheckIndex(from, Count());
    CheckIndex(to, Count());
    BeginUpdate();
    std::string s = Strings(from);
    void* object = Objects(from);
    Delete(from);
    InsertObject(to, s, object);
    EndUpdate();
}

void TStrings::Exchange(int a, int b) {
    CheckIndex(a, Count());
    CheckIndex(b, Count());
    BeginUpdate();
    // Both lines and both objects are copied before the first write, which would otherwise destroy
    // what b has to receive.
    std::string sa = Strings(a), sb = Strings(b);
    void *oa = Objects(a), *ob = Objects(b);
    SetString(a, sb);
    SetObject(a, ob);
    SetString(b, sa);
    SetObject(b, oa);
    EndUpdate();
}

int TStrings::IndexOf(const std::string& s) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (CompareStrings(Strings(i), s) == 0) return i;
    return -1;
}

int TStrings::IndexOfObject(const void* object) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (Objects(i) == object) return i;
    return -1;
}

int TStrings::CompareStrings(std::string_view a, std::string_view b) const { return CompareText(a, b); }

std::string TStrings::Names(int index) const {
    std::string s = Strings(index);
    size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int index) const {
    std::string s = Strings(index);
    size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

int TStrings::IndexOfName(std::string_view name) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        std::string s = Strings(i);
        size_t eq = s.find('=');
        // Without the npos test, a line lacking "=" would be compared whole and could match as a
        // name.
        if (eq != std::string::npos && CompareStrings(std::string_view(s).substr(0, eq), name) == 0) return i;
    }
    return -1;
}

std::string TStrings::Values(std::string_view name) const {
    int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

// Only the first line with the name is touched, so after a deletion a later line with the same
// name becomes the one Values finds.
void TStrings::SetValue(std::string_view name, std::string_view value) {
    int index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    std::string line = std::string(name) + "=" + std::string(value);
    if (index < 0) Add(line);
    else SetString(index, line);
}

std::string TStrings::Text() const {
    std::string result;
    for (int i = 0, n = Count(); i < n; ++i) {
        result += Strings(i);
        result += "\r\n";
    }
    return result;
}

void TStrings::SetText(std::string_view text) {
    BeginUpdate();
    Clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
        Add(std::string(text.substr(start, i - start)));
        // CR and LF are tested one after the other so that CR LF counts as one break; LF CR counts
        // as two, with an empty line between them.
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
    }
    EndUpdate();
}

// The cast keeps bytes from 128 up, as in UTF-8 letters, from being negative and passing for
// blanks where char is signed.
static bool IsBlank(char c) { return (unsigned char)c <= ' '; }

std::string TStrings::JoinDelimited(char delimiter, char quoteChar) const {
    int n = Count();
    // Joined plainly, one empty line would give an empty text, which SplitDelimited reads as no
    // items at all.
    if (n == 1 && Strings(0).empty()) return std::string(2, quoteChar);
    std::string result;
    for (int i = 0; i < n; ++i) {
        std::string s = Strings(i);
        bool quote = std::any_of(s.begin(), s.end(), [&](char c) { return IsBlank(c) || c == quoteChar || c == delimiter; });
        if (i > 0) result += delimiter;
        if (!quote) {
            result += s;
            continue;
        }
        result += quoteChar;
        for (char c : s) {
            if (c == quoteChar) result += quoteChar;
            result += c;
        }
        result += quoteChar;
    }
    return result;
}

void TStrings::SplitDelimited(std::string_view text, char delimiter, char quoteChar) {
    BeginUpdate();
    Clear();
    size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    // Blanks are skipped before each pass, so text[i] either starts an item or is a delimiter with
    // an empty item before it, and each pass moves forward. With a comma as delimiter, "a b,,c"
    // gives a, b, an empty item and c.
    while (i < n) {
        std::string item;
        if (text[i] == quoteChar) {
            ++i;
            while (i < n) {
                if (text[i] == quoteChar) {
                    // A doubled quote has to be recognised before a closing one. If no closing
                    // quote comes, the item takes the rest of the text.
                    if (i + 1 < n && text[i + 1] == quoteChar) {
                        item += quoteChar;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            size_t start = i;
            while (i < n && !IsBlank(text[i]) && text[i] != delimiter) ++i;
            item = std::string(text.substr(start, i - start));
        }
        Add(item);
        while (i < n && IsBlank(text[i])) ++i;
        if (i < n && text[i] == delimiter) {
            // A delimiter at the very end stands for a last, empty item.
            if (i + 1 == n) Add("");
            ++i;
            while (i < n && IsBlank(text[i])) ++i;
        }
    }
    EndUpdate();
}

std::string TStrings::DelimitedText() const { return JoinDelimited(Delimiter, QuoteChar); }

void TStrings::SetDelimitedText(std::string_view text) { SplitDelimited(text, Delimiter, QuoteChar); }

std::string TStrings::CommaText() const { return JoinDelimited(',', '"'); }

void TStrings::SetCommaText(std::string_view text) { SplitDelimited(text, ',', '"'); }

void TStrings::Assign(const TStrings& source) {
    if (&source == this) return;
    BeginUpdate();
    Clear();
    Delimiter = source.Delimiter;
    QuoteChar = source.QuoteChar;
    AddStrings(source);
    EndUpdate();
}

void TStrings::AddStrings(const TStrings& source) {
    BeginUpdate();
    int n = source.Count();  // fixed first: adding a list to itself doubles it once
    for (int i = 0; i < n; ++i) AddObject(source.Strings(i), source.Objects(i));
    EndUpdate();
}

// Lines are compared byte for byte, letter case included, whatever CompareStrings says; objects
// are not compared.
bool TStrings::Equals(const TStrings& other) const {
    if (Count() != other.Count()) return false;
    for (int i = 0, n = Count(); i < n; ++i)
        if (Strings(i) != other.Strings(i)) return false;
    return true;
}

void TStrings::LoadFromFile(const std::string& fileName) { SetText(ReadFileBytes(fileName)); }

void TStrings::SaveToFile(const std::string& fileName) const { WriteFileAtomic(fileName, Text()); }

void TStrings::LoadFromStream(TStream& stream) { SetText(stream.ReadRest()); }

void TStrings::SaveToStream(TStream& stream) const { stream.WriteString(Text()); }

void TStrings::BeginUpdate() {
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

// ---------------------------------------------------------------------------
// TStringList

void TStringList::Changing() {
    if (UpdateCount() == 0) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0) OnChange(this);
}

// Fires the events directly: the counter is already 1 when an update opens, so Changing would stay
// silent.
void TStringList::SetUpdateState(bool updating) {
    if (updating) OnChanging(this);
    else OnChange(this);
}

std::string TStringList::Strings(int index) const { return (*this)[index]; }

// The reference points into the vector, so it holds only until the list is next changed.
const std::string& TStringList::operator[](int index) const {
    CheckIndex(index, Count());
    return items_[size_t(index)].Text;
}

void TStringList::SetString(int index, const std::string& s) {
    if (sorted_) throw EListError("Operation not allowed on sorted list");
    CheckIndex(index, Count());
    Changing();
    items_[size_t(index)].Text = s;
    Changed();
}

void* TStringList::Objects(int index) const {
    CheckIndex(index, Count());
    return items_[size_t(index)].Object;
}

void TStringList::SetObject(int index, void* object) {
    CheckIndex(index, Count());
    Changing();
    items_[size_t(index)].Object = object;
    Changed();
}

int TStringList::Add(const std::string& s) {
    int index;
    if (!sorted_) {
        index = Count();
    } else if (Find(s, index)) {
        // Find has set index to the first equal line. Ignoring returns it without an event, and
        // the stored line keeps its letter case.
        if (Duplicates == dupIgnore) return index;
        if (Duplicates == dupError) throw EListError("String list does not allow duplicates");
        // Equal lines stay in the order in which they were added.
        while (index < Count() && CompareStrings(items_[size_t(index)].Text, s) == 0) ++index;
    }
    // Find leaves the insertion point in index when nothing matches, so a new line lands in order.
    // InsertItem is called directly because Insert refuses sorted lists.
    InsertItem(index, s, nullptr);
    return index;
}

void TStringList::Insert(int index, const std::string& s) {
    if (sorted_) throw EListError("Operation not allowed on sorted list");
    if (index < 0 || index > Count()) ListIndexError(index);
    InsertItem(index, s, nullptr);
}

// Does no checking of its own: callers pass an index from 0 to Count().
void TStringList::InsertItem(int index, const std::string& s, void* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count());
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

void TStringList::Exchange(int a, int b) {
    CheckIndex(a, Count());
    CheckIndex(b, Count());
    Changing();
    std::swap(items_[size_t(a)], items_[size_t(b)]);
    Changed();
}

int TStringList::IndexOf(const std::string& s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

void TStringList::Assign(const TStrings& source) {
    // Reads the source's items directly, sparing the copies Strings makes. Assigning a list to
    // itself falls to the base method, which returns at once.
    if (auto* list = dynamic_cast<const TStringList*>(&source); list && list != this) {
        BeginUpdate();
        Clear();
        Delimiter = list->Delimiter;
        QuoteChar = list->QuoteChar;
        // A sorted target keeps its own order and duplicate rule.
        for (const Item& item : list->items_) AddObject(item.Text, item.Object);
        EndUpdate();
        return;
    }
    TStrings::Assign(source);
}

// An equal line does not stop the search: hi moves below it, so lo ends on the first of several.
// For b in a, b, b, c, mid 1 matches and hi becomes 0, then mid 0 is smaller and lo becomes 1, the
// result. An empty list gives false and index 0. The order is assumed, not checked.
bool TStringList::Find(const std::string& s, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = CompareStrings(items_[size_t(mid)].Text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) found = true;
        }
    }
    index = lo;
    return found;
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    // Duplicates already in the list stay, since Duplicates is consulted only in Add.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool value) {
    if (value == caseSensitive_) return;
    caseSensitive_ = value;
    // The two comparisons order lines differently: a, B when case is ignored, but B, a by bytes.
    // Left in the old order, lines could be missed by Find.
    if (sorted_) Sort();
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    if (!caseSensitive_) return CompareText(a, b);
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void TStringList::Sort() {
    Changing();
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.Text, b.Text) < 0; });
    Changed();
}

void TStringList::CustomSort(TStringListSortCompare compare) {
    if (sorted_ || Count() < 2) return;  // a sorted list keeps its own order
    Changing();
    // Sort a permutation: the comparer looks at the list by index, so the
    // items stay in place until the order is known.
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sortedItems;
    sortedItems.reserve(items_.size());
    // order lists the old indexes in their new sequence: c, a, b sorted by text gives 1, 2, 0.
    // Each index occurs once, so no item is moved from twice.
    for (int i : order) sortedItems.push_back(std::move(items_[size_t(i)]));
    items_ = std::move(sortedItems);
    Changed();
}

}  // namespace qv
