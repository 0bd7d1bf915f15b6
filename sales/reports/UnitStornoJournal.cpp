/*
 * Reads the cancellation journal into memory under a filter and keeps track of a current row. The
 * user's entries become SQL conditions with bound parameters, and the query adds the selected sort
 * order to them. Setting a filter starts the module's own transaction if needed and leaves it
 * open, so CloseStorno or the destructor has to end it.
 */
#include "UnitStornoJournal.h"

#include <stdexcept>

#include "Translation.h"
#include "UnitDBUpper.h"
#include "UnitDMMain.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

namespace {

const int kTitleMarkers = 0;

std::string Text(const db::TField& f) { return f.IsNull() ? std::string() : masterdata::TrimRight(f.AsString()); }

// The whole part of the value is the day and the fraction the time, so 45000.75 becomes 45000.
TDateTime StartOfDay(TDateTime t) { return TDateTime(double(static_cast<long long>(t.Value()))); }

}  // namespace

TStornoFilter BuildStornoFilter(const TStornoEingaben& e) {
  TStornoFilter f;
  auto add = [&f](const std::string& condition) {
    if (!f.Conditions.empty()) f.Conditions += " and ";
    f.Conditions += condition;
  };
  const std::pair<const char*, const std::string*> texts[] = {
      {"NUMMER", &e.Nummer}, {"MATCHCODE", &e.Matchcode}, {"TITEL", &e.Titel}, {"BENUTZER", &e.Benutzer}};
  // Column names come from the fixed table above, while the entered text travels only as a
  // parameter. The appended "%" makes it a prefix search; empty entries add no condition.
  for (const auto& [column, text] : texts) {
    if (text->empty()) continue;
    const std::string param = std::string("P_") + column;
    add(std::string("upper(") + column + ") like :" + param);
    f.Params.push_back({param, DBUpper(*text) + "%"});
  }
  // the whole to-date: before the start of the day after it
  add("DATUM >= :VON and DATUM < :BIS");
  // A period from 45000.75 to 45001.25 binds 45000 and 45002, so both days count in full.
  f.Params.push_back({"VON", StartOfDay(e.Von)});
  f.Params.push_back({"BIS", TDateTime(StartOfDay(e.Bis).Value() + 1)});
  return f;
}

TDMStornoJournal::TDMStornoJournal(TDMMain& dm)
    : dm_(dm), ibt_(&dm.IBDatabase1, masterdata::ReadCommittedNowait()), orderBy_(&kTitleMarkers) {
  for (const char* c : {"NUMMER", "MATCHCODE", "TITEL", "DATUM", "BENUTZER"})
    orderBy_.AddVariant(c, std::string("order by ") + c);
  orderBy_.Select("NUMMER");
}

TDMStornoJournal::~TDMStornoJournal() {
  try {
    // An exception leaving a destructor would end the program, so a failed rollback is swallowed.
    if (ibt_.Active()) ibt_.Rollback();
  } catch (...) {
  }
}

void TDMStornoJournal::SetFilter(const TStornoFilter& filter) {
  if (!ibt_.Active()) ibt_.Start();
  filter_ = filter;
  OpenStorno(filter_, {});
}

void TDMStornoJournal::FilterByID(const std::string& id) {
  TStornoFilter f;
  f.Conditions = "ID = :ID";
  f.Params.push_back({"ID", id.substr(0, 30)});
  filter_ = f;
  if (!ibt_.Active()) ibt_.Start();
  OpenStorno(filter_, {});
}

void TDMStornoJournal::OpenStorno(const TStornoFilter& filter, const std::string& locate) {
  // The constant condition lets the filter be attached with "and" whether or not it is empty.
  std::string sql = "select ID, NUMMER, MATCHCODE, TITEL, DATUM, BENUTZER from T_STORNO_JOURNAL where ID is not null";
  if (!filter.Conditions.empty()) sql += " and " + filter.Conditions;
  sql += " " + orderBy_.GetOrderBy();
  // Rows gather in a local list and replace the old one only after the read succeeds; on failure
  // the previous list and position remain.
  std::vector<TStornoZeile> rows;
  try {
    db::TStatement s(&ibt_);
    masterdata::ForEachRow(s, sql, filter.Params, [&](db::TStatement& r) {
      TStornoZeile z;
      z.ID = Text(r.Field(0));
      z.Nummer = Text(r.Field(1));
      z.Matchcode = Text(r.Field(2));
      z.Titel = Text(r.Field(3));
      if (!r.Field(4).IsNull()) z.Datum = r.Field(4).AsDateTime();
      z.Benutzer = Text(r.Field(5));
      rows.push_back(std::move(z));
    });
  } catch (const std::exception& e) {
    throw std::runtime_error(_("Das Storno-Journal konnte nicht gelesen werden:") + "\n" + e.what());
  }
  zeilen_ = std::move(rows);
  current_ = zeilen_.empty() ? -1 : 0;
  // An ID that is not found leaves the first row current.
  if (!locate.empty())
    for (std::size_t i = 0; i < zeilen_.size(); ++i)
      if (zeilen_[i].ID == locate) current_ = int(i);
}

void TDMStornoJournal::CloseStorno(bool commit) {
  // The list is emptied even when no transaction is active.
  zeilen_.clear();
  current_ = -1;
  if (!ibt_.Active()) return;
  if (commit)
    ibt_.Commit();
  else
    ibt_.Rollback();
}

std::string TDMStornoJournal::GetID() const {
  return current_ >= 0 ? zeilen_[std::size_t(current_)].ID.substr(0, 30) : std::string();
}

}  // namespace kelmoria
