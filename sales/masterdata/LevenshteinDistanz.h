#pragma once
// Edit distance of two texts in percent of the longer one, and the field
// test of the similar-address search built on it.

#include <string>
#include <string_view>

namespace kelmoria {

// 0 for two empty texts, 100 when one is empty; otherwise the Levenshtein
// distance times 100 divided by the longer length, rounded down. Compared
// character by character (UTF-8 decoded), case-sensitive.
int LevenshteinProzent(const std::string& a, const std::string& b);
int LevenshteinProzent(std::u32string_view a, std::u32string_view b);

// A text as the field test compares it: A to Z lowered (no other letters),
// leading and trailing blanks and control characters removed.
std::u32string AehnlichForm(const std::string& text);
// The street before that: every "-", "." and blank removed.
std::u32string StrassenForm(const std::string& text);

// Field test on prepared texts: similar when either is empty, both are
// equal, or the distance in percent is below the threshold.
bool AehnlichPrepared(std::u32string_view a, std::u32string_view b, int threshold);
bool Aehnlich(const std::string& a, const std::string& b, int threshold);

}  // namespace kelmoria
