#pragma once
// The filters of the document list and its expert filter "Vorgang suchen",
// turned into a condition of the list statement. Whatever the user typed is
// passed as a value of a "?", never as part of the statement.

#include <optional>
#include <string>
#include <vector>

#include "Database.h"
#include "DelphiTypes.h"

namespace kelmoria {

// The periods of "Zeitraum:", in the order of the drop-down.
enum class TZeitraum { Alle, AelterEineWoche, AelterZweiWochen, AelterEinMonat, Letzte14Tage };

// One field of the expert filter and what was typed for it: the value
// matches at its start, "%" is a wildcard, the words "or" and "and" join
// terms, "null" stands for an empty field. Dates as "dd.mm.yyyy".
struct TExpertBedingung {
  std::string Feld;  // one of ExpertFelder()
  std::string Text;
};
// The fields offered: the list's name and its caption.
struct TExpertFeld {
  const char* Name;
  const char* Titel;
};
const std::vector<TExpertFeld>& ExpertFelder();

struct TVorgangListeFilter {
  int Vorgangsart = 0;  // 0: every kind
  std::string Nummer, Matchcode, Titel, Kunde, Artikel, HerstAB;
  int ArchivModus = 2;  // 0 every document, 1 archived, 2 active
  TZeitraum Zeitraum = TZeitraum::Alle;
  std::vector<TExpertBedingung> Expert;
  // The customers the customer text matches, looked up beforehand
  // (KundenIDsZumText); unset: the condition joins the addresses itself.
  std::optional<std::vector<std::string>> KundenIDs;
};

class TDMMain;
// The addresses whose number or matchcode contains the text; unset when
// more than max match (the list then joins the addresses itself).
std::optional<std::vector<std::string>> KundenIDsZumText(TDMMain& dm, const std::string& text, std::size_t max = 500);

struct TFilterSQL {
  std::string Where;  // " and ..." pieces, empty when nothing is filtered
  std::vector<db::TValue> Params;
};

// Throws with a German message for a date that does not exist.
TFilterSQL BuildVorgangFilter(const TVorgangListeFilter& f, TDateTime heute);
// The expert filter's part alone.
TFilterSQL BuildExpertFilter(const std::vector<TExpertBedingung>& bedingungen);

// The calendar date one month before (the last day of a shorter month).
TDateTime MonatZurueck(TDateTime tag);

// Upper case of a UTF-8 text (umlauts included).
std::string GrossText(const std::string& s);

// ---- the appointment reminder handed to the desktop's calendar

struct TTermin {
  std::string Betreff, Text;
  TDateTime Beginn, Ende;
};
// A week after today at the current hour and minute, 30 minutes long.
TTermin VorgangTermin(const std::string& nummer, const std::string& matchcode, const std::string& titel,
                      const std::string& kunde, const std::string& vorgnrMatchcode,
                      const std::string& titelBeschreibung, const std::string& kunde1, TDateTime jetzt);
// The appointment as an iCalendar file (CRLF lines, folded at 75 octets).
std::string ICalendar(const TTermin& t, const std::string& uid, TDateTime erstellt);

// Where an appointment goes: the desktop's calendar, or nowhere.
class ITerminSink {
 public:
  virtual ~ITerminSink() = default;
  // false when the appointment could not be handed over
  virtual bool Uebergeben(const TTermin& t) = 0;
};
class TNullTerminSink : public ITerminSink {
 public:
  bool Uebergeben(const TTermin&) override { return false; }
};

}  // namespace kelmoria
