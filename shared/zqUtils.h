#pragma once
// Small shared routines without state: safe file names, splitting of
// delimited text with quoted parts, version strings of a program file.
// The picture and image-list routines live in gui/zqUtilsGraphics.h.
//
// Text is UTF-8; a "character" is a Unicode code point.

#include <string>
#include <string_view>
#include <vector>

namespace kelmoria {

// --- File names

// The upper-cased Name is exactly one of CON, PRN, AUX, NUL, COM1..COM9,
// LPT1..LPT9 ("CON.txt" is not).
bool IsReservedDeviceName(std::string_view Name);

// Every character as "%" and its decimal code ("A" gives "%65", "ä" "%228").
// A byte that is not valid UTF-8 is written as its byte value.
std::string EncodeAllChars(std::string_view Text);

// Escapes the characters " * / : < > ? \ | as "%" and their code; a result
// that is a reserved device name is escaped whole. "%" stays, so this only
// makes names safe and cannot be undone.
std::string EncodeFileName(std::string_view Text);

// --- Splitting
//
// Separators and WhiteSpace are sets of characters, given as UTF-8 text of
// their members; like the classic character sets they hold codes 0 to 255
// only, members above are ignored. Fields are appended to Strings; each
// function returns the number of fields it added.
//
// Line feed and carriage return always count as white space and end a
// field; white space is skipped at the start of a field only. A field may
// hold parts quoted with " or '; a separator inside a quoted part does not
// end the field, and the quotes stay in it. An unclosed quote runs to the
// end of the text. An empty field between two separators is added, an
// empty field at the end is not.

int ExtractStringsQuoted(std::string_view Separators, std::string_view WhiteSpace, std::string_view Content,
                         std::vector<std::string>& Strings);
// As ExtractStringsQuoted, but the empty field at the end (after a final
// separator, or of white space only) is added too.
int ExtractStringsQuotedAll(std::string_view Separators, std::string_view WhiteSpace, std::string_view Content,
                            std::vector<std::string>& Strings);
// As ExtractStringsQuoted, but a field that begins and ends with a double
// quote is added without these two quotes.
int ExtractStringsUnquoted(std::string_view Separators, std::string_view WhiteSpace, std::string_view Content,
                           std::vector<std::string>& Strings);

// --- Version strings

struct zqFileInfoRecord {
  std::string CompanyName;
  std::string OriginalFileName;
  std::string FileVersion;
  std::string LegalCopyright;
  std::string ProductName;
  std::string ProductVersion;

  friend bool operator==(const zqFileInfoRecord&, const zqFileInfoRecord&) = default;
};

// The version strings of a program file, from the version block that our
// programs carry (see VersionBlock.h), in the first translation the block
// lists. A file without a block, or one that cannot be read, gives six
// empty strings; a value the block lacks leaves its field empty.
zqFileInfoRecord GetFileVersionStrings(const std::string& FileName);

}  // namespace kelmoria
