// The RTF reader and the plain-text extractor must take any input without
// crashing or hanging; what reads must write back to a document that reads
// the same, and both must agree on the text.
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelmoria::rtf;
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  std::string text;
  bool plainOk = true;
  try {
    text = RtfToPlainText(rtf);
  } catch (const ERtfError&) {
    plainOk = false;
  }
  QTextDocument doc;
  try {
    ReadRtf(rtf, doc);
  } catch (const ERtfError&) {
    if (plainOk && IsRtf(rtf)) std::abort();  // the two disagree on what is valid
    return 0;
  }
  if (!plainOk) std::abort();
  QString plain = doc.toPlainText();
  plain.replace(QChar(0x00a0), QChar(' '));
  QString mine = QString::fromStdString(text);
  mine.replace(QChar(0x00a0), QChar(' '));
  if (plain != mine) {
    std::fprintf(stderr, "reader: [%s]\nextractor: [%s]\n", plain.toStdString().c_str(), text.c_str());
    std::abort();
  }
  const std::string written = WriteRtf(doc);
  QTextDocument back;
  ReadRtf(written, back);
  if (const std::string again = WriteRtf(back); again != written) {
    std::fprintf(stderr, "written: [%s]\nagain: [%s]\n", written.c_str(), again.c_str());
    std::abort();
  }
  return 0;
}
