#include "platform/core/number.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace gs {
namespace {

// The shortest text that reads back as the same double: "1e+300", not 1.0000000000000001e+300.
std::string shown(double v) {
  // The shortest form of a double takes at most 24 characters, so the buffer suffices.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string outOfRange(double v, double lo, double hi) {
  return shown(v) + " is out of range " + shown(lo) + " to " + shown(hi);
}

}  // namespace

std::string parseFinite(const std::string& text, double& out) {
  // strtod would skip leading spaces, so they are refused first.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
    return "\"" + text + "\" is not a number";
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  // Parsing must reach the end of the text: "12px" stops at "p" and is refused.
  if (end != text.c_str() + text.size()) return "\"" + text + "\" is not a number";
  // strtod turns 1e999 into inf with ERANGE; an underflow to a tiny value is harmless.
  if (!std::isfinite(v) || (errno == ERANGE && std::abs(v) > 1))
    return "\"" + text + "\" is not a finite number";
  out = v;
  return "";
}

std::string toInteger(double v, long long& out, long long lo, long long hi) {
  if (!std::isfinite(v)) return shown(v) + " is not a finite number";
  if (std::floor(v) != v) return shown(v) + " is not a whole number";
  if (v < static_cast<double>(lo) || v > static_cast<double>(hi))
    return outOfRange(v, double(lo), double(hi));
  out = static_cast<long long>(v);
  // Near the ends of a 64-bit range a double rounds; the integer check is exact.
  if (out < lo || out > hi) return outOfRange(v, double(lo), double(hi));
  return "";
}

std::string toInt(double v, int& out, long long lo, long long hi) {
  long long n = 0;
  // Limits wider than an int are pulled in, so the cast below cannot overflow.
  if (lo < INT_MIN) lo = INT_MIN;
  if (hi > INT_MAX) hi = INT_MAX;
  if (auto err = toInteger(v, n, lo, hi); !err.empty()) return err;
  out = static_cast<int>(n);
  return "";
}

std::string toDouble(double v, double& out, double lo, double hi) {
  // NaN compares false with both limits and would pass the range test, so it is caught first.
  if (!std::isfinite(v)) return shown(v) + " is not a finite number";
  if (v < lo || v > hi) return outOfRange(v, lo, hi);
  out = v;
  return "";
}

std::string toFloat(double v, float& out, double lo, double hi) {
  double d = 0;
  // Limiting the range to what a float holds refuses 1e39 instead of letting it become infinity.
  if (auto err = toDouble(v, d, std::max(lo, double(-FLT_MAX)), std::min(hi, double(FLT_MAX))); !err.empty())
    return err;
  out = static_cast<float>(d);
  return "";
}

std::string parseInt(const std::string& text, int& out, long long lo, long long hi) {
  double d = 0;
  if (auto err = parseFinite(text, d); !err.empty()) return err;
  return toInt(d, out, lo, hi);
}

std::string parseFloat(const std::string& text, float& out, double lo, double hi) {
  double d = 0;
  if (auto err = parseFinite(text, d); !err.empty()) return err;
  return toFloat(d, out, lo, hi);
}

}  // namespace gs
