#pragma once
// Built-in functions of the OCD relation language, the wildcard matcher of
// `in` lists and the tolerant comparison of decimals.

#include <string_view>

namespace kelmoria::configurator {

class TInterpreterExpression;

// Registers pow, sqrt, fabs, ceil, floor, sign, trunc, frac, sqr, string,
// int, size, toupper, tolower, trim, ltrim, rtrim and float (unit "System").
void RegisterSystemFunctions(TInterpreterExpression& interpreter);

// `*` any run, `?` one character, all else itself (case matters). Throws a
// plain exception when the pattern needs more than eight `*` back-tracking
// points.
bool CompareWildString(std::string_view pattern, std::string_view text);

// -1, 0 or 1; equal within 1e-12.
int CompareDouble(double a, double b);

}  // namespace kelmoria::configurator
