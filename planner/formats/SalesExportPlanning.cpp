/*
 * Takes the scene stream out of an order export in three steps, bzip2 to XML to base64, and turns
 * a failure in the first two into a readable message; the file variant opens the file and passes
 * it on.
 */
#include "SalesExportPlanning.h"

#include <pugixml.hpp>

#include <stdexcept>

#include "BZip2Streams.h"
#include "Translation.h"
#include "UnitBase64.h"

namespace kelmoria {

std::unique_ptr<TMemoryStream> ReadSalesExportPlanning(TStream& Source) {
  TMemoryStream plain;
  try {
    BZDecompressStream(&Source, &plain);
  } catch (const std::exception&) {
    throw std::runtime_error(_("Die Auftragsdatei ist beschädigt oder keine bzip2-Datei."));
  }
  pugi::xml_document doc;
  const auto& text = plain.DataString();
  if (!doc.load_buffer(text.data(), text.size()))
    throw std::runtime_error(_("Die Auftragsdatei enthält kein lesbares XML."));
  // pugixml returns an empty node for a missing child, so the chain needs no checks in between and
  // one test at the end covers each level.
  auto bin = doc.child("sales_qvo").child("T_VORGANG").child("T_PLANUNGEN").child("PLANUNG_BIN");
  if (!bin) return nullptr;
  return std::make_unique<TMemoryStream>(Base64Decode(bin.child_value()));
}

std::unique_ptr<TMemoryStream> ReadSalesExportPlanningFile(const std::string& FileName) {
  std::unique_ptr<TFileStream> in;
  try {
    in = std::make_unique<TFileStream>(FileName, TFileMode::fmOpenRead);
  } catch (const std::exception&) {
    throw std::runtime_error(_("Die Datei kann nicht gelesen werden: ") + FileName);
  }
  return ReadSalesExportPlanning(*in);
}

}  // namespace kelmoria
