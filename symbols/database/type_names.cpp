// C type names for value listings and casts.
#include "symbols/database/type_table.h"

namespace melotax {

void TypeTable::NameInto(TypeIndex type, std::string& out, std::vector<uint32_t>& dims, bool& function,
                         int depth) const {
  if (depth > 16) return;
  type = Resolve(type);
  if (IsBasicType(type)) {
    const char* name = kBasicTypes[BasicNumber(type)].name;
    out += name ? name : "";
    out += ' ';
    if (IsBasicPointer(type)) out += '*';
    return;
  }
  std::string_view d = Descriptor(type);
  if (d.empty()) return;
  switch (uint8_t(d[0])) {
    case desc::kStruct:
    case desc::kClass:
    case desc::kEnum: {
      std::string tag;
      if (uint8_t(d[0]) == desc::kEnum) {
        DescriptorCursor c(d, 1);
        TypeIndex ignored;
        c.TypeRef(ignored);
        c.Name(tag);
        out += "enum ";
      } else {
        StructLayout layout = Layout(type);
        tag = layout.tag;
        bool isUnion = layout.members.size() > 1;
        for (const MemberInfo& m : layout.members) isUnion = isUnion && m.offset == 0;
        out += uint8_t(d[0]) == desc::kClass ? "class " : isUnion ? "union " : "struct ";
      }
      out += tag;
      out += ' ';
      return;
    }
    case desc::kPointer:
      NameInto(PointerTarget(type), out, dims, function, depth + 1);
      out += '*';
      return;
    case desc::kArray: {
      if (dims.size() < 8) dims.push_back(ArrayCount(type));
      NameInto(ArrayElement(type), out, dims, function, depth + 1);
      return;
    }
    case desc::kFunction: {
      DescriptorCursor c(d, 2);
      TypeIndex result = kNoType;
      if (c.TypeRef(result)) {
        NameInto(result, out, dims, function, depth + 1);
      } else {
        out += "void ";
      }
      function = true;
      return;
    }
    case desc::kOther:
      out += "uint ";
      return;
    default:
      return;
  }
}

std::string TypeTable::TypeName(TypeIndex type) const {
  std::string out;
  std::vector<uint32_t> dims;
  bool function = false;
  NameInto(type, out, dims, function, 0);
  return out;
}

std::string TypeTable::TypeCast(TypeIndex type) const {
  std::string out = "(";
  std::vector<uint32_t> dims;
  bool function = false;
  NameInto(type, out, dims, function, 0);
  for (uint32_t dim : dims) {
    out += '[';
    if (dim) out += std::to_string(dim);
    out += ']';
  }
  out += function ? ")()" : ")";
  return out;
}

}  // namespace melotax
