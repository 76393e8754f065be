/*
 * Turns one line of command text into stores to the variables of a field table, working along the
 * shared ParseCursor. ParseFieldAssignments loops over the items, picks a field by name or by
 * position, then stores flag bits or a constant, runs a callback, or hands the value text to
 * ParseFieldValue. Failures travel as false results and through the global ErrorFlag, which stays
 * set until the loop clears it, so it has to be tested before a parsed value is used. Names are
 * looked up from the current group start, so one name can occur in several groups.
 */
#include "debug/fields/field_editor.h"

#include <cctype>
#include <cstring>

#include "debug/fields/masked_value.h"
#include "isa/hex_text.h"
#include "kernel/macro/arguments.h"
#include "kernel/services/error_report.h"

namespace melotax {

namespace {

bool EndsFieldName(unsigned char c) { return c == '\0' || (c <= 0x20) || c == ',' || c == '='; }

bool HasGroupEnds(FieldTable table) {
  for (const FieldDescriptor& field : table)
    if (field.type & FieldEndsGroup) return true;
  return false;
}

// The field after the next group end from `from`; 0 past the end of the table.
std::size_t NextGroupStart(FieldTable table, std::size_t from) {
  // With group ends at fields 1 and 4 of a five-field table, a start of 0 gives 2, and a start of
  // 2 wraps to 0.
  for (std::size_t i = from; i < table.size(); ++i)
    if (table[i].type & FieldEndsGroup) return i + 1 < table.size() ? i + 1 : 0;
  return 0;
}

bool TakesPositionalValue(const FieldDescriptor& field) {
  return field.name == nullptr && (IsValueKind(field.Kind()) || IsCallbackKind(field.Kind()));
}

// The next field without a name that holds a value or a callback, from
// `from` within the group; the group's end field is its last candidate.
std::ptrdiff_t NextPositionalField(FieldTable table, std::size_t from) {
  for (std::size_t i = from; i < table.size(); ++i) {
    // The field is tested before its group-end bit, so a group's last field can still take a
    // value.
    if (TakesPositionalValue(table[i])) return static_cast<std::ptrdiff_t>(i);
    if (table[i].type & FieldEndsGroup) break;
  }
  return -1;
}

// The search runs past the end of the current group to the end of the table, and the first match
// wins. A match has already moved ParseCursor behind the name.
std::ptrdiff_t FindNamedField(FieldTable table, std::size_t from) {
  for (std::size_t i = from; i < table.size(); ++i)
    if (table[i].name != nullptr && MatchFieldName(table[i].name) == 0) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// After a name: blanks and one '=' before its value.
void SkipToValue() {
  SkipBlanks();
  if (*ParseCursor == '=') ++ParseCursor;
}

// The null window tells the callback to read its input at ParseCursor; `result` lets the caller
// see FieldPassValue as well as failure.
bool CallField(const FieldDescriptor& field, int& result) {
  result = field.callback(nullptr, field.control, FieldMode::Read, field.value);
  return result != FieldFailed;
}

// The field before one with FieldSetsPrevious: its mask bits, or its callback.
bool SetPreviousField(FieldTable table, std::size_t index) {
  if (index == 0) return true;
  const FieldDescriptor& previous = table[index - 1];
  if (IsFlagKind(previous.Kind())) {
    // The previous field's other bits are kept, as its variable may hold several flags.
    StoreField(previous, LoadField(previous) | previous.value);
    return true;
  }
  int result = 0;
  if (IsCallbackKind(previous.Kind())) return CallField(previous, result);
  return true;
}

// Parses the value of field `index` and what the field's type adds to it.
bool ParseValueOf(FieldTable table, std::size_t index) {
  const FieldDescriptor& field = table[index];
  if (IsCallbackKind(field.Kind())) {
    int result = 0;
    if (!CallField(field, result)) return false;
  } else if (!ParseFieldValue(field)) {
    return false;
  }
  // The field's own value is already stored here and stays stored if setting the previous field
  // fails.
  if ((field.type & FieldSetsPrevious) && !SetPreviousField(table, index)) return false;
  return true;
}

}  // namespace

int MatchFieldName(const char* name) {
  if (name == nullptr || *name == '\0') return 1;
  char* text = ParseCursor;
  if (*text == ',') ++text;
  std::size_t n = 0;
  // The terminator of a shorter text differs from the name's character, so the comparison stops
  // there.
  for (; name[n] != '\0'; ++n)
    if (std::toupper(static_cast<unsigned char>(text[n])) != std::toupper(static_cast<unsigned char>(name[n])))
      return 1;
  const auto next = static_cast<unsigned char>(text[n]);
  if (next < 0x80 && EndsFieldName(next)) {
    ParseCursor = text + n;
    return 0;
  }
  if (next == ':' && std::toupper(static_cast<unsigned char>(name[n - 1])) == 'P') {
    ParseCursor = text + n + 1;
    return 0;
  }
  return 1;
}

bool ParseFieldValue(const FieldDescriptor& field) {
  SkipBlanks();
  if (ErrorFlag) return false;
  const FieldKind kind = field.Kind();
  // This must precede the switch, since the digit parsers would take the P as part of the number.
  // An expression has no don't-care digits, so masked kinds get a mask of all ones.
  if (IsValueKind(kind) && MatchFieldName("P") == 0) {
    const std::uint32_t value = GetArgValue();
    if (ErrorFlag) return false;
    StoreField(field, value);
    if (KindNumber(kind) <= KindNumber(FieldKind::Masked64)) StoreFieldMask(field, 0xFFFFFFFFu);
    return true;
  }
  switch (kind) {
    case FieldKind::Masked8:
    case FieldKind::Masked16:
    case FieldKind::Masked32: {
      std::uint32_t mask = 0;
      const std::uint32_t value = ParseMaskedValue(mask);
      // Value and mask are stored after this test, so bad text leaves both variables as they were.
      if (ErrorFlag) return false;
      StoreField(field, value);
      StoreFieldMask(field, mask);
      return true;
    }
    case FieldKind::Masked64:
      return ParseMaskedValue64(*static_cast<std::uint64_t*>(field.variable),
                                *static_cast<std::uint64_t*>(field.second)) == 0;
    case FieldKind::Hex8:
    case FieldKind::Hex16:
    case FieldKind::Hex32:
    case FieldKind::Group32: {
      const std::uint32_t value = GetArg();
      if (ErrorFlag) return false;
      StoreField(field, value);
      return true;
    }
    case FieldKind::Hex64:
      return ParseHex64(static_cast<std::uint32_t*>(field.second), *static_cast<std::uint32_t*>(field.variable)) == 0;
    case FieldKind::Dec8:
    case FieldKind::Dec16:
    case FieldKind::Dec32: {
      const std::uint32_t value = GetDecArg();
      if (ErrorFlag) return false;
      StoreField(field, value);
      return true;
    }
    case FieldKind::Double: {
      double value = *static_cast<double*>(field.variable);
      GetFloatArg(value);
      if (ErrorFlag) return false;
      *static_cast<double*>(field.variable) = value;
      return true;
    }
    default:
      // Flags, choices, words, callbacks and texts have no value syntax; a field that passes its
      // value on to one of them ends up here.
      ErrorFlag = ErrFailed;
      return false;
  }
}

int ParseFieldAssignments(FieldTable table) {
  // Names are searched from `groupStart`, positional values from `nextPositional`. A named
  // assignment leaves the positional sequence where it was, unless it fills a Group32 field.
  std::size_t groupStart = 0;
  std::size_t nextPositional = 0;
  bool negate = false;
  const bool grouped = HasGroupEnds(table);
  // A flag left over from an earlier command would make ParseFieldValue refuse the first value.
  ErrorFlag = 0;
  for (;;) {
    SkipBlanks();
    if (*ParseCursor == '\0') {
      for (const FieldDescriptor& field : table) {
        // The end is also reached after the last assignment, so this callback runs once the
        // variables are set, and its result alone decides the return value. Its failure returns 0
        // without a CmdError call here.
        if (field.control != kFieldOnEmptyOrOk || !IsCallbackKind(field.Kind())) continue;
        return field.callback(nullptr, field.control, FieldMode::Read, field.value) != FieldFailed ? 1 : 0;
      }
      return 1;
    }
    if (*ParseCursor == ',') {
      ++ParseCursor;
      // Without group ends the commas only separate values.
      if (grouped) {
        groupStart = NextGroupStart(table, groupStart);
        nextPositional = groupStart;
      }
      continue;
    }
    bool ok = true;
    // Names are tried before positional values, so text that matches a name is not taken as a
    // number.
    const std::ptrdiff_t named = FindNamedField(table, groupStart);
    std::ptrdiff_t valueField = -1;
    if (named >= 0) {
      const auto index = static_cast<std::size_t>(named);
      const FieldDescriptor& field = table[index];
      const FieldKind kind = field.Kind();
      // For a flag with FieldValueFollows, NAME=5 sets its bits and puts 5 into the next field,
      // while !NAME clears the bits and expects no value.
      const bool passes = (field.type & FieldValueFollows) && !negate;
      if (IsValueKind(kind)) {
        SkipToValue();
        valueField = named;
      } else if (IsFlagKind(kind)) {
        StoreField(field, negate ? LoadField(field) & ~field.value : LoadField(field) | field.value);
      } else if (IsChoiceKind(kind)) {
        StoreField(field, field.value);
      } else if (IsWordKind(kind) && negate) {
        StoreField(field, field.value);
      } else if (IsCallbackKind(kind)) {
        int result = 0;
        ok = CallField(field, result);
        if (ok && result == FieldPassValue) valueField = named + 1;
      }
      // A value field that was named itself keeps the value, because valueField is already set for
      // it.
      if (ok && passes && valueField < 0) valueField = named + 1;
      if (valueField == named + 1) {
        SkipToValue();
        // The last field of the table has no successor to take the value.
        if (static_cast<std::size_t>(valueField) >= table.size()) ok = false;
      }
    } else if (*ParseCursor == '!') {
      ++ParseCursor;
      negate = true;
      continue;
    } else {
      valueField = NextPositionalField(table, nextPositional);
      if (valueField < 0)
        ok = false;
      else
        nextPositional = static_cast<std::size_t>(valueField) + 1;
    }
    if (ok && valueField >= 0) {
      const auto index = static_cast<std::size_t>(valueField);
      ok = ParseValueOf(table, index);
      // Moving the start behind this field makes later names match the entries after it, so a
      // repeated set of names applies to the number just given.
      if (ok && table[index].Kind() == FieldKind::Group32) {
        groupStart = index + 1 < table.size() ? index + 1 : 0;
        nextPositional = groupStart;
      }
    }
    // One '!' covers one item; the `continue` above carries it past blanks to the name.
    negate = false;
    if (!ok || ErrorFlag) {
      ErrorFlag = 0;
      CmdError(MsgDataError);
      return 0;
    }
  }
}

// Without `high`, `low` is written even when an error is returned. With it, both words and the
// cursor change on success only. 123456789A gives high 0x12 and low 0x3456789A.
std::uint16_t ParseHex64(std::uint32_t* high, std::uint32_t& low) {
  if (high == nullptr) {
    low = GetArg();
    return ErrorFlag;
  }
  SkipBlanks();
  char* p = ParseCursor;
  std::uint64_t value = 0;
  int digits = 0;
  for (; *p != '\0' && *p != ',' && *p != ' '; ++p, ++digits) {
    const int digit = HexCharValue(*p);
    // The limit is tested before the shift, so a 17th digit fails instead of pushing the first one
    // out.
    if (digit < 0 || digits == 16) {
      ErrorFlag = ErrFailed;
      return ErrorFlag;
    }
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  if (digits == 0) {
    ErrorFlag = ErrFailed;
    return ErrorFlag;
  }
  ParseCursor = p;
  low = static_cast<std::uint32_t>(value);
  *high = static_cast<std::uint32_t>(value >> 32);
  return 0;
}

// For 1X345678XX the high part is 1X and the low part 345678XX, giving the value 0x1034567800 and
// the mask 0xFFFFFFF0FFFFFF00. An empty token fails, and on failure both outputs are left alone.
std::uint16_t ParseMaskedValue64(std::uint64_t& value, std::uint64_t& mask) {
  SkipBlanks();
  char* start = ParseCursor;
  char* end = start;
  while (*end != '\0' && *end != ' ' && *end != ',' && *end != '=') ++end;
  const std::size_t length = static_cast<std::size_t>(end - start);
  const std::size_t highLength = length > 8 ? std::min<std::size_t>(length - 8, 8) : 0;
  // This limit also keeps each part to 8 characters, which fits the buffer below.
  if (length > 16) {
    ErrorFlag = ErrFailed;
    return ErrorFlag;
  }
  // Each part is parsed on its own copy, so that its end is a delimiter.
  char part[20];
  auto parsePart = [&](const char* from, std::size_t n, std::uint32_t& partMask) -> std::uint32_t {
    std::memcpy(part, from, n);
    part[n] = '\0';
    ParseCursor = part;
    const std::uint32_t partValue = ParseMaskedValue(partMask);
    // ParseMaskedValue also stops at '/', '-' and a tab, which do not end the token here; 12/4
    // would otherwise pass as 12.
    if (!ErrorFlag && *ParseCursor != '\0') ErrorFlag = ErrFailed;
    return partValue;
  };
  std::uint32_t highMask = 0xFFFFFFFFu;
  std::uint32_t highValue = 0;
  if (highLength > 0) highValue = parsePart(start, highLength, highMask);
  std::uint32_t lowMask = 0;
  const std::uint32_t lowValue = ErrorFlag ? 0 : parsePart(start + highLength, length - highLength, lowMask);
  // The cursor still points into the local buffer and must be set back into the command text
  // before returning.
  ParseCursor = ErrorFlag ? start : end;
  if (ErrorFlag) return ErrorFlag;
  value = static_cast<std::uint64_t>(highValue) << 32 | lowValue;
  mask = static_cast<std::uint64_t>(highMask) << 32 | lowMask;
  return 0;
}

}  // namespace melotax
