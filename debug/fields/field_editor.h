// The command-line side of the field editor: comma-separated field
// assignments (NAME=value, NAME, !NAME, positional values) over a field table.
#pragma once

#include <cstdint>

#include "debug/fields/field_table.h"

namespace melotax {

// 0 and the cursor moved behind the name when the name stands at the parse
// cursor (one ',' before it is skipped; case is ignored; the name must be
// followed by the end, a blank or control character, ',' or '='; a name
// ending in 'P' also by ':', which is skipped). 1 otherwise, the cursor kept.
int MatchFieldName(const char* name);

// Parses the field assignments at the parse cursor into the table's
// variables. 1 on success; 0 after message 1, the variables assigned so far
// kept.
int ParseFieldAssignments(FieldTable table);

// Parses the value of one field at the parse cursor (blanks skipped, "P:" or
// "P " takes a full expression) into its variable. False with the command
// error flag set when the text does not fit the kind.
bool ParseFieldValue(const FieldDescriptor& field);

// With a high word wanted: the token up to ',', a blank or the end as at most
// 16 hexadecimal digits, the last 8 into low and those before into *high.
// Without one: an argument in the current radix into low. Returns the command
// error flag; the cursor moves behind the token on success.
std::uint16_t ParseHex64(std::uint32_t* high, std::uint32_t& low);

// A masked value of up to 16 digits: the token up to a blank, ',', '=' or the
// end; its last 8 characters form the low word, those before the high word
// (whose mask is all ones when there are none). Returns the command error flag.
std::uint16_t ParseMaskedValue64(std::uint64_t& value, std::uint64_t& mask);

}  // namespace melotax
