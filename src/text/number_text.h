#pragma once
// Texts of real numbers: the general format the value texts use, and the two forms of the
// open text notation.
#include <string>
#include <string_view>

namespace tallix {

// General format, at most 15 significant digits: fixed notation unless the decimal exponent
// is 15 or more or the value is below 0.0001, then as 1E20 or 1,5E-7.
std::string FloatToStr(double value, std::string_view decimalSeparator);

// Fixed point with 18 decimals, rounded to 16 significant digits (the rest are zeros);
// values of 10^16 and above have no fixed form and are written with an exponent.
std::string ExtendedToText(double value);
// The shortest text that reads back as the same double, always with "." or an exponent.
std::string ShortestRoundTripText(double value);

}  // namespace tallix
