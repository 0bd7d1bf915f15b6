#pragma once
// The cancellation journal, read only: what users cancelled or cleared
// (T_STORNO_JOURNAL), filtered by prefixes of its texts and a period.

#include <string>
#include <utility>
#include <vector>

#include "Database.h"
#include "DelphiTypes.h"
#include "UnitOrderBy.h"

namespace kelmoria {

class TDMMain;

struct TStornoZeile {
  std::string ID, Nummer, Matchcode, Titel;
  TDateTime Datum;
  std::string Benutzer;
};

// What the filter panel holds; empty texts add no condition.
struct TStornoEingaben {
  std::string Nummer, Matchcode, Titel, Benutzer;
  TDateTime Von, Bis;  // whole days, both included
};

// Conditions joined with "and"; the typed texts reach the query only as
// the parameter values.
struct TStornoFilter {
  std::string Conditions;
  std::vector<std::pair<std::string, db::TValue>> Params;
};
TStornoFilter BuildStornoFilter(const TStornoEingaben& e);

class TDMStornoJournal {
 public:
  explicit TDMStornoJournal(TDMMain& dm);
  ~TDMStornoJournal();
  TDMStornoJournal(const TDMStornoJournal&) = delete;
  TDMStornoJournal& operator=(const TDMStornoJournal&) = delete;

  // Starts the own transaction when needed and reopens the list with the filter.
  void SetFilter(const TStornoFilter& filter);
  // The single entry with the key.
  void FilterByID(const std::string& id);
  // Reopens with the filter and the sort order; moves to the key when given.
  // A database failure raises its message; the previous list stays.
  void OpenStorno(const TStornoFilter& filter, const std::string& locate);
  void CloseStorno(bool commit);

  const std::vector<TStornoZeile>& Zeilen() const { return zeilen_; }
  int Current() const { return current_; }
  std::string GetID() const;
  bool IsModified() const { return false; }
  bool IsLocked() const { return false; }
  TOrderBy& OrderBy() { return orderBy_; }

 private:
  TDMMain& dm_;
  db::TTransaction ibt_;
  TOrderBy orderBy_;
  TStornoFilter filter_;
  std::vector<TStornoZeile> zeilen_;
  int current_ = -1;
};

}  // namespace kelmoria
