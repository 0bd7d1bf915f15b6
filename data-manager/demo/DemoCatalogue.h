#pragma once
// The demo manufacturer's catalogue: source data kept as text in
// data-manager/demo/catalogue, turned into a catalogue database and an
// OCD data package that the installer takes like any manufacturer's.
//
// The source folder holds one file per table, NN_TABLE.tbl, loaded in the
// order of their numbers (a series before its articles): "#" lines are
// comments, the first other line names the columns, every further line is
// a row, cells separated by "|". An empty cell is null, "" the empty text,
// "@file" the text of a file of the folder. A column name may carry a
// kind: "NAME:bz" stores the text compressed as bzip2 of Windows-1252 (as
// relations and prices are kept), "NAME:bin" its bytes, "NAME:pic" the PNG
// and "NAME:jpg" the JPEG drawn from the picture file the cell names (see
// PictureToPng).
// manufacturer.txt gives the package header: lines "key=value" with
// Kuerzel, Hersteller, FOS and Version (dd.mm.yyyy).

#include <filesystem>
#include <string>

namespace kelmoria::datamanager {

// Creates the catalogue database at aDatabase (embedded) from the tables.
// Raises with the file and line of a row the database refuses.
void BuildDemoCatalogueDatabase(const std::filesystem::path& aSource, const std::filesystem::path& aDatabase);

// Builds the database in a work folder and writes the package
// aPackage (<FOS>.ocd) holding it as <FOS>.fdb.
void WriteDemoCataloguePackage(const std::filesystem::path& aSource, const std::filesystem::path& aPackage);

// A picture file: palette lines "c RRGGBB" (one character, a colour) and
// an optional "scale N", a blank line, then the rows of characters; each
// character becomes N x N pixels. Returns the PNG bytes.
std::string PictureToPng(const std::string& aPicture);
std::string PictureToJpeg(const std::string& aPicture);

}  // namespace kelmoria::datamanager
