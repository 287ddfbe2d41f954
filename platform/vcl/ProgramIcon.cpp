/*
 * Digs an icon out of a PE image's resource tree and rebuilds it as a standalone icon file,
 * falling back to an icon drawn in code. Open locates the resource root and must succeed before
 * Find, which walks type, name and language down to the data. ExtractPEIcon reads the icon group
 * first, then fetches each image the group names by its id. LoadProgramIcon uses that result when
 * it loads and the stock icon otherwise. Reads of header and table fields go through a
 * bounds-checked reader, so a truncated input ends in a failure result.
 */
#include "platform/vcl/ProgramIcon.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace qv {

namespace {

constexpr uint32_t kRtIcon = 3;
constexpr uint32_t kRtGroupIcon = 14;
constexpr size_t kMaxProgramRead = 64u << 20;  // icons of larger files are not looked for

// Little-endian reads that fail instead of reading past the end.
struct TBytes {
    // Held by reference, so the string must outlive the reader and every object that keeps one.
    const std::string& b;
    std::optional<uint32_t> U(size_t at, int n) const {
        // The start is tested first; otherwise the subtraction could wrap around and let a read
        // past the end through.
        if (at > b.size() || size_t(n) > b.size() - at) return std::nullopt;
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
        return v;
    }
};

// Where one section sits in memory and in the file, which is what Offset needs to turn an address
// into a file position.
struct TSection {
    uint32_t VirtualAddress, VirtualSize, RawOffset, RawSize;
};

class TPEResources {
public:
    explicit TPEResources(const std::string& bytes) : in_{bytes} {}

    // Follows the headers to the section table and the resource directory. The sections must be
    // collected before Offset is called, since it searches them.
    bool Open() {
        if (in_.U(0, 2) != 0x5A4Du) return false;  // "MZ"
        auto pe = in_.U(0x3C, 4);
        if (!pe || in_.U(*pe, 4) != 0x00004550u) return false;  // "PE\0\0"
        auto sections = in_.U(*pe + 6, 2), optSize = in_.U(*pe + 20, 2);
        if (!sections || !optSize) return false;
        const size_t opt = *pe + 24;
        auto magic = in_.U(opt, 2);
        if (!magic) return false;
        const size_t dirs = opt + (*magic == 0x20B ? 112 : 96);  // PE32+ or PE32
        auto count = in_.U(dirs - 4, 4);
        // The resource directory has index 2, so at least three directories must be present for
        // its slot to exist.
        if (!count || *count < 3) return false;
        auto rva = in_.U(dirs + 2 * 8, 4);  // data directory 2: resources
        if (!rva || *rva == 0) return false;
        // The section table follows the optional header, whose size is read from the file because
        // it varies.
        const size_t table = opt + *optSize;
        for (uint32_t i = 0; i < *sections && i < 96; ++i) {
            const size_t s = table + size_t(i) * 40;
            auto vsize = in_.U(s + 8, 4), va = in_.U(s + 12, 4), rsize = in_.U(s + 16, 4), raw = in_.U(s + 20, 4);
            if (!vsize || !va || !rsize || !raw) return false;
            sections_.push_back({*va, *vsize, *raw, *rsize});
        }
        auto root = Offset(*rva);
        if (!root) return false;
        root_ = *root;
        return true;
    }

    // The data of the first entry (any name, any language) of type/id, or
    // of the first entry of the type when id is 0.
    std::optional<std::string> Find(uint32_t type, uint32_t id) const {
        auto typeDir = Child(root_, type);
        if (!typeDir) return std::nullopt;
        auto nameDir = id ? Child(*typeDir, id) : First(*typeDir);
        if (!nameDir) return std::nullopt;
        auto leaf = First(*nameDir, true);
        if (!leaf) return std::nullopt;
        auto dataRva = in_.U(*leaf, 4), size = in_.U(*leaf + 4, 4);
        if (!dataRva || !size) return std::nullopt;
        auto at = Offset(*dataRva);
        // Compares the size with what remains after the start instead of adding the two, so a huge
        // size cannot overflow the test.
        if (!at || *at > in_.b.size() || *size > in_.b.size() - *at) return std::nullopt;
        return in_.b.substr(*at, *size);
    }

private:
    // Maps a memory address to a file position: with a section at 0x3000 stored at 0x1200, address
    // 0x3010 gives 0x1210. The result may still lie beyond the file's end, so callers check it
    // when reading.
    std::optional<size_t> Offset(uint32_t rva) const {
        for (const TSection& s : sections_)
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress < std::max(s.VirtualSize, s.RawSize))
                return size_t(s.RawOffset) + (rva - s.VirtualAddress);
        return std::nullopt;
    }

    // A directory entry's target: a subdirectory (high bit) or a data
    // entry; offsets count from the resource root.
    std::optional<size_t> Target(size_t entry, bool wantLeaf) const {
        auto to = in_.U(entry + 4, 4);
        if (!to) return std::nullopt;
        const bool isDir = (*to & 0x80000000u) != 0;
        // An entry of the wrong kind is refused, which keeps the walk at its fixed depth even if a
        // damaged tree points back to itself.
        if (isDir == wantLeaf) return std::nullopt;
        return root_ + (*to & 0x7FFFFFFFu);
    }

    // Looks through the named and the numbered entries alike; they follow the 16-byte directory
    // header, 8 bytes each.
    std::optional<size_t> Child(size_t dir, uint32_t id) const {
        auto named = in_.U(dir + 12, 2), ids = in_.U(dir + 14, 2);
        if (!named || !ids) return std::nullopt;
        for (uint32_t i = 0; i < *named + *ids; ++i) {
            const size_t e = dir + 16 + size_t(i) * 8;
            auto name = in_.U(e, 4);
            if (!name) return std::nullopt;
            if (*name == id) return Target(e, false);
        }
        return std::nullopt;
    }

    std::optional<size_t> First(size_t dir, bool leaf = false) const {
        auto named = in_.U(dir + 12, 2), ids = in_.U(dir + 14, 2);
        if (!named || !ids || *named + *ids == 0) return std::nullopt;
        return Target(dir + 16, leaf);
    }

    TBytes in_;
    std::vector<TSection> sections_;
    size_t root_ = 0;
};

// Appends the low n bytes of v, lowest first, the counterpart of TBytes::U.
void Put(std::string& out, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out += char((v >> (8 * i)) & 0xFF);
}

}  // namespace

// Fails as a whole if any image of the group is missing, and leaves iconFile untouched on failure.
bool ExtractPEIcon(const std::string& bytes, std::string& iconFile) {
    TPEResources pe(bytes);
    if (!pe.Open()) return false;
    auto group = pe.Find(kRtGroupIcon, 0);
    if (!group) return false;
    // GRPICONDIR: reserved, type 1, count; then 14 bytes per image, whose
    // last two bytes are the RT_ICON id of the image.
    const TBytes g{*group};
    auto count = g.U(4, 2);
    if (g.U(2, 2) != 1u || !count || *count == 0) return false;
    std::vector<std::string> images;
    std::vector<size_t> entries;
    for (uint32_t i = 0; i < *count; ++i) {
        const size_t e = 6 + size_t(i) * 14;
        auto id = g.U(e + 12, 2);
        if (!id) return false;
        auto image = pe.Find(kRtIcon, *id);
        if (!image) return false;
        images.push_back(*image);
        entries.push_back(e);
    }
    std::string out;
    Put(out, 0, 2);
    Put(out, 1, 2);
    Put(out, uint32_t(images.size()), 2);
    // Image data starts after the 6-byte header and one 16-byte entry per image: with two images
    // the first lies at 38.
    uint32_t offset = 6 + uint32_t(images.size()) * 16;
    for (size_t i = 0; i < images.size(); ++i) {
        // The first 8 bytes are the same in both formats. The size is then taken from the data
        // actually found, and a 4-byte file offset replaces the group's 2-byte id.
        out += group->substr(entries[i], 8);  // width, height, colours, reserved, planes, bit count
        Put(out, uint32_t(images[i].size()), 4);
        Put(out, offset, 4);
        offset += uint32_t(images[i].size());
    }
    for (const std::string& image : images) out += image;
    iconFile = std::move(out);
    return true;
}

// Builds the icon on the first call and returns the same object from then on.
const TIcon& StockProgramIcon() {
    static TIcon icon;
    if (!icon.Empty()) return icon;
    {
        // A 16 by 16, 32-bit image: a grey window with a blue title bar.
        std::string dib;
        Put(dib, 40, 4);
        Put(dib, 16, 4);
        Put(dib, 32, 4);  // twice the height: colour and mask
        Put(dib, 1, 2);
        Put(dib, 32, 2);
        for (int i = 0; i < 6; ++i) Put(dib, 0, 4);
        for (int y = 0; y < 16; ++y)  // bottom-up rows
            for (int x = 0; x < 16; ++x) {
                const bool border = x == 0 || x == 15 || y == 0 || y == 15;
                // Rows run bottom-up, so 11 to 14 are the four just below the top border.
                const bool title = y >= 11 && !border;
                Put(dib, border ? 0xFF404040u : title ? 0xFF2050C0u : 0xFFD4D0C8u, 4);
            }
        // Each mask row holds 16 bits, padded to 4 bytes.
        for (int y = 0; y < 16; ++y) Put(dib, 0, 4);  // AND mask: all opaque
        std::string file;
        Put(file, 0, 2);
        Put(file, 1, 2);
        Put(file, 1, 2);
        file += char(16);
        file += char(16);
        file += char(0);
        file += char(0);
        Put(file, 1, 2);
        Put(file, 32, 2);
        Put(file, uint32_t(dib.size()), 4);
        // The single image starts right after the header and its one entry: 6 + 16 = 22.
        Put(file, 22, 4);
        file += dib;
        icon.LoadFromBytes(file);
    }
    return icon;
}

void LoadProgramIcon(const std::string& fileName, TIcon& icon) {
    std::ifstream in(fileName, std::ios::binary);
    std::string bytes;
    if (in) {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0);
        // A failed size query gives a negative number, so the sign is tested before the cast.
        // Files that are empty or too large leave bytes empty, and ExtractPEIcon then returns
        // false.
        if (size > 0 && size_t(size) <= kMaxProgramRead) bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string iconFile;
    if (ExtractPEIcon(bytes, iconFile)) {
        // A group can be extracted and still not decode as an icon; that case falls through to the
        // stock icon.
        try {
            icon.LoadFromBytes(iconFile);
            return;
        } catch (const EInvalidGraphic&) {
        }
    }
    icon.Assign(StockProgramIcon());
}

}  // namespace qv
