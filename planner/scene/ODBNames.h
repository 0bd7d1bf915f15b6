#pragma once
// OFML/ODB names ("series:article:part") as the graphics import needs them.

#include <string>

namespace kelmoria {

// The name cut at ":" (not inside single or double quotes, empty pieces
// dropped), the last three pieces upper-cased; with more than three, the
// first two and the third joined to the last by ":".
void SplitODBName(const std::string& Name, std::string& Part1, std::string& Part2, std::string& Part3);

}  // namespace kelmoria
