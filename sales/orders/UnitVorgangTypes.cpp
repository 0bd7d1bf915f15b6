#include "UnitVorgangTypes.h"

namespace kelmoria {

TVorgangServices& VorgangServices() {
  static TVorgangServices services;
  return services;
}

namespace {

// Destinations whose text is not part of the document's text.
bool HiddenDestination(const std::string& word) {
  static const char* hidden[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header",
                                 "footer", "generator", "listtable", "listoverridetable", "*"};
  for (const char* h : hidden)
    if (word == h) return true;
  return false;
}

std::string RtfToText(const std::string& rtf) {
  std::string out;
  std::vector<bool> skip{false};
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') {
      skip.push_back(skip.back());
    } else if (c == '}') {
      if (skip.size() > 1) skip.pop_back();
    } else if (c == '\\') {
      if (i + 1 >= rtf.size()) break;
      const char n = rtf[i + 1];
      if (n == '\\' || n == '{' || n == '}') {
        if (!skip.back()) out += n;
        ++i;
      } else if (n == '\'') {
        // a cp1252 character in hex; the text is UTF-8 here
        if (i + 3 < rtf.size() && !skip.back()) {
          const unsigned v = static_cast<unsigned>(std::stoul(rtf.substr(i + 2, 2), nullptr, 16));
          if (v < 0x80) {
            out += static_cast<char>(v);
          } else {
            out += static_cast<char>(0xC0 | (v >> 6));
            out += static_cast<char>(0x80 | (v & 0x3F));
          }
        }
        i += 3;
      } else if (n == '*') {
        skip.back() = true;
        ++i;
      } else {
        std::size_t j = i + 1;
        std::string word;
        while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) word += rtf[j++];
        while (j < rtf.size() && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j])))) ++j;
        if (j < rtf.size() && rtf[j] == ' ') ++j;
        if (HiddenDestination(word)) skip.back() = true;
        if (!skip.back() && (word == "par" || word == "line")) out += '\n';
        if (!skip.back() && word == "tab") out += '\t';
        i = j - 1;
      }
    } else if (c != '\r' && c != '\n' && !skip.back()) {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> RichTextLines(const std::string& text) {
  const std::string plain = text.rfind("{\\rtf", 0) == 0 ? RtfToText(text) : text;
  std::vector<std::string> lines;
  std::string cur;
  for (char c : plain) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

}  // namespace kelmoria
