#pragma once
// Checked conversions for every number that comes from outside (flags, scripts, content files,
// saved keys). Each refuses what is not finite or does not fit the field, so nothing downstream
// casts out of range or runs on NaN. They return "" on success, otherwise what is wrong, for the
// caller to prefix with where the number came from.
#include <cfloat>
#include <climits>
#include <string>

namespace gs {

// The whole of `text` as a finite number ("1.5", "-3", "2e3"); "nan", "inf", "1e999" and trailing
// characters are refused.
std::string parseFinite(const std::string& text, double& out);
// A finite whole number in [lo, hi].
std::string toInt(double v, int& out, long long lo = INT_MIN, long long hi = INT_MAX);
std::string toInteger(double v, long long& out, long long lo, long long hi);
// A finite number in [lo, hi] that a float can hold.
std::string toFloat(double v, float& out, double lo = -FLT_MAX, double hi = FLT_MAX);
std::string toDouble(double v, double& out, double lo, double hi);
// Text straight to a checked number.
std::string parseInt(const std::string& text, int& out, long long lo = INT_MIN, long long hi = INT_MAX);
std::string parseFloat(const std::string& text, float& out, double lo = -FLT_MAX, double hi = FLT_MAX);

}  // namespace gs
