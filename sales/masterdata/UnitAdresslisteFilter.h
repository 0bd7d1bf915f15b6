#pragma once
// The address list's filter from its inputs, and the checks of the
// prospect conversion. No windows here.

#include <string>

#include "UnitDMAdr.h"

namespace kelmoria {

struct TAdresslisteEingaben {
  std::string Matchcode, Adressnummer, Info1, Info2, Name, Ort, PLZ;
  int Adresstyp = -1;              // chosen type; -1 the "all" entry
  bool Auswahlmodus = false;       // the list serves as address chooser
  int ErlaubteTypen = 12;          // bit n allows type n
  bool Scope1 = false, Scope2 = false, Scope3 = false;
  bool GesperrteAnzeigen = false;
};

// Conditions, each beginning with "and", every value bound: filled text
// fields compare their column in upper case with LIKE and the text in upper
// case as the database makes it (umlauts too) followed by "%" (a typed "%" or "_" stays a wildcard); the type or
// the allowed types; the scopes that are off; blocked addresses unless shown.
TAdrFilter BuildAdresslisteFilter(const TAdresslisteEingaben& e);

// Whether the number may become the customer number of the prospect with
// the old number: not empty and carried by no other address. Empty text
// when it may; otherwise the message to show.
std::string PruefeNeueKundennummer(TDMMain& dm, const std::string& alteNummer, const std::string& neueNummer);
// The check, then the number change on the master and its copies; a
// refused number raises with the check's message and changes nothing.
void WandleInteressentZuKunde(TDMMain& dm, const std::string& alteNummer, const std::string& neueNummer);

}  // namespace kelmoria
