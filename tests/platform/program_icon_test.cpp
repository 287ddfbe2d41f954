// A program's first icon: the first icon group of a PE image's resources,
// rebuilt as an icon file; the stock icon for anything else, damaged images
// included, read no further than their bytes go.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/vcl/ProgramIcon.h"

namespace qv {
namespace {

void Put(std::string& b, size_t at, uint32_t v, int n) {
    if (b.size() < at + size_t(n)) b.resize(at + size_t(n), '\0');
    for (int i = 0; i < n; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// A PE32 image with one section holding the resources: an icon group (id 1)
// listing two images, RT_ICON 7 and 8, whose bytes are "AAAA" and "BBBBBB".
std::string SamplePE() {
    std::string b;
    Put(b, 0, 0x5A4D, 2);
    Put(b, 0x3C, 0x40, 4);
    Put(b, 0x40, 0x00004550, 4);
    Put(b, 0x46, 1, 2);            // one section
    Put(b, 0x54, 0xE0, 2);         // size of the optional header
    const size_t opt = 0x58;
    Put(b, opt, 0x10B, 2);         // PE32
    Put(b, opt + 92, 16, 4);       // data directories
    Put(b, opt + 96 + 16, 0x1000, 4);  // resources at RVA 0x1000
    Put(b, opt + 96 + 20, 0x200, 4);
    const size_t sec = opt + 0xE0;
    Put(b, sec + 8, 0x200, 4);     // virtual size
    Put(b, sec + 12, 0x1000, 4);   // virtual address
    Put(b, sec + 16, 0x200, 4);    // raw size
    Put(b, sec + 20, 0x400, 4);    // raw offset
    const size_t root = 0x400;
    auto dir = [&](size_t at, uint32_t id, uint32_t target, bool subdir) {
        Put(b, at + 14, 1, 2);  // one entry by id
        Put(b, at + 16, id, 4);
        Put(b, at + 20, target | (subdir ? 0x80000000u : 0), 4);
    };
    // root: RT_ICON -> 0x20, RT_GROUP_ICON -> 0x60 (two entries)
    Put(b, root + 14, 2, 2);
    Put(b, root + 16, 3, 4);
    Put(b, root + 20, 0x20 | 0x80000000u, 4);
    Put(b, root + 24, 14, 4);
    Put(b, root + 28, 0x60 | 0x80000000u, 4);
    // RT_ICON: two ids (7, 8), each to a language directory
    Put(b, root + 0x20 + 14, 2, 2);
    Put(b, root + 0x20 + 16, 7, 4);
    Put(b, root + 0x20 + 20, 0x80 | 0x80000000u, 4);
    Put(b, root + 0x20 + 24, 8, 4);
    Put(b, root + 0x20 + 28, 0xA0 | 0x80000000u, 4);
    dir(root + 0x60, 1, 0xC0, true);   // group 1
    dir(root + 0x80, 0x409, 0x100, false);
    dir(root + 0xA0, 0x409, 0x110, false);
    dir(root + 0xC0, 0x409, 0x120, false);
    // data entries: RVA, size
    Put(b, root + 0x100, 0x1000 + 0x140, 4);
    Put(b, root + 0x104, 4, 4);
    Put(b, root + 0x110, 0x1000 + 0x150, 4);
    Put(b, root + 0x114, 6, 4);
    Put(b, root + 0x120, 0x1000 + 0x160, 4);
    Put(b, root + 0x124, 6 + 2 * 14, 4);
    b.resize(0x600, '\0');
    b.replace(root + 0x140, 4, "AAAA");
    b.replace(root + 0x150, 6, "BBBBBB");
    // GRPICONDIR: type 1, two entries (16x16 and 32x32, 32 bits), ids 7 and 8
    const size_t g = root + 0x160;
    Put(b, g + 2, 1, 2);
    Put(b, g + 4, 2, 2);
    for (int i = 0; i < 2; ++i) {
        const size_t e = g + 6 + size_t(i) * 14;
        Put(b, e, i ? 32 : 16, 1);
        Put(b, e + 1, i ? 32 : 16, 1);
        Put(b, e + 4, 1, 2);
        Put(b, e + 6, 32, 2);
        Put(b, e + 8, i ? 6 : 4, 4);
        Put(b, e + 12, i ? 8 : 7, 2);
    }
    b.resize(0x600, '\0');
    return b;
}

TEST(ProgramIcon, TheFirstIconGroupOfAnExecutableBecomesAnIconFile) {
    std::string file;
    ASSERT_TRUE(ExtractPEIcon(SamplePE(), file));
    TIcon icon;
    icon.LoadFromBytes(file);
    ASSERT_EQ(icon.Images().size(), 2u);
    EXPECT_EQ(icon.Images()[0].Width, 16);
    EXPECT_EQ(icon.Images()[1].Width, 32);
    EXPECT_EQ(icon.Images()[1].BitCount, 32);
    EXPECT_EQ(file.substr(icon.Images()[0].Offset, icon.Images()[0].Size), "AAAA");
    EXPECT_EQ(file.substr(icon.Images()[1].Offset, icon.Images()[1].Size), "BBBBBB");
}

TEST(ProgramIcon, DamagedOrForeignBytesGiveNoIcon) {
    const std::string pe = SamplePE();
    std::string file;
    // Cut anywhere before the group's last byte: never a read past the end,
    // never an icon from half a table.
    const size_t groupEnd = 0x400 + 0x160 + 6 + 2 * 14;
    for (size_t size = 0; size < groupEnd; ++size) EXPECT_FALSE(ExtractPEIcon(pe.substr(0, size), file)) << size;
    EXPECT_TRUE(ExtractPEIcon(pe.substr(0, groupEnd), file));
    std::string badGroup = pe;
    Put(badGroup, 0x400 + 0x160 + 6 + 12, 99, 2);  // an image id that is not there
    EXPECT_FALSE(ExtractPEIcon(badGroup, file));
    std::string loop = pe;
    Put(loop, 0x40 + 4 + 2, 0xFFFF, 2);  // more sections than the file holds
    EXPECT_FALSE(ExtractPEIcon(loop, file));
    EXPECT_FALSE(ExtractPEIcon("#!/bin/sh\nexit 0\n", file));
}

TEST(ProgramIcon, OtherFilesShowTheStockIcon) {
    TIcon icon;
    LoadProgramIcon("/bin/sh", icon);
    EXPECT_EQ(icon.Data(), StockProgramIcon().Data());
    EXPECT_EQ(icon.Width(), 16);
    LoadProgramIcon("/nonexistent/program.exe", icon);
    EXPECT_EQ(icon.Data(), StockProgramIcon().Data());
}

}  // namespace
}  // namespace qv
