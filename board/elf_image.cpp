/*
 * Turns the bytes of an ELF file into an ElfImage and copies that image into the board's memory.
 * fromFile only fetches the bytes; fromBytes checks the header, then walks the program headers for
 * segments and the section headers for symbols, reading table fields through Reader so that a bad
 * offset throws. The image keeps its own copies, so the file's bytes may go once parsing ends.
 * loadInto then places each segment where physicalAddress puts it.
 */
#include "board/elf_image.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace board {

namespace {

constexpr uint16_t kMachineMips = 8;
constexpr uint32_t kLoad = 1;
constexpr uint32_t kSymtab = 2;

// Bounds-checked reads of the file in its own byte order.
class Reader {
public:
    Reader(const std::vector<uint8_t>& data, bool bigEndian) : data_(data), big_(bigEndian) {}
    void need(uint64_t offset, uint64_t length) const {
        // Comparing with the bytes left after offset avoids a sum that could wrap. With 100 bytes
        // of data, offset 90 and length 20 throws because 20 > 10, while offset 100 with length 0
        // passes.
        if (offset > data_.size() || length > data_.size() - offset)
            throw std::runtime_error("ELF file is truncated or has an offset outside the file");
    }
    uint32_t u(uint64_t offset, unsigned size) const {
        need(offset, size);
        uint32_t v = 0;
        for (unsigned i = 0; i < size; ++i) {
            // The most significant byte is taken first: bytes 12 34 give 0x1234 in a big-endian
            // file and 0x3412 in a little-endian one.
            const unsigned index = big_ ? i : size - 1 - i;
            v = v << 8 | data_[offset + index];
        }
        return v;
    }
    uint32_t u16(uint64_t o) const { return u(o, 2); }
    uint32_t u32(uint64_t o) const { return u(o, 4); }
    const std::vector<uint8_t>& data() const { return data_; }

private:
    const std::vector<uint8_t>& data_;
    bool big_;
};

}  // namespace

ElfImage ElfImage::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromBytes(bytes);
}

ElfImage ElfImage::fromBytes(const std::vector<uint8_t>& file) {
    if (file.size() < 52 || file[0] != 0x7F || file[1] != 'E' || file[2] != 'L' || file[3] != 'F')
        throw std::runtime_error("not an ELF file");
    if (file[4] != 1) throw std::runtime_error("not a 32-bit ELF file");
    if (file[5] != 1 && file[5] != 2) throw std::runtime_error("ELF file has an unknown byte order");
    ElfImage image;
    image.bigEndian_ = file[5] == 2;
    const Reader r(file, image.bigEndian_);
    if (r.u16(18) != kMachineMips) throw std::runtime_error("ELF file is not for MIPS");
    image.entry_ = r.u32(24);

    const uint32_t phoff = r.u32(28), shoff = r.u32(32);
    const uint32_t phentsize = r.u16(42), phnum = r.u16(44);
    const uint32_t shentsize = r.u16(46), shnum = r.u16(48);
    if (phnum && phentsize < 32) throw std::runtime_error("ELF program headers are too small");
    for (uint32_t i = 0; i < phnum; ++i) {
        // The sum is made in 64 bits so that a large table offset cannot wrap round to a valid
        // one.
        const uint64_t h = phoff + uint64_t(i) * phentsize;
        if (r.u32(h) != kLoad) continue;
        ElfSegment s;
        const uint32_t offset = r.u32(h + 4), fileSize = r.u32(h + 16);
        s.vaddr = r.u32(h + 8);
        s.paddr = r.u32(h + 12);
        s.memorySize = r.u32(h + 20);
        if (fileSize > s.memorySize) throw std::runtime_error("ELF segment is larger in the file than in memory");
        // The iterators below are unchecked, so the range has to be proved first.
        r.need(offset, fileSize);
        s.bytes.assign(file.begin() + offset, file.begin() + offset + fileSize);
        image.segments_.push_back(std::move(s));
    }

    if (shnum && shentsize < 40) throw std::runtime_error("ELF section headers are too small");
    for (uint32_t i = 0; i < shnum; ++i) {
        const uint64_t h = shoff + uint64_t(i) * shentsize;
        if (r.u32(h + 4) != kSymtab) continue;
        const uint32_t symOffset = r.u32(h + 16), symSize = r.u32(h + 20), link = r.u32(h + 24);
        if (link >= shnum) throw std::runtime_error("ELF symbol table names a missing string table");
        const uint64_t strHeader = shoff + uint64_t(link) * shentsize;
        const uint32_t strOffset = r.u32(strHeader + 16), strSize = r.u32(strHeader + 20);
        r.need(strOffset, strSize);
        r.need(symOffset, symSize);
        // A trailing partial entry is ignored: a size of 40 gives entries at 0 and 16 only.
        for (uint32_t s = 0; s + 16 <= symSize; s += 16) {
            const uint32_t name = r.u32(symOffset + s);
            if (name == 0 || name >= strSize) continue;
            std::string text;
            for (uint32_t k = strOffset + name; k < strOffset + strSize && file[k]; ++k) text += char(file[k]);
            image.symbols_.emplace_back(std::move(text), r.u32(symOffset + s + 4));
        }
    }
    return image;
}

std::optional<uint32_t> ElfImage::symbol(const std::string& name) const {
    // When a name occurs twice, the one earlier in the file wins.
    for (const auto& [n, value] : symbols_)
        if (n == name) return value;
    return std::nullopt;
}

uint32_t ElfImage::physicalAddress(const ElfSegment& segment) {
    // Dropping the top three bits makes 0x80010000 and 0xA0010000 both 0x00010000.
    if (segment.vaddr >= 0x80000000u && segment.vaddr < 0xC0000000u) return segment.vaddr & 0x1FFFFFFFu;
    return segment.paddr;
}

void ElfImage::loadInto(PhysicalMemory& memory) const {
    for (const ElfSegment& s : segments_) {
        const uint32_t base = physicalAddress(s);
        // Checked segment by segment, so segments before a failing one are already written when
        // this throws.
        if (s.memorySize && !memory.mapped(base, s.memorySize))
            throw std::runtime_error("ELF segment does not fit the board's memory");
        memory.writeBlock(base, s.bytes.data(), s.bytes.size());
        // With 0x300 bytes in memory and 0x200 in the file, 0x100 zeros go to base + 0x200.
        const std::vector<uint8_t> zeros(s.memorySize - s.bytes.size(), 0);
        memory.writeBlock(base + static_cast<uint32_t>(s.bytes.size()), zeros.data(), zeros.size());
    }
}

}  // namespace board
