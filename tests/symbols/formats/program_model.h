// A small C program as the debug formats describe it: its types, source
// files, functions with their blocks, variables and lines, and the sections
// that hold its code and data. The format writers beside this file encode
// one model in COFF, ECOFF, DWARF 1 and VDEBUG, so that each reader can be
// checked against the same expectations.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace melotax::testing::formats {

using Bytes = std::vector<uint8_t>;

// A type by its position in Program::types; kVoid for none.
using TypeId = int;
constexpr TypeId kVoid = -1;

enum class Base { Char, UChar, Short, UShort, Int, UInt, Long, ULong, Float, Double };

struct Member {
  std::string name = {};
  TypeId type = kVoid;
  uint32_t offset = 0;   // bytes from the start; for a bit field, of the 32-bit word that holds it
  uint8_t width = 0;     // bits of a bit field, 0 for a plain member
  uint8_t position = 0;  // a bit field's lowest bit, counted from the low end of its word
};

struct Enumerator {
  std::string name;
  int32_t value;
};

struct Type {
  enum Kind { Basic, Pointer, Array, Struct, Union, Enum, Typedef, Function } kind;
  Base base = Base::Int;  // Basic
  TypeId target = kVoid;  // Pointer, Array (element), Typedef, Function (result)
  uint32_t count = 0;     // Array
  std::string name = {};  // tag or typedef name
  uint32_t size = 0;      // Struct, Union, Enum
  std::vector<Member> members = {};
  std::vector<Enumerator> enumerators = {};
};

enum class Place { Static, Frame, Register };

struct Variable {
  std::string name;
  TypeId type;
  Place place;
  int32_t value;  // address, frame offset or register number
};

struct Block {
  uint32_t low = 0, high = 0;
  std::vector<Variable> variables = {};
  std::vector<Block> blocks = {};
};

struct Function {
  std::string name;
  bool global = true;
  TypeId result = kVoid;
  uint32_t low = 0, high = 0;
  uint32_t line = 0;       // where the function begins
  uint32_t frameSize = 0;  // the bytes its prologue takes off the stack pointer
  std::vector<Variable> parameters = {};
  Block body = {};                                        // the function's own locals and its nested blocks
  std::vector<std::pair<uint32_t, uint32_t>> lines = {};  // (line, address) in address order
};

struct SourceFile {
  std::string name;
  std::vector<Variable> globals = {};  // external
  std::vector<Variable> statics = {};  // of the file
  std::vector<Function> functions = {};
  uint32_t Low() const;
  uint32_t High() const;
};

struct Section {
  std::string name;
  uint32_t address;
  Bytes contents;  // empty for .bss
  uint32_t size;
};

struct Program {
  bool little = false;
  std::vector<Type> types;  // all described in the first source file
  std::vector<SourceFile> files;
  std::vector<Section> sections;
  // Symbols without debug information (start-up code and the like).
  std::vector<std::pair<std::string, uint32_t>> plainSymbols;

  uint32_t SizeOf(TypeId type) const;
  const Type& At(TypeId type) const { return types.at(size_t(type)); }
  // The type a typedef chain stands for.
  TypeId Resolve(TypeId type) const;
  bool IsUserType(TypeId type) const;  // a type with a description of its own
};

}  // namespace melotax::testing::formats
