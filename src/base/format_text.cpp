#include "base/format_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/arithmetic.h"
#include "base/number_text.h"
#include "base/profile.h"
#include "crvrendr/system.h"

namespace crv {
namespace {

// Kept between calls: integers with implied decimals use whatever was read last.
char storedDecimalSeparator = '.';
char storedThousandSeparator = ',';

constexpr size_t kLargestBuffer = 65535;
constexpr int kSignificantDigits = 18;
constexpr int kDefaultDecimals = 6;
constexpr char kNullText[] = "(NULL)";

bool IsLeadByte(char c) { return IsDBCSLeadByte(static_cast<uint8_t>(c)); }

// The length of the character at the start of `text`: a lead byte and its trail byte are one.
size_t CharacterLength(std::string_view text) {
  return text.size() >= 2 && IsLeadByte(text[0]) && text[1] != '\0' ? 2 : 1;
}

// Writes within the room, never splitting a double-byte character: one that does not fit ends
// the output.
class Output {
 public:
  explicit Output(std::span<char> buffer)
      : buffer_(buffer), room_(std::min(buffer.size(), kLargestBuffer) - 1) {}

  void Put(char c) {
    if (!ended_ && count_ < room_) buffer_[count_++] = c;
  }
  void PutCharacter(std::string_view character) {
    if (character.size() == 1) return Put(character[0]);
    if (count_ + 2 > room_) ended_ = true;
    if (ended_) return;
    buffer_[count_++] = character[0];
    buffer_[count_++] = character[1];
  }
  void PutText(std::string_view text) {
    for (const char c : text) Put(c);
  }
  void Repeat(char c, int32_t times) {
    for (int32_t i = 0; i < times && count_ < room_; ++i) Put(c);
  }

  uint16_t Finish() {
    buffer_[count_] = '\0';
    return static_cast<uint16_t>(count_);
  }

 private:
  std::span<char> buffer_;
  size_t room_;
  size_t count_ = 0;
  bool ended_ = false;
};

struct Directive {
  std::optional<size_t> index;
  bool alternate = false;
  bool left = false;
  char pad = ' ';
  uint16_t width = 0;
  uint16_t precision = 0;
  bool group = false;
  bool wide = false;  // "l"
  bool near = false;  // "N"
  char conversion = '\0';
};

// Reads the digits at the start of `text`, in 16 bits that wrap.
uint16_t TakeNumber(std::string_view& text) {
  uint16_t value = 0;
  while (!text.empty() && text[0] >= '0' && text[0] <= '9') {
    value = static_cast<uint16_t>(value * 10 + (text[0] - '0'));
    text.remove_prefix(1);
  }
  return value;
}

bool Take(std::string_view& text, char c) {
  if (text.empty() || text[0] != c) return false;
  text.remove_prefix(1);
  return true;
}

// Reads a directive after its "%"; nothing when the format ends first.
std::optional<Directive> TakeDirective(std::string_view& text) {
  Directive d;
  if (Take(text, '[')) {
    d.index = TakeNumber(text);
    if (!text.empty()) text.remove_prefix(1);  // The closing bracket, whatever it is.
  }
  d.alternate = Take(text, '#');
  d.left = Take(text, '-');
  if (Take(text, '0')) {
    d.pad = '0';
  } else if (Take(text, ' ')) {
    d.pad = ' ';
  }
  d.width = TakeNumber(text);
  if (Take(text, '.')) d.precision = TakeNumber(text);
  d.group = Take(text, ',');
  d.wide = Take(text, 'l');
  d.near = !d.wide && Take(text, 'N');
  if (text.empty()) return std::nullopt;
  d.conversion = text[0];
  text.remove_prefix(1);
  return d;
}

std::string Digits(uint64_t magnitude, unsigned base) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do digits.insert(digits.begin(), kDigits[magnitude % base]);
  while ((magnitude /= base) != 0);
  return digits;
}

// Writes `digits` with a thousands separator between groups of three of the first
// `integerDigits`; none at or after the decimal separator.
void PutGrouped(Output& out, std::string_view digits, size_t integerDigits, bool group) {
  const char separator = storedThousandSeparator;
  for (size_t i = 0; i < digits.size(); ++i) {
    out.Put(digits[i]);
    const size_t after = i + 1;
    if (group && separator && after < integerDigits && (integerDigits - after) % 3 == 0)
      out.Put(separator);
  }
}

size_t GroupSeparators(size_t integerDigits, bool group) {
  return group && storedThousandSeparator && integerDigits > 0 ? (integerDigits - 1) / 3 : 0;
}

// Pads, signs and writes a number whose text is ready.
void PutNumber(Output& out, const Directive& d, bool negative, std::string_view digits,
               size_t integerDigits, bool group, int32_t padding) {
  if (!d.left) {
    if (negative && d.pad != ' ') out.Put('-');
    out.Repeat(d.pad, padding);
    if (negative && d.pad == ' ') out.Put('-');
    PutGrouped(out, digits, integerDigits, group);
  } else {
    if (negative) out.Put('-');
    PutGrouped(out, digits, integerDigits, group);
    out.Repeat(' ', padding);
  }
}

struct IntegerForm {
  unsigned base = 10;
  bool isSigned = false;
  bool impliedDecimals = false;
  bool grouping = false;
};

// `value` has been widened from 16 or 32 bits already.
void PutInteger(Output& out, const Directive& d, int64_t value, IntegerForm form) {
  const bool negative = form.isSigned && form.base == 10 && value < 0;
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value) & 0xFFFFFFFFu;
  std::string digits = Digits(magnitude, form.base);
  int32_t padding = d.width - (negative ? 1 : 0);
  size_t integerDigits = digits.size();
  if (form.impliedDecimals && d.precision > 0) {
    const size_t p = d.precision;
    if (digits.size() <= p) {
      digits =
          std::string("0") + storedDecimalSeparator + std::string(p - digits.size(), '0') + digits;
      integerDigits = 1;
    } else {
      integerDigits = digits.size() - p;
      digits.insert(integerDigits, 1, storedDecimalSeparator);
    }
    padding -= static_cast<int32_t>(p + 1 + integerDigits);
  } else {
    padding -= static_cast<int32_t>(digits.size());
  }
  const bool group = form.grouping && d.group;
  padding -= static_cast<int32_t>(GroupSeparators(integerDigits, group));
  if (form.base == 16 && d.alternate) out.PutText("0x");
  PutNumber(out, d, negative, digits, integerDigits, group, std::max(padding, 0));
}

void PutBinary(Output& out, const Directive& d, uint32_t value) {
  const int32_t places = d.wide ? 32 : 16;
  const std::string digits = Digits(value, 2);
  const int32_t padding = std::max(d.width - places - (d.alternate ? 1 : 0), 0);
  if (!d.left) out.Repeat(d.pad, padding);
  out.Repeat('0', places - static_cast<int32_t>(digits.size()));
  out.PutText(digits);
  if (d.alternate) out.Put('b');
  if (d.left) out.Repeat(' ', padding);
}

void PutPointer(Output& out, Directive d, uint32_t address) {
  d.width = 4;
  d.pad = '0';
  const IntegerForm hex{.base = 16};
  d.alternate = false;
  if (!d.near) {
    PutInteger(out, d, address >> 16, hex);
    out.Put(':');
  }
  PutInteger(out, d, address & 0xFFFF, hex);
}

// Points and rectangles: each component padded to the width on its own, with no precision.
void PutComponents(Output& out, Directive d, std::span<const int32_t> components, char open,
                   char close) {
  d.precision = 0;
  out.Put(open);
  for (size_t i = 0; i < components.size(); ++i) {
    if (i > 0) out.Put(',');
    const int64_t value = d.wide ? components[i] : Wrap<int16_t>(components[i]);
    PutInteger(out, d, value, {.base = d.alternate ? 16u : 10u, .isSigned = true});
  }
  out.Put(close);
}

struct DecimalDigits {
  std::string digits;  // Significant digits, the first one not zero unless the value is.
  int position = 0;    // Where the decimal point goes: 1 puts it after the first digit.
};

// `count` (1 to 18) significant digits of |value|, correctly rounded.
DecimalDigits SignificantDigits(double value, int count) {
  if (value == 0) return {std::string(count, '0'), 0};
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", count - 1, std::fabs(value));
  const std::string_view written = text;
  std::string digits(1, written[0]);
  if (count > 1) digits.append(written.substr(2, count - 1));
  return {digits, std::atoi(text + written.find('e') + 1) + 1};
}

void PutDouble(Output& out, const Directive& d, double value) {
  if (!std::isfinite(value)) value = 0;
  const bool negative = std::signbit(value) && value != 0;
  const int p = d.precision == 0 ? kDefaultDecimals : d.precision;
  DecimalDigits number = SignificantDigits(value, kSignificantDigits);
  if (p + number.position >= 1)
    number = SignificantDigits(value, std::min(p + number.position, kSignificantDigits));
  const auto digitAt = [&](int i) {
    return i >= 0 && i < static_cast<int>(number.digits.size()) ? number.digits[i] : '0';
  };

  const int integerDigits = std::max(number.position, 0);
  std::string text;
  for (int i = 0; i < integerDigits; ++i) text += digitAt(i);
  const char separator = ReadDecimalSeparator();
  text += separator;
  if (number.position < 0) {
    // Zeros for the places before the first significant digit, as far as the precision goes;
    // the p-th place rounds up when the first significant digit follows it.
    const int zeros = std::min(-number.position, p);
    text.append(zeros, '0');
    if (-number.position == p && number.digits[0] >= '5') text.back() = '1';
    for (int i = 0; i < p - zeros; ++i) text += digitAt(i);
  } else {
    for (int i = 0; i < p; ++i) text += digitAt(integerDigits + i);
  }

  const bool group = d.group;
  const int64_t padding = int64_t{d.width} - integerDigits - p - 1 - (negative ? 1 : 0) -
                          static_cast<int64_t>(GroupSeparators(integerDigits, group));
  PutNumber(out, d, negative, text, integerDigits, group,
            Saturate<int32_t>(std::max<int64_t>(padding, 0)));
}

void PutString(Output& out, const Directive& d, std::optional<std::string_view> text) {
  std::string_view shown = text.value_or(kNullText);
  shown = shown.substr(0, std::min(shown.find('\0'), shown.size()));
  if (d.precision > 0) shown = shown.substr(0, d.precision);
  const int32_t padding = std::max(d.width - static_cast<int32_t>(shown.size()), 0);
  if (!d.left) out.Repeat(' ', padding);
  out.PutText(shown);
  if (d.left) out.Repeat(' ', padding);
}

// A 16-bit value, or 32 with "l", sign-extended or zero-extended.
int64_t Sized(const Directive& d, int64_t value, bool isSigned) {
  if (d.wide) return isSigned ? int64_t{Wrap<int32_t>(value)} : int64_t{Wrap<uint32_t>(value)};
  return isSigned ? int64_t{Wrap<int16_t>(value)} : int64_t{Wrap<uint16_t>(value)};
}

void PutConversion(Output& out, const Directive& d, const FormatArg& arg) {
  const std::array<int32_t, 4> coordinates = arg.Coordinates();
  switch (d.conversion) {
    case 'i':
      return PutInteger(out, d, Sized(d, arg.Integer(), true),
                        {.isSigned = true, .impliedDecimals = true, .grouping = true});
    case 'u':
      return PutInteger(out, d, Sized(d, arg.Integer(), false),
                        {.impliedDecimals = true, .grouping = true});
    case 'x': return PutInteger(out, d, Sized(d, arg.Integer(), false), {.base = 16});
    case 'b': return PutBinary(out, d, static_cast<uint32_t>(Sized(d, arg.Integer(), false)));
    case 'd': return PutDouble(out, d, arg.Real());
    case 'c': return out.PutCharacter(arg.Bytes());
    case 's': return PutString(out, d, arg.String());
    case 'p': return PutPointer(out, d, Wrap<uint32_t>(arg.Integer()));
    case 'P': return PutComponents(out, d, std::span(coordinates).first(2), '(', ')');
    case 'R':
    case 'r': return PutComponents(out, d, coordinates, '[', ']');
  }
}

bool IsConversion(char c) {
  return std::string_view("iuxbdcspPRr").find(c) != std::string_view::npos;
}

}  // namespace

int64_t FormatArg::Integer() const {
  struct {
    int64_t operator()(int64_t v) const { return v; }
    int64_t operator()(double v) const { return Saturate<int64_t>(v); }
    int64_t operator()(Character c) const { return static_cast<uint8_t>(c.lead); }
    int64_t operator()(const Text&) const { return 0; }
    int64_t operator()(uintptr_t address) const {
      return static_cast<int64_t>(address & 0xFFFFFFFFu);
    }
    int64_t operator()(const Components& c) const { return c[0]; }
  } visitor;
  return std::visit(visitor, value_);
}

double FormatArg::Real() const {
  if (const auto* real = std::get_if<double>(&value_)) return *real;
  if (const auto* integer = std::get_if<int64_t>(&value_)) return static_cast<double>(*integer);
  return 0;
}

std::optional<std::string_view> FormatArg::String() const {
  const auto* text = std::get_if<Text>(&value_);
  if (!text || !text->present) return std::nullopt;
  return text->text;
}

std::string FormatArg::Bytes() const {
  if (const auto* c = std::get_if<Character>(&value_)) {
    if (c->trail != '\0' && IsLeadByte(c->lead)) return {c->lead, c->trail};
    return std::string(1, c->lead);
  }
  return std::string(1, static_cast<char>(Integer()));
}

std::array<int32_t, 4> FormatArg::Coordinates() const {
  if (const auto* c = std::get_if<Components>(&value_)) return *c;
  return {};
}

uint16_t FormatTextV(std::span<char> buffer, std::string_view format, FormatArgs args) {
  if (buffer.empty()) return 0;
  Output out(buffer);
  size_t runningIndex = 0;
  while (!format.empty()) {
    if (format[0] != '%') {
      const size_t length = CharacterLength(format);
      out.PutCharacter(format.substr(0, length));
      format.remove_prefix(length);
      continue;
    }
    format.remove_prefix(1);
    if (Take(format, '%')) {
      out.Put('%');
      continue;
    }
    const auto directive = TakeDirective(format);
    if (!directive) {
      out.Put('%');  // A directive cut short by the end of the format.
      break;
    }
    const size_t index = directive->index.value_or(runningIndex);
    ++runningIndex;
    if (!IsConversion(directive->conversion)) {
      out.Put('%');
      out.Put(directive->conversion);
    } else if (index < args.size()) {
      PutConversion(out, *directive, args[index]);
    }
  }
  return out.Finish();
}

char ReadDecimalSeparator() { return storedDecimalSeparator = ReadIntlDecimalSeparator(); }

char ReadThousandSeparator() {
  const std::string text = ProfileString(kSystemProfile, "Intl", "sThousand", ",");
  return storedThousandSeparator = text.empty() ? '\0' : text[0];
}

std::string_view ParseShort(std::string_view text, int16_t* value) {
  if (!text.data()) return {};
  constexpr int32_t kLargest = 32767;
  while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  const bool negative = Take(text, '-');
  int32_t number = 0;
  while (!text.empty() && text[0] >= '0' && text[0] <= '9') {
    const int32_t next = number * 10 + (text[0] - '0');
    if (next > kLargest) break;
    number = next;
    text.remove_prefix(1);
  }
  if (value) *value = static_cast<int16_t>(negative ? -number : number);
  return text;
}

}  // namespace crv
