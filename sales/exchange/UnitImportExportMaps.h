#pragma once
// The column layouts of the address and article exchange formats and their
// converters. Each map is built on first use (the country default is the
// program's country at that moment) and kept to the end of the program.

#include <string>

#include "UnitImportExport.h"

namespace kelmoria {

const TMapRecordArray& MapAdresse();
const TMapRecordArray& MapAdresseOutlookCSV();
const TMapRecordArray& MapAdresseDOS();
const TMapRecordArray& MapAdresseDOSNeu();
const TMapRecordArray& MapArtikel();
const TMapRecordArray& MapArtikelDOS();
const TMapRecordArray& MapArtikelSpicers();
const TMapRecordArray& MapArtikelXML();

// The next free customer number, drawn in the given transaction.
void ConvNeueAdressnummer(const std::string& value, db::TTransaction* transaction, std::string& out);

}  // namespace kelmoria
