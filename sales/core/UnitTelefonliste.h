#pragma once
// The known phone numbers of the tenant, for finding the caller of an
// incoming call: one entry per number of a postal address and contact,
// normalised so that numbers written in different ways compare equal.

#include <memory>
#include <string>
#include <vector>

namespace kelmoria {

class TNormalizePhoneNumber;

struct TTelefonnummernListeAllerAdressenUndAnsprechpartner {
  std::string Adressnummer;
  std::string AdressName;   // salutation, title and three name lines
  std::string KontaktName;  // the contact's salutation, title, first name and names
  std::string Nummer;       // normalised
};

class TTelefonnummernListeAllerAdressenUndAnsprechpartnerList {
 public:
  void Add(TTelefonnummernListeAllerAdressenUndAnsprechpartner entry) { FItems.push_back(std::move(entry)); }
  // The incoming number with the outside-line prefix taken off and
  // normalised; the first entry with that number, or none.
  const TTelefonnummernListeAllerAdressenUndAnsprechpartner* FindByNumber(const std::string& number,
                                                                          const TNormalizePhoneNumber& normalizer) const;
  const std::vector<TTelefonnummernListeAllerAdressenUndAnsprechpartner>& Items() const { return FItems; }
  std::size_t Count() const { return FItems.size(); }

 private:
  std::vector<TTelefonnummernListeAllerAdressenUndAnsprechpartner> FItems;
};

// Running processes whose executable file name, in upper case, is the
// given one; read from the process file system.
int CountProcessesNamed(const std::string& executableName);
// The file name of this program's executable, without its folder.
std::string OwnExecutableName();

}  // namespace kelmoria
