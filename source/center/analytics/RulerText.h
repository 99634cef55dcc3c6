// The texts of the ruler page: the check of what the operator types as a start, end or division
// value, the trimming of written values, and the number of divisions a scale gives.
#pragma once

#include <string>
#include <string_view>

namespace analytics {

// At most 9 characters of "-", "." and digits, a "-" only first and only when a sign is allowed,
// at most one ".", and a value within -99999.99..99999.99. An empty text passes.
bool ValidateNumber(std::string_view text, bool signAllowed);
// "12.500" becomes "12.5", "3.000" becomes "3"; a text without trailing zeros stays whole.
std::string TrimZeros(std::string text);
// A decimal number read from the start of the text; what follows is ignored; 0 without one.
float ReadNumber(std::string_view text);
// 1 for a division of at most 0.001, else the rounded number of steps from start to end, made
// positive and held in 1..50.
int RulerDivisions(float start, float end, float division);
// The division that the count gives back: |start - end| / count with three decimals, trimmed.
std::string DivisionText(float start, float end, int count);
// A value as the page shows it: three decimals, trimmed.
std::string ValueText(float value);

} // namespace analytics
