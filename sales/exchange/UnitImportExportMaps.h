#pragma once
// The column layouts of the address and article exchange formats and their
// converters. Each map is built on first use (the country default is the
// program's country at that moment) and kept to the end of the program.

#include <cstdint>
#include <memory>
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

// The rows of the address (or article) export, as its procedure
// P_EXPORT_ADRESSE (P_EXPORT_ARTIKEL) gives them: their number, and the
// rows themselves in a statement already executed.
std::int64_t ExportZeilenzahl(db::TTransaction& transaction, bool adressen);
std::unique_ptr<db::TStatement> ExportZeilen(db::TTransaction& transaction, bool adressen);

}  // namespace kelmoria
