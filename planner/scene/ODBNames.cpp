/*
 * Cuts a name into pieces, then assigns them from the end, so that a short name fills the last
 * parts first.
 */
#include "ODBNames.h"

#include <QString>

#include <vector>

namespace kelmoria {

namespace {
// Qt also raises letters beyond ASCII, such as ä.
std::string Upper(const std::string& s) { return QString::fromStdString(s).toUpper().toStdString(); }
}  // namespace

void SplitODBName(const std::string& Name, std::string& Part1, std::string& Part2, std::string& Part3) {
  Part1.clear();
  Part2.clear();
  Part3.clear();
  std::vector<std::string> pieces;
  std::string piece;
  // The open quote character, or 0 outside quotes; an unclosed quote runs to the end of the name.
  char quote = 0;
  for (char c : Name) {
    if (quote) {
      if (c == quote) quote = 0;
      piece += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      piece += c;
    } else if (c == ':') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  const std::size_t n = pieces.size();
  // "a:b:c:d:e" gives A, B and C:E; d is dropped.
  if (n > 3) {
    Part1 = Upper(pieces[0]);
    Part2 = Upper(pieces[1]);
    Part3 = Upper(pieces[2] + ":" + pieces[n - 1]);
    return;
  }
  if (n >= 1) Part3 = Upper(pieces[n - 1]);
  if (n >= 2) Part2 = Upper(pieces[n - 2]);
  if (n >= 3) Part1 = Upper(pieces[n - 3]);
}

}  // namespace kelmoria
