#pragma once
// Contacts of the desktop mail program as vCard files (RFC 6350, also the
// older 2.1 and 3.0 forms): read into the address import statement with a
// fixed assignment of contact properties to address parameters. Entries
// that are no contacts (groups, distribution lists) and contacts without a
// last name are passed over and counted.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "UnitImportExport.h"

namespace kelmoria {

// One property line: name upper-cased, its TYPE values lower-cased, the
// value with its escapes resolved (components still apart).
struct TVCardProperty {
  std::string Name;
  std::vector<std::string> Types;
  std::vector<std::string> Components;  // the value split at unescaped ";"
};
using TVCard = std::vector<TVCardProperty>;

// The file's bytes as UTF-8 text: UTF-8 with or without its mark, UTF-16 in
// either byte order with or without its mark, or (an old export) the Windows
// code page. Anything else, and a text without a single BEGIN:VCARD, is
// refused with a message naming the file.
std::string VCardText(std::string bytes, const std::string& fileName);

// Every BEGIN:VCARD ... END:VCARD of the text, folded lines joined.
std::vector<TVCard> ReadVCards(std::string_view text);

// The contact properties the address import takes, by their mail-program names.
struct TVCardKontakt {
  std::string LastName, FirstName, Title, LastNameAndFirstName;
  std::string BusinessAddressStreet, BusinessAddressPostOfficeBox, BusinessAddressPostalCode, BusinessAddressCity,
      BusinessAddressCountry;
  std::string BusinessTelephoneNumber, HomeTelephoneNumber, MobileTelephoneNumber, BusinessFaxNumber;
  std::string Email1Address, Email2Address;
};
// False for an entry that is no contact (KIND group, org or location; a
// distribution list).
bool IsKontakt(const TVCard& card);
TVCardKontakt KontaktAus(const TVCard& card);

class TOutlookImport : public TAbstractImport {
 public:
  TOutlookImport() { UpdateIfExists = false; }
  // FileName: the vCard file. The map is not used.
  void Execute() override;
  int OhnePflichtfelder = 0;  // contacts without last name
  int KeineKontakte = 0;      // groups and lists
  // The closing message of the run, empty when nothing was passed over.
  std::string Abschlussmeldung() const;
};

}  // namespace kelmoria
