#pragma once
// The article list's filter from its inputs. No windows here.

#include <string>

#include "UnitDMArtikel.h"

namespace kelmoria {

struct TArtikellisteEingaben {
  bool VorgangsArtikel = false;  // order-line article copies are listed too
  bool Leserecht = true;         // the user's article read right
  std::string Parent;            // children of this bill of materials; empty: masters
  bool Stuecklisten = true;      // bills of materials are listed
  std::string Artikelnummer, Kurztext, Matchcode;
  bool GesperrteAnzeigen = false;
  std::string Warengruppe;       // empty: every group
};

// Conditions, each beginning with "and", in the list's fixed order; every
// value bound. Typed texts compare the upper-case column with LIKE and the
// text upper-cased as the database does it followed by "%".
TArtFilter BuildArtikellisteFilter(const TArtikellisteEingaben& e);

}  // namespace kelmoria
