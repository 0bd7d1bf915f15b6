#pragma once
// RTF as the stored texts use it (the subset a rich-text control writes):
// fonts, sizes, bold/italic/underline, colours, highlight, alignment,
// indents, tab stops, bullets; text in cp1252 with \'hh and \uN escapes.
// Reading fills a QTextDocument, writing turns one back into RTF, and the
// plain-text extractor gives the text without building a document.

#include <stdexcept>
#include <string>
#include <string_view>

class QTextDocument;

namespace kelmoria::rtf {

class ERtfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when the text begins as RTF ("{\rtf"), leading blanks allowed.
bool IsRtf(std::string_view text);

// The text of an RTF document as UTF-8: paragraphs and line breaks as
// "\n", tabs as "\t"; skipped destinations (font and colour tables, pictures,
// "\*" groups ...) give nothing. A text that is no RTF comes back as it is.
// A truncated document raises ERtfError.
std::string RtfToPlainText(std::string_view rtf);

// Replaces the document's content with the RTF. Raises ERtfError for a text
// that is no RTF or is truncated; the document is then left empty.
void ReadRtf(std::string_view rtf, QTextDocument& document);

// The document as RTF (cp1252, characters outside it as \uN).
std::string WriteRtf(const QTextDocument& document);

}  // namespace kelmoria::rtf
