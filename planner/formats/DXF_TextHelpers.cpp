#include "DXF_TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "TextCodec.h"

namespace kelmoria {

namespace {

bool ParseWholeInt(std::string_view s, int& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return DXFWholeInt(s, out);
}

bool EndsWord(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\0'; }

}  // namespace

int DXFStrToIntDef(std::string_view text) {
  int v = 0;
  return ParseWholeInt(text, v) ? v : -2;
}

int DXFStrToIntNaN(std::string_view text) {
  if (text == "NAN") return 0;
  int v = 0;
  return ParseWholeInt(text, v) ? v : 0;
}

std::string_view DXFWordView(std::string_view line, int n) {
  constexpr std::size_t skipLimit = 2048;
  constexpr std::size_t maxWord = 4095;
  const std::size_t size = line.size();
  if (n == 1) {
    // the value of a pair: most lines are read for their first word only
    const std::size_t limit = std::min(size, skipLimit);
    std::size_t i = 0;
    while (i < limit && line[i] == ' ') ++i;
    std::size_t end = i;
    const std::size_t stop = std::min(size, i + maxWord);
    while (end < stop && !EndsWord(line[end])) ++end;
    return line.substr(i, end - i);
  }
  auto at = [&](std::size_t i) { return i < size ? line[i] : '\0'; };
  std::size_t i = 0;
  while (i < skipLimit && i < size && at(i) == ' ') ++i;
  for (int w = 1; w < n; ++w) {
    while (i < skipLimit && !EndsWord(at(i))) ++i;
    while (i < skipLimit && i < size && at(i) == ' ') ++i;
  }
  std::size_t end = i;
  while (end < size && !EndsWord(at(end)) && end - i < maxWord) ++end;
  return line.substr(std::min(i, size), end - std::min(i, size));
}

std::string DXFStrLCopy(std::string_view line, int n) { return std::string(DXFWordView(line, n)); }

std::string DXFBlockName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty()) name = path;
  // characters, not bytes: a UTF-8 sequence is one character
  std::vector<std::string_view> chars;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t len = DecodeUtf8(name, i).length;
    chars.push_back(name.substr(i, len));
    i += len;
  }
  if (chars.size() >= 32) chars.erase(chars.begin(), chars.end() - 31);
  std::string result;
  for (std::string_view ch : chars) {
    char c = ch.size() == 1 ? ch[0] : '_';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '$' || c == '-' || c == '*';
    result += keep ? c : '_';
  }
  return result;
}

bool VectorsEqual(const TVector3f& a, const TVector3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace kelmoria
