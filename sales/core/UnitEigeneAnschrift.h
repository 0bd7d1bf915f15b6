#pragma once
// The own company's postal address and the user's name, for the forms that
// sign with them (the newsletter subscription).

#include <string>
#include <vector>

namespace kelmoria {

class TDMMain;

struct TEigeneAnschrift {
  // name 1 to 3, street, post box, postcode and town, country: the filled ones
  std::vector<std::string> Zeilen;
  std::vector<std::string> Mails;   // the address's mail addresses, filled ones
  std::vector<std::string> Person;  // salutation, title, name 1 and 2, first name of the user's contact
};

// The own address's invoice address (else its first), in one read-only
// transaction; empty parts when the tenant has no own address or the user
// no contact.
TEigeneAnschrift EigeneAnschrift(TDMMain& dm);

}  // namespace kelmoria
