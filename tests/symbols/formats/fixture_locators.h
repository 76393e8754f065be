// Where things lie in the files the format writers produce, so that a test
// can damage one field and see the reader refuse the file.
#pragma once

#include <string>

#include "tests/symbols/formats/program_model.h"

namespace melotax::testing::formats {

uint16_t GetU16(const Bytes& bytes, size_t at, bool little);
uint32_t GetU32(const Bytes& bytes, size_t at, bool little);
void PutU32(Bytes& bytes, size_t at, uint32_t value, bool little);
void PutU16(Bytes& bytes, size_t at, uint32_t value, bool little);

// COFF: the file offset of the symbol's entry (its auxiliary entry follows at + 18).
size_t CoffSymbolAt(const Bytes& file, bool little, const std::string& name, unsigned storageClass);
uint32_t CoffSymbolIndex(const Bytes& file, bool little, size_t entryAt);

// ECOFF: the symbolic header's offset, and the file offset of a local
// symbol's entry and of one of its file's auxiliary entries.
size_t EcoffHeaderAt(const Bytes& file, bool little);
size_t EcoffLocalAt(const Bytes& file, bool little, const std::string& name, unsigned st);
size_t EcoffAuxAt(const Bytes& file, bool little, unsigned ifd, uint32_t index);
size_t EcoffFileAt(const Bytes& file, bool little, unsigned ifd);

// DWARF 1: the offset of the first entry of the tag with that name (empty:
// any), and of the value of one of its attributes.
size_t Dwarf1EntryAt(const Bytes& debug, bool little, uint16_t tag, const std::string& name);
size_t Dwarf1ValueAt(const Bytes& debug, bool little, size_t entry, uint16_t attribute);

// VDEBUG: the offset of the first record of the kind with that name (empty: any).
size_t VdebugRecordAt(const Bytes& records, const Bytes& strings, uint16_t kind, const std::string& name);
// The offset of the data of one of its attributes.
size_t VdebugValueAt(const Bytes& records, size_t record, uint16_t code);

}  // namespace melotax::testing::formats
