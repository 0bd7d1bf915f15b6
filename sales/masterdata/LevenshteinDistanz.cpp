/*
 * Decodes UTF-8 texts to code points, normalises them and compares them with a one-row Levenshtein
 * table. Aehnlich prepares both texts and hands them to AehnlichPrepared, which computes a
 * distance only if no shortcut applies; to compare one text with many, prepare it once.
 */
#include "LevenshteinDistanz.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace kelmoria {

namespace {

std::u32string Decode(const std::string& s) { return QString::fromStdString(s).toStdU32String(); }

std::u32string Trimmed(std::u32string s) {
  auto blank = [](char32_t c) { return c <= U' '; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

int LevenshteinProzent(std::u32string_view a, std::u32string_view b) {
  const std::size_t m = a.size(), n = b.size();
  if (m == 0 && n == 0) return 0;
  if (m == 0 || n == 0) return 100;
  // one row of n + 1 cells
  thread_local std::vector<std::size_t> row;
  row.resize(n + 1);
  for (std::size_t j = 0; j <= n; ++j) row[j] = j;
  for (std::size_t i = 0; i < m; ++i) {
    // Keeps the previous row's cell at j - 1, which row[j - 1] no longer holds. "weg" against
    // "wege" ends with distance 1, so 1 * 100 / 4 = 25.
    std::size_t diagonal = row[0];
    row[0] = i + 1;
    for (std::size_t j = 1; j <= n; ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i] == b[j - 1] ? 0u : 1u)});
      diagonal = above;
    }
  }
  return static_cast<int>(row[n] * 100 / std::max(m, n));
}

int LevenshteinProzent(const std::string& a, const std::string& b) {
  // Both decoded temporaries live until the call returns, so the views stay valid.
  return LevenshteinProzent(std::u32string_view(Decode(a)), std::u32string_view(Decode(b)));
}

std::u32string AehnlichForm(const std::string& text) {
  std::u32string s = Decode(text);
  for (char32_t& c : s)
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  return Trimmed(std::move(s));
}

std::u32string StrassenForm(const std::string& text) {
  std::string s;
  s.reserve(text.size());
  // Dropping single bytes can't split a character, since UTF-8 uses these values only for ASCII;
  // "Haupt-Str. 5" ends as "hauptstr5".
  for (char c : text)
    if (c != '-' && c != '.' && c != ' ') s += c;
  return AehnlichForm(s);
}

bool AehnlichPrepared(std::u32string_view a, std::u32string_view b, int threshold) {
  // Equal texts match even at threshold 0, where 0 < 0 would fail.
  if (a.empty() || b.empty() || a == b) return true;
  return LevenshteinProzent(a, b) < threshold;
}

bool Aehnlich(const std::string& a, const std::string& b, int threshold) {
  return AehnlichPrepared(AehnlichForm(a), AehnlichForm(b), threshold);
}

}  // namespace kelmoria
