/*
 * Builds by hand the small two-file program that the format writers encode and the gallery checks
 * look for. The type list comes first, and variables, members and functions then refer to it by
 * position. Each source file collects its variables, functions, nested blocks and line entries,
 * and the sections get raw contents to go with them. Both byte orders share the same model except
 * for the little flag and the bytes of counter.
 */
#include "tests/symbols/formats/gallery_program.h"

namespace melotax::testing::formats {

using namespace gallery;

Program GalleryProgram(bool little) {
  Program p;
  p.little = little;
  // Each enumerator is the position of its type in p.types, so both lists must keep the same
  // order; an entry added to just one shifts the later references. Ids also allow references
  // ahead, as from shape's next to ShapePointer.
  enum : TypeId {
    Int,
    Char,
    UInt,
    Short,
    Double,
    Point,
    CharArray4,
    Value,
    Color,
    PointArray2,
    IntArray3,
    IntArray2x3,
    CharPointer,
    PointPointer,
    IntPointer,
    IntPointerPointer,
    Length,
    Distance,
    IntFunction,
    FunctionPointer,
    Shape,
    ShapePointer
  };
  auto basic = [](Base b) { return Type{Type::Basic, b}; };
  auto pointer = [](TypeId t) { return Type{Type::Pointer, Base::Int, t}; };
  auto array = [](TypeId t, uint32_t n) { return Type{Type::Array, Base::Int, t, n}; };
  auto named = [](Type::Kind k, TypeId t, std::string name) { return Type{k, Base::Int, t, 0, std::move(name)}; };
  // shape has no gaps: corner takes two 8-byte points from 4 to 20, flags and mode share the word
  // at 24, grid takes 2 * 3 * 4 = 24 bytes from 36 to 60, and label ends at 68.
  p.types = {
      basic(Base::Int),
      basic(Base::Char),
      basic(Base::UInt),
      basic(Base::Short),
      basic(Base::Double),
      Type{Type::Struct, Base::Int, kVoid, 0, "point", 8, {{"x", Int, 0}, {"y", Int, 4}}},
      array(Char, 4),
      Type{Type::Union, Base::Int, kVoid, 0, "value", 4, {{"i", Int, 0}, {"c", CharArray4, 0}}},
      Type{Type::Enum, Base::Int, kVoid, 0, "color", 4, {}, {{"red", 0}, {"green", 5}, {"blue", -2}}},
      array(Point, 2),
      array(Int, 3),
      array(IntArray3, 2),
      pointer(Char),
      pointer(Point),
      pointer(Int),
      pointer(IntPointer),
      named(Type::Typedef, Int, "length_t"),
      named(Type::Typedef, Length, "distance_t"),
      named(Type::Function, Int, ""),
      pointer(IntFunction),
      Type{Type::Struct,
           Base::Int,
           kVoid,
           0,
           "shape",
           kShapeSize,
           {{"color", Color, 0},
            {"corner", PointArray2, 4},
            {"v", Value, 20},
            {"flags", UInt, 24, 3, 0},
            {"mode", UInt, 24, 5, 3},
            {"next", ShapePointer, 28},
            {"width", Distance, 32},
            {"grid", IntArray2x3, 36},
            {"on_change", FunctionPointer, 60},
            {"label", CharPointer, 64}}},
      pointer(Shape),
  };

  SourceFile gallery{"gallery.c"};
  // The value field is signed because it also holds frame offsets such as -8. Addresses are cast
  // into it here, and WriteElf casts them back to unsigned.
  gallery.globals = {{"origin", Shape, Place::Static, int32_t(kOrigin)},
                     {"counter", Int, Place::Static, int32_t(kCounter)},
                     {"label", CharPointer, Place::Static, int32_t(kLabel)},
                     {"total", Distance, Place::Static, int32_t(kTotal)},
                     {"table", IntArray2x3, Place::Static, int32_t(kTable)}};
  gallery.statics = {{"hidden", Short, Place::Static, int32_t(kHidden)}};
  // Each function ends where the next one starts, the last at kTextEnd. The final number is its
  // first source line and matches its first line entry.
  Function area{"area", true, Int, kArea, kMain, 10};
  area.parameters = {{"s", ShapePointer, Place::Frame, 0}, {"scale", Int, Place::Frame, 4}};
  area.body.variables = {{"w", Int, Place::Frame, -8},
                         {"h", Distance, Place::Frame, -12},
                         {"corners", IntPointerPointer, Place::Frame, -24}};
  // This w is a char at -20 and the outer one an int at -8, so a lookup shows by type and offset
  // which of them it found.
  Block inner{kAreaBlock, kAreaBlockEnd, {{"tmp", Int, Place::Frame, -16}, {"w", Char, Place::Frame, -20}}, {}};
  area.body.blocks = {inner};
  area.lines = {{10, kArea},        {11, kArea + 0x08},  {12, kArea + 0x10}, {14, kAreaBlock},
                {15, kArea + 0x40}, {17, kAreaBlockEnd}, {18, kArea + 0x70}};
  Function main{"main", true, Int, kMain, kClamp, 25};
  // r is in register 16 here but in the frame at -4 in clamp, which tells the two apart.
  main.body.variables = {{"p", Point, Place::Frame, -8}, {"r", Int, Place::Register, 16}};
  main.lines = {{25, kMain}, {26, kMain + 0x10}, {27, kMain + 0x20}, {28, kMain + 0x70}};
  gallery.functions = {area, main};

  SourceFile util{"util.c"};
  util.globals = {{"scale_factor", Double, Place::Static, int32_t(kScaleFactor)}};
  util.statics = {{"calls", Int, Place::Static, int32_t(kCalls)}};
  Function clamp{"clamp", true, Int, kClamp, kTwice, 5};
  clamp.parameters = {{"v", Int, Place::Frame, 0}, {"lo", Int, Place::Frame, 4}, {"hi", Length, Place::Frame, 8}};
  clamp.body.variables = {{"r", Int, Place::Frame, -4}};
  clamp.lines = {{5, kClamp}, {6, kClamp + 0x10}, {7, kClamp + 0x20}, {9, kClamp + 0x50}};
  // Not global, so it gets a local ELF symbol and is looked up as a static of util.c.
  Function twice{"twice", false, Int, kTwice, kTextEnd, 12};
  twice.parameters = {{"x", Int, Place::Register, 4}};
  twice.lines = {{12, kTwice}, {13, kTwice + 0x10}};
  util.functions = {clamp, twice};
  p.files = {gallery, util};

  Bytes text(kTextEnd - kText, 0);  // nops
  Bytes data(0x80, 0);
  // Gives counter the value 7 in the target's byte order: 07 00 00 00 in little endian, 00 00 00
  // 07 in big endian.
  data[kCounter - kData + (little ? 0 : 3)] = 7;
  // The size is given apart from the contents because .bss has none, yet takes 0x40 bytes in
  // memory.
  p.sections = {{".text", kText, text, uint32_t(text.size())},
                {".data", kData, data, uint32_t(data.size())},
                {".bss", kData + 0x100, {}, 0x40}};
  // _start belongs to no source file, so the model gives it an address but no type, lines or
  // scope.
  p.plainSymbols = {{"_start", kStart}};
  return p;
}

}  // namespace melotax::testing::formats
