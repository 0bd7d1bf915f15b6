#include "UnitVorgangTypes.h"

#include "Rtf.h"

namespace kelmoria {

std::vector<std::string> RichTextLines(const std::string& text) {
  std::string plain;
  try {
    plain = rtf::RtfToPlainText(text);  // a text that is no RTF comes back as it is
  } catch (const rtf::ERtfError&) {
    plain.clear();  // a damaged stored text gives no lines rather than stopping the document
  }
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
