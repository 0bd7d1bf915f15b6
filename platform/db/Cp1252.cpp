/*
 * Gives the database layer its cp1252 conversion by calling the general codec and turning its
 * result codes into a German EDatabaseError or, in the Try form, into false.
 */
#include "Cp1252.h"

#include <cstdio>

#include "Database.h"
#include "TextCodec.h"

namespace kelmoria::db {

std::string Cp1252ToUtf8(std::string_view cp1252) { return kelmoria::Cp1252ToUtf8(cp1252); }

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  char32_t bad = 0;
  switch (kelmoria::Utf8ToCp1252(utf8, out, bad)) {
    case TCp1252Result::Ok:
      return out;
    case TCp1252Result::InvalidUtf8:
      throw EDatabaseError("Der Text ist kein gültiges UTF-8 und kann nicht gespeichert werden.");
    case TCp1252Result::Unmappable:
      break;
  }
  // At least four hex digits, as in "U+4E2D"; the longest result, "U+" with eight digits and the
  // terminator, needs 11 bytes.
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
  std::string ch;
  AppendUtf8(ch, bad);
  throw EDatabaseError("Das Zeichen \"" + ch + "\" (" + code +
                       ") kann in der Datenbank nicht gespeichert werden (Zeichensatz Windows-1252).");
}

bool TryUtf8ToCp1252(std::string_view utf8, std::string& out) {
  char32_t bad = 0;
  return kelmoria::Utf8ToCp1252(utf8, out, bad) == TCp1252Result::Ok;
}

}  // namespace kelmoria::db
