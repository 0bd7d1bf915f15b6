/*
 * Turns an XML document into compressed bytes and back in memory, with file reading as a separate
 * step, so a caller can tell an unreadable file, bad compression and bad XML apart.
 */
#include "CompressedXML.h"

#include <sstream>

#include "BZip2Streams.h"
#include "Streams.h"

namespace kelmoria {

bool ReadWholeFile(const std::string& Path, std::string& Bytes) {
  try {
    TFileStream f(Path, TFileMode::fmOpenRead);
    Bytes.resize(static_cast<std::size_t>(f.Size()));
    // An empty file counts as read; a short read gives false with Bytes already resized.
    return Bytes.empty() || f.Read(Bytes.data(), Bytes.size()) == Bytes.size();
  } catch (const std::exception&) {
    return false;
  }
}

TCompressedXMLRead ParseCompressedXML(const std::string& Compressed, pugi::xml_document& Doc) {
  TMemoryStream packed(Compressed), plain;
  try {
    BZDecompressToStream(packed, plain);
  } catch (const std::exception&) {
    return TCompressedXMLRead::NotDecompressed;
  }
  // load_buffer copies the text, so Doc outlives plain.
  const std::string& xml = plain.DataString();
  return Doc.load_buffer(xml.data(), xml.size()) ? TCompressedXMLRead::Ok : TCompressedXMLRead::NotXML;
}

std::string CompressXML(const pugi::xml_document& Doc) {
  std::ostringstream xml;
  Doc.save(xml, "", pugi::format_raw);
  TMemoryStream plain(xml.str()), packed;
  BZCompressStream(&plain, &packed);
  return packed.DataString();
}

}  // namespace kelmoria
