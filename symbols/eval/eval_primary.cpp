// The primaries of the expression evaluator: registers, numbers in their
// prefixed forms, character constants, source locations and names.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "isa/register_names.h"
#include "symbols/database/text_util.h"
#include "symbols/eval/eval_internal.h"
#include "symbols/eval/frame_variable.h"

namespace melotax {

using eval::Replace;

namespace {
// Characters outside this set, such as '$', '@' and '~', remain part of a name.
bool EndsName(char c) { return c == '\0' || std::strchr("+-*/&|!^<>=:().[],% \t?", c) != nullptr; }
// Narrower than EndsName, so that '.', '-' and '/' can occur in a file name.
bool EndsArgument(char c) { return c == '\0' || c == ' ' || c == '\t' || c == ',' || c == ')' || c == ']'; }
}  // namespace

// Returns the index just past the name, or from itself when no name starts there. The cursor is
// not moved, so callers can look first and commit later.
size_t Evaluator::IdentifierEnd(size_t from) const {
  size_t i = from;
  while (i < end_) {
    char c = text_[i];
    // The second byte of a CP932 character can equal an ASCII operator such as '|' or '^'.
    // Skipping both bytes together keeps the name from ending in the middle of a character.
    if (IsCp932Lead(uint8_t(c)) && i + 1 < end_) {
      i += 2;
      continue;
    }
    if (c == ':' && i + 1 < end_ && text_[i + 1] == ':') {
      i += 2;
      continue;
    }
    if (c == '<' && !IsC()) {  // a template argument list, closed before any blank
      // Nested lists are counted: in f<a<b>> the depth goes 1, 2, 1, 0 and the name ends after the
      // last '>'. If a blank or the end comes first, the '<' ends the name and is left as an
      // operator. A text such as a<b>c is therefore taken as one name.
      int depth = 0;
      size_t k = i;
      for (; k < end_ && uint8_t(text_[k]) > ' '; ++k) {
        if (text_[k] == '<') ++depth;
        if (text_[k] == '>' && --depth == 0) break;
      }
      if (k < end_ && uint8_t(text_[k]) <= ' ') k = end_;
      if (k < end_) {
        i = k + 1;
        continue;
      }
    }
    if (EndsName(c)) break;
    ++i;
  }
  return i;
}

void Evaluator::Narrow(uint32_t start, uint32_t length) {
  // A zero length means that no range is recorded yet. Taking the minimum with it would keep the
  // length at zero for good.
  if (validity_.length == 0) {
    validity_ = {std::max(validity_.start, start), length};
    return;
  }
  validity_.start = std::max(validity_.start, start);
  validity_.length = std::min(validity_.length, length);
}

// Reads digits from the cursor and stops at the first character that is not a digit of the radix,
// leaving it unread: 19 in radix 8 gives 1 and leaves the 9. Having no digit at all is an error.
// Values wrap modulo 2^32.
uint32_t Evaluator::ParseNumber(unsigned radix) {
  uint32_t value = 0;
  bool any = false;
  for (;;) {
    char c = Peek();
    unsigned digit;
    if (IsDigitChar(c)) {
      digit = unsigned(c - '0');
    } else if (radix > 10 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
      digit = unsigned(ToUpperAscii(c) - 'A' + 10);
    } else if (c == '_' && any && (radix == 2 || radix == 16)) {
      ++pos_;
      continue;
    } else {
      break;
    }
    if (digit >= radix) break;
    value = value * radix + digit;
    any = true;
    ++pos_;
  }
  if (!any) Fail();
  return value;
}

// The order matters because '_' can begin a register, one of the two special words, a decimal
// number or an ordinary name. Each step that does not match leaves the cursor in place for the
// next.
void Evaluator::Primary(ValueRecord& v) {
  if (RegisterPrimary(v)) return;
  if (!IsC()) {
    for (bool error : {true, false}) {
      std::string_view word = error ? "__ERR__" : "__RUN__";
      // The word has to be a whole identifier, so __ERR__X goes on to be looked up as a name.
      if (!MatchWord(word) || IdentifierEnd(pos_) != pos_ + word.size()) continue;
      if (Restricted()) {
        Fail();
        return;
      }
      pos_ += word.size();
      // The error code is widened from 16 bits with its sign: 0xFFFF becomes 0xFFFFFFFF.
      uint32_t value = error ? SignExtend(env_->LastErrorCode(), 16) : env_->TargetRunState();
      Replace(v, PureValue(value, kPlainNumber));
      return;
    }
  }
  if (NumberForm(v)) return;
  Name(v);
}

// True means the operand has been dealt with, even by an error. A register refused in restricted
// mode must not be tried again as a symbol name.
bool Evaluator::RegisterPrimary(ValueRecord& v) {
  if (Peek() != '_') return false;
  size_t end = IdentifierEnd(pos_ + 1);
  std::string_view name = std::string_view(text_).substr(pos_ + 1, end - pos_ - 1);
  std::optional<unsigned> reg = RegisterNumberByName(name);
  if (!reg) reg = RegisterNumberByAbiName(name);
  if (!reg) return false;
  if (Restricted()) {
    Fail();
    return true;
  }
  pos_ = end;
  Replace(v, PureValue(env_->ReadRegister(*reg), BasicType(kUInt)));
  return true;
}

bool Evaluator::NumberForm(ValueRecord& v) {
  char c = Peek();
  unsigned radix = 0;
  if (!IsC()) {  // the prefixed forms of the command syntax
    switch (c) {
      case '@':
        radix = 2;
        break;
      case '\\':
        radix = 8;
        break;
      case '$':
        radix = 16;
        break;
      case '_':
        // Without a digit after it, '_' leaves the radix at 0; the function then returns false and
        // the text is tried as a name.
        radix = IsDigitChar(Peek(1)) ? 10 : 0;
        break;
      case '?':
        FrameWord(v);
        return true;
      case '.':
        SourceLine(v);
        return true;
      default:
        break;
    }
    if (radix) ++pos_;
  }
  if (!radix) {
    if (c == '\'') {
      CharConstant(v);
      return true;
    }
    // The 0x form is tested before the leading zero, which would otherwise select octal in C
    // syntax and stop at the x.
    if (c == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
      pos_ += 2;
      radix = 16;
    } else if (IsC() && c == '0') {
      radix = 8;
    } else if (IsDigitChar(c)) {
      // Only words that begin with a digit are handled here. With radix 16, 1F is read as a
      // number, but FF goes to Name, where a symbol of that name wins.
      radix = IsC() ? 10 : env_->Radix();
      if (radix < 2 || radix > 36) radix = 16;
    } else {
      return false;
    }
  }
  uint32_t value = ParseNumber(radix);
  TypeIndex type = kPlainNumber;
  // In a radix of 22 or more, L is itself a digit and ParseNumber has already consumed it.
  if (Peek() == 'L' || Peek() == 'l') {
    ++pos_;
    type = 2;
  }
  Replace(v, PureValue(value, type));
  return true;
}

// Packs the characters into one word with the last in the low byte, so 'AB' gives 0x4142. With
// more than four, the earliest are shifted out. An empty constant is an error.
void Evaluator::CharConstant(ValueRecord& v) {
  ++pos_;  // the opening quote
  uint32_t value = 0;
  int count = 0;
  for (;;) {
    char c = Peek();
    if (c == '\'') {
      ++pos_;
      break;
    }
    if (uint8_t(c) < 0x20) break;  // a control character or the end ends it quietly
    ++pos_;
    uint32_t ch = uint8_t(c);
    if (c == '\\') {
      char e = Peek();
      if (uint8_t(e) < 0x20) break;
      ++pos_;
      static constexpr char kEscapes[] = "abtnvfr";
      if (const char* p = std::strchr(kEscapes, e); p && e) {
        // The position in the string gives the code: a is 7, b is 8, and n at index 3 is 10.
        ch = uint32_t(7 + (p - kEscapes));
      } else if (e >= '0' && e <= '7') {
        ch = uint32_t(e - '0');
        // At most three octal digits are taken: \101 is 1 * 64 + 0 * 8 + 1 = 65.
        for (int k = 0; k < 2 && Peek() >= '0' && Peek() <= '7'; ++k) ch = ch * 8 + uint32_t(Get() - '0');
      } else if (e == 'x' || e == 'X') {
        ch = 0;
        // All hexadecimal digits are consumed, but the packing below keeps just the low byte, so
        // \x141 counts as 0x41.
        while (std::isxdigit(uint8_t(Peek()))) {
          char h = Get();
          ch = ch * 16 + uint32_t(IsDigitChar(h) ? h - '0' : ToUpperAscii(h) - 'A' + 10);
        }
      } else {
        ch = uint8_t(e);
      }
    }
    // Each byte is added as a signed char, so '\xFF' gives 0xFFFFFFFF and not 0xFF.
    value = value * 256 + uint32_t(int32_t(int8_t(uint8_t(ch))));
    ++count;
  }
  if (count == 0) {
    Fail();
    return;
  }
  Replace(v, PureValue(value, kPlainNumber));
}

void Evaluator::FrameWord(ValueRecord& v) {
  ++pos_;  // '?'
  if (!IsDigitChar(Peek())) {
    Fail();
    return;
  }
  // Exactly one digit is taken, so the index runs from 0 to 9 and a further digit is left at the
  // cursor.
  std::optional<uint32_t> word = env_->FrameArgumentWord(unsigned(Get() - '0'));
  if (!word) {
    Fail();
    return;
  }
  Replace(v, PureValue(*word, kPlainNumber));
}

void Evaluator::SourceLine(ValueRecord& v) {
  ++pos_;  // '.'
  const std::optional<SourceLocation> location = ReadSourceLocation();
  // ReadSourceLocation has set the error whenever it returns nothing.
  if (!location) return;
  LineAddress found = db_->modules.LineToAddress(location->file, location->line == 0 ? 1 : location->line);
  if (found.status != LineAddress::Found) {
    Fail();
    return;
  }
  Replace(v, PureValue(found.address, kPlainNumber));
}

std::optional<SourceLocation> Evaluator::ReadSourceLocation() {
  SourceLocation location;
  if (IsDigitChar(Peek())) {
    location.line = ParseNumber(10);
    location.file = env_->CodeWindowFile().value_or(db_->modules.CodeFileName());
  } else {
    size_t colon = std::string::npos;
    // Finds the first single colon. A '::' is stepped over, so a qualified function name is not
    // split as a file and a line.
    for (size_t i = pos_; i < end_ && !EndsArgument(text_[i]); ++i) {
      if (text_[i] != ':') continue;
      if (i + 1 < end_ && text_[i + 1] == ':') {
        ++i;
        continue;
      }
      colon = i;
      break;
    }
    if (colon != std::string::npos && colon > pos_ && colon + 1 < end_ && IsDigitChar(text_[colon + 1])) {
      location.file = text_.substr(pos_, colon - pos_);
      pos_ = colon + 1;
      location.line = ParseNumber(10);
    } else {
      size_t end = IdentifierEnd(pos_);
      std::string name = text_.substr(pos_, end - pos_);
      pos_ = end;
      bool minus = false;
      uint32_t offset = 0;  // lines after (or before) the function's line
      if (Peek() == '+' || Peek() == '-') {
        minus = Get() == '-';
        if (!IsDigitChar(Peek())) {
          Fail();
          return std::nullopt;
        }
        offset = ParseNumber(10);
      }
      if (!EndsArgument(Peek())) {
        Fail();
        return std::nullopt;
      }
      // With an empty name the PC stays the address, so +2 means two lines below the current one.
      uint32_t address = env_->ReadRegister(kRegisterPc);
      if (!name.empty() && !db_->globals.LookupAddress(name, address)) {
        Fail();
        return std::nullopt;
      }
      if (auto exact = db_->modules.AddressToLine(address)) {
        location.file = exact->fileName;
        location.line = exact->line;
      } else {
        // No line starts exactly at the address. NearestLine is not given the address, so it must
        // stay directly behind the AddressToLine call that missed.
        std::optional<AddressLine> nearest = db_->modules.NearestLine();
        std::optional<uint32_t> heading;
        if (nearest) heading = env_->FindFunctionHeading(nearest->fileName, nearest->line, name);
        if (!heading) {
          Fail();
          return std::nullopt;
        }
        location.file = nearest->fileName;
        location.line = *heading;
      }
      location.line = minus ? location.line - offset : location.line + offset;
    }
  }
  if (err_) return std::nullopt;
  return location;
}

void Evaluator::Name(ValueRecord& v) {
  size_t end = IdentifierEnd(pos_);
  if (end == pos_) {
    Fail();
    return;
  }
  std::string name = text_.substr(pos_, end - pos_);
  if (!IsC()) {
    uint32_t address = 0;
    bool found = false;
    LocalHit hit = db_->scopes.FindLocalByName(name, scopeAddress_, *env_);
    std::optional<ValueRecord> local;
    if (hit.index) local = FrameVariableOperand(db_->scopes, hit.index, hit.frame, std::nullopt);
    // A register variable has no address, so the search goes on to statics and globals of the same
    // name.
    if (local && local->locationKind != kRegisterLocation) {
      // The frame base must be set before GetValueLocation, so that the address is worked out for
      // the frame in which the name was found.
      access_.SetFrameBase(hit.frame.frameBase);
      address = access_.GetValueLocation(*local).address;
      found = true;
    } else if (uint32_t s = db_->scopes.FindStaticByName(name, scopeAddress_)) {
      address = db_->scopes.Record(s).value;
      found = true;
    } else {
      found = db_->globals.LookupAddress(name, address);
    }
    if (found) {
      pos_ = end;
      Replace(v, PureValue(address, kPlainNumber));
      return;
    }
    unsigned radix = env_->Radix();
    // The cursor still stands at the start of the word. With radix 16 an unknown FF gives 255,
    // while FOO gives 15 and leaves OO, which Infix then rejects.
    uint32_t value = ParseNumber(radix >= 2 && radix <= 36 ? radix : 16);  // hexadecimal words are numbers
    Replace(v, PureValue(value, kPlainNumber));
    return;
  }
  uint32_t pc = env_->ReadRegister(kRegisterPc);
  // The given scope is tried first, then that of the PC if it differs.
  if (FindCName(v, name, scopeAddress_) || (scopeAddress_ != pc && FindCName(v, name, pc))) {
    pos_ = end;
    if (err_) return;
    // A type without a size cannot be loaded. The separate code lets EvalExpr recognise a '(' that
    // follows as a call.
    if (db_->types.SizeOf(v.type) == 0) {
      Fail(kEvalFunctionName);
      return;
    }
    if (!access_.LoadValue(v)) Fail();
    return;
  }
  // NumberForm has taken every word that begins with a digit, so ParseNumber finds none here and
  // turns the unknown name into a syntax error.
  Replace(v, PureValue(ParseNumber(10), kPlainNumber));
}

// Searches from the inside out: locals, members of the object behind this, statics, then globals.
// True can also come with an error, which keeps a local without a place from being replaced by an
// outer symbol of the same name.
bool Evaluator::FindCName(ValueRecord& v, std::string_view name, uint32_t scope) {
  ScopeTable& scopes = db_->scopes;
  LocalHit hit = scopes.FindLocalByName(name, scope, *env_);
  if (hit.index) {
    std::optional<ValueRecord> found = FrameVariableOperand(scopes, hit.index, hit.frame, hit.parameter);
    if (!found) {
      Fail();  // the variable has no place at this point of its code
      return true;
    }
    access_.SetFrameBase(hit.frame.frameBase);
    Narrow(scopes.LastScopeRange().start, scopes.LastScopeRange().length);
    Replace(v, *found);
    return true;
  }
  LocalHit self = scopes.FindLocalByName("this", scope, *env_);
  if (self.index) {
    ValueRecord object = ValueFromScope(scopes.Record(self.index));
    access_.SetFrameBase(self.frame.frameBase);
    // The range is copied at once but applied only if the member is found; a failed attempt must
    // not narrow the validity.
    ScopeRange range = scopes.LastScopeRange();
    // Amounts to this[0].name. If a step fails, no error is raised and the search continues with
    // the statics.
    if (access_.LoadValue(object) && access_.IndexValue(object, 0) && access_.SelectMember(object, name)) {
      Narrow(range.start, range.length);
      Replace(v, object);
      return true;
    }
  }
  if (uint32_t s = scopes.FindStaticByName(name, scope)) {
    Narrow(scopes.LastScopeRange().start, scopes.LastScopeRange().length);
    Replace(v, ValueFromScope(scopes.Record(s)));
    return true;
  }
  if (uint32_t g = db_->globals.Find(name, NameMatchMode::CName)) {
    const GlobalSymbol& symbol = db_->globals.Record(g);
    ValueRecord found;
    found.locationKind = kFixedLocation;
    found.location = symbol.address;
    found.type = symbol.type;
    Narrow(0, 0xFFFFFFFF);
    Replace(v, found);
    return true;
  }
  return false;
}

}  // namespace melotax
