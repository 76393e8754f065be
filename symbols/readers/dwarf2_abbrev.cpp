/*
 * Decodes the two DWARF 2 layers beneath the entry walk: the abbreviation declarations, which give
 * an entry's tag and its attribute and form pairs, and the values stored in those forms. A caller
 * looks up an entry's code in the table, then reads one value per pair in the declared order. Most
 * values carry no size of their own, so a form read wrongly shifts everything after it.
 */
#include "symbols/readers/dwarf2_abbrev.h"

namespace melotax {

Dwarf2AbbrevTable ReadAbbrevTable(std::span<const uint8_t> section, uint32_t offset, bool little, bool strictOrder) {
  DwarfCursor c(section, little, ".debug_abbrev");
  if (offset >= section.size()) FailFormat(LoadDetail::AbbrevOffsetOutside);
  c.Seek(offset);
  Dwarf2AbbrevTable table;
  uint32_t previous = 0;
  while (!c.AtEnd()) {
    uint32_t code = c.Uleb();
    // Codes 1, 2, 3, 1 give three entries in the strict form, as the second 1 ends the table.
    // Otherwise reading goes on to a zero code or the section's end, and emplace keeps the first
    // of two equal codes.
    if (code == 0 || (strictOrder && code <= previous)) break;
    previous = code;
    Dwarf2Abbrev abbrev;
    abbrev.tag = c.Uleb();
    abbrev.children = c.U8() != 0;
    for (;;) {
      uint32_t attribute = c.Uleb(), form = c.Uleb();
      if (attribute == 0 && form == 0) break;
      abbrev.specs.emplace_back(attribute, form);
    }
    table.emplace(code, std::move(abbrev));
  }
  return table;
}

bool Dwarf2AttributeKnown(uint32_t attribute, bool cToolchain) {
  if (attribute < 0x4E) return attribute != 0;
  if (attribute < 0x80) return false;
  if (attribute >= 0x2000 && attribute <= 0x3FF0) return true;
  return cToolchain && attribute >= 643 && attribute <= 647;
}

Dwarf2Value ReadDwarf2Form(DwarfCursor& c, uint32_t form, std::span<const uint8_t> strings) {
  Dwarf2Value v;
  v.form = form;
  auto number = [&](uint32_t n) {
    v.kind = Dwarf2Value::Number;
    v.number = n;
    return v;
  };
  auto block = [&](size_t n) {
    v.kind = Dwarf2Value::Block;
    v.block = c.Block(n);
    return v;
  };
  switch (form) {
    case 0x01:
      return number(c.U32());  // addr
    case 0x03:
      return block(c.U16());  // block2
    case 0x04:
      return block(c.U32());  // block4
    case 0x05:
      return number(c.U16());  // data2
    case 0x06:
      return number(c.U32());  // data4
    case 0x07:
      // Consumed to keep the cursor in step, but the kind stays Skipped, so a caller that wants a
      // Number ignores the value.
      c.Skip(8);
      return v;  // data8
    case 0x08:
      v.kind = Dwarf2Value::Text;
      v.text = c.CString();
      return v;  // string
    case 0x09:
      return block(c.Uleb());  // block
    case 0x0a:
      return block(c.U8());  // block1
    case 0x0b:
      return number(c.U8());  // data1
    case 0x0c:
      return number(c.U8());  // flag
    case 0x0d:
      return number(uint32_t(c.Sleb()));  // sdata
    case 0x0e: {                          // strp: names of today's compilers
      uint32_t offset = c.U32();
      if (offset >= strings.size()) FailFormat(LoadDetail::StringOffsetOutside);
      DwarfCursor s(strings, true, ".debug_str");
      s.Seek(offset);
      v.kind = Dwarf2Value::Text;
      v.text = s.CString();
      return v;
    }
    case 0x0f:
      return number(c.Uleb());  // udata
    case 0x10:
      return number(c.U32());  // ref_addr
    case 0x11:
      return number(c.U8());  // ref1
    case 0x12:
      return number(c.U16());  // ref2
    case 0x13:
      return number(c.U32());  // ref4
    case 0x14:
      c.Skip(8);
      return v;  // ref8
    case 0x15:
      return number(c.Uleb());  // ref_udata
    case 0x16: {                // indirect
      uint32_t actual = c.Uleb();
      if (actual == 0x16) FailFormat(LoadDetail::IndirectFormItself);
      // The nested call puts the actual form in the result, and refusing 0x16 above limits this to
      // one level.
      return ReadDwarf2Form(c, actual, strings);
    }
    default:
      FailFormat(LoadDetail::UnknownForm, {std::to_string(form)});
  }
}

}  // namespace melotax
