// C type names for value listings and casts.
#include "symbols/database/type_table.h"

namespace melotax {

namespace {

// A pointer declarator that gets an array or function suffix needs parentheses.
void Parenthesise(std::string& declarator) {
  if (!declarator.empty() && declarator[0] == '*') declarator = "(" + declarator + ")";
}

}  // namespace

// Builds the declaration from the outside in: pointers put '*' in front of the
// declarator, arrays and functions their suffix behind it, and the innermost
// type gives the base ("int ", "struct tag ").
void TypeTable::Declare(TypeIndex type, std::string& base, std::string& declarator, int depth) const {
  if (depth > 16) return;
  type = Resolve(type);
  if (IsBasicType(type)) {
    const char* name = kBasicTypes[BasicNumber(type)].name;
    base = std::string(name ? name : "") + ' ';
    if (IsBasicPointer(type)) declarator = "*" + declarator;
    return;
  }
  std::string_view d = Descriptor(type);
  if (d.empty()) return;
  switch (uint8_t(d[0])) {
    case desc::kStruct:
    case desc::kClass: {
      const char* keyword = uint8_t(d[0]) == desc::kClass ? "class " : IsUnion(type) ? "union " : "struct ";
      base = keyword + Layout(type).tag + ' ';
      return;
    }
    case desc::kEnum: {
      DescriptorCursor c(d, 1);
      TypeIndex ignored;
      c.TypeRef(ignored);
      std::string tag;
      c.Name(tag);
      base = "enum " + tag + ' ';
      return;
    }
    case desc::kPointer:
      declarator = "*" + declarator;
      Declare(PointerTarget(type), base, declarator, depth + 1);
      return;
    case desc::kArray: {
      Parenthesise(declarator);
      const uint32_t count = ArrayCount(type);
      declarator += count ? "[" + std::to_string(count) + "]" : std::string("[]");
      Declare(ArrayElement(type), base, declarator, depth + 1);
      return;
    }
    case desc::kFunction: {
      Parenthesise(declarator);
      declarator += "()";
      DescriptorCursor c(d, 2);
      TypeIndex result = kNoType;
      if (c.TypeRef(result))
        Declare(result, base, declarator, depth + 1);
      else
        base = "void ";
      return;
    }
    case desc::kOther:
      base = "uint ";
      return;
    default:
      return;
  }
}

std::string TypeTable::TypeName(TypeIndex type) const {
  std::string base, declarator;
  Declare(type, base, declarator, 0);
  return base + declarator;
}

// A function type keeps its own form: the result type in parentheses, then "()".
std::string TypeTable::TypeCast(TypeIndex type) const {
  std::string_view d = Descriptor(Resolve(type));
  if (!d.empty() && uint8_t(d[0]) == desc::kFunction) {
    DescriptorCursor c(d, 2);
    TypeIndex result = kNoType;
    return "(" + (c.TypeRef(result) ? TypeName(result) : std::string("void ")) + ")()";
  }
  return "(" + TypeName(type) + ")";
}

}  // namespace melotax
