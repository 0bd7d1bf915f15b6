/*
 * Walks the script once, gathering text in cur until the current terminator, where flush stores,
 * drops or obeys the statement. Comments are left out, and quoted text is copied whole, so a
 * terminator inside either does not split.
 */
#include "SqlScript.h"

#include <algorithm>
#include <cctype>

namespace kelmoria {
namespace {

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::vector<std::string> SplitSqlScript(const std::string& script) {
  std::vector<std::string> out;
  std::string term = ";";
  std::string cur;
  auto flush = [&]() {
    std::string stmt = Trim(cur);
    cur.clear();
    if (stmt.empty()) return;
    std::string up = Upper(stmt);
    // With ";" in force, "SET TERM ^ ;" arrives here as "SET TERM ^" and makes "^" the terminator;
    // "SET TERM ; ^" later restores ";".
    if (up.rfind("SET TERM", 0) == 0) {
      term = Trim(stmt.substr(8));
      return;
    }
    if (up == "COMMIT" || up == "COMMIT WORK") return;
    if (up.rfind("SET ", 0) == 0 && up.rfind("SET GENERATOR", 0) != 0) return;
    out.push_back(stmt);
  };
  size_t i = 0;
  while (i < script.size()) {
    char c = script[i];
    if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      while (i < script.size() && script[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
      size_t e = script.find("*/", i + 2);
      i = (e == std::string::npos) ? script.size() : e + 2;
      cur += ' ';
      continue;
    }
    if (c == '\'' || c == '"') {
      size_t j = i + 1;
      while (j < script.size()) {
        if (script[j] == c) {
          // A doubled quote stays inside the literal, as in 'it''s'.
          if (j + 1 < script.size() && script[j + 1] == c) { j += 2; continue; }
          break;
        }
        ++j;
      }
      // An unclosed quote leaves j at script.size(); the min then takes everything to the end.
      cur.append(script, i, std::min(j, script.size() - 1) - i + 1);
      i = j + 1;
      continue;
    }
    if (script.compare(i, term.size(), term) == 0) {
      flush();
      i += term.size();
      continue;
    }
    cur += c;
    ++i;
  }
  // The last statement may lack a terminator.
  flush();
  return out;
}

}  // namespace kelmoria
