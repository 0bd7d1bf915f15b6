#pragma once
// The article master-data file: the article-group tree and every own
// article with its default supplier, one child element per map column;
// pictures as JPEG files in "images" beside the file.

#include <pugixml.hpp>

#include <string>

#include "UnitImportExport.h"

namespace kelmoria {

// The article data set of the file: master articles (no document copies,
// no sub-articles) whose default supplier row exists, with the group's
// name and the supplier's key, number and match code.
std::string ArtikelXMLSelect();
// The group data set: ID, NAME and PARENT of every group.
std::string WarengruppenXMLSelect();

class TXMLArtExport : public TAbstractExport {
 public:
  TXMLArtExport();
  // Writes the tree below a new "WARENGRUPPEN" of the root, from the groups
  // without parent; groups whose parent is missing are left out. groups: an
  // executed select of WarengruppenXMLSelect.
  void AddWarengruppen(db::TStatement& groups);
  // The article list; the file is written only at the end, so a failed run
  // leaves none (pictures already saved stay).
  void Execute() override;
  pugi::xml_document XML;
};

// The whole file: groups and articles read in the transaction, written to fileName.
void ExportArtikelXML(db::TTransaction& transaction, const std::string& fileName, const TImportExportStep& step = {});

}  // namespace kelmoria
