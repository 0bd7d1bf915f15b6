/*
 * Upgrades a tenant database in place, running one step for each version between the stored
 * DBVERSION and FinalVersion. UpdateDatabase drives it: it connects, starts IBT, reads the
 * version, then for each step calls RunStep, writes the version reached and commits retaining.
 * RunStep picks scripts from UpdateScript and mixes them with data work done here, such as
 * pictures, codes, passwords, report layouts and index statistics. The statements share the one
 * transaction IBT, so a method that commits also commits what ran before it. Failures travel as
 * exceptions up to UpdateDatabase, which rolls back and keeps the text in lastError_.
 */
#include "UnitDBUpdater.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "UnitBmpToJpeg.h"
#include "UnitBenutzerkonto.h"

namespace kelmoria {

namespace {

// Returns a pointer into the static table of StandardReports, so it stays valid after the call. A
// component missing from that table throws and thereby ends the step that named it.
const char* KeyOf(const std::string& component) {
  for (const auto& r : StandardReports())
    if (component == r.Component) return r.Key;
  throw std::logic_error("unknown layout " + component);
}

// The triggers switched off around the layout writes of the steps from 9 on; step 8 has a longer
// list of its own.
const std::vector<std::string> kReportTriggers = {"TR_REP_BIN_BU3", "TR_REP_BU3"};

// A bcrypt hash has 60 characters and starts like "$2b$12$": the dollar signs stand at 0, 3 and 6.
// The variant letter and the cost are not compared. The size test comes first, so the index
// accesses stay in range for short passwords.
bool LooksLikeBCrypt(const std::string& s) {
  return s.size() == 60 && s[0] == '$' && s[1] == '2' && s[3] == '$' && s[6] == '$';
}

// ANSI upper case of cp1252 text held as UTF-8: ASCII and Latin-1 letters.
std::string AnsiUpper(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(std::toupper(c));
    } else if (c == 0xC3 && i + 1 < s.size()) {
      // In UTF-8 these letters are C3 followed by a second byte: "ä" is C3 A4 and becomes C3 84,
      // "Ä". "ß" (C3 9F) and "ÿ" (C3 BF) lie outside the range and stay. Both bytes are consumed
      // here, hence the extra ++i.
      unsigned char n = static_cast<unsigned char>(s[i + 1]);
      // U+00E0..U+00FE except U+00F7 map to U+00C0..U+00DE
      if (n >= 0xA0 && n <= 0xBE && n != 0xB7) n = static_cast<unsigned char>(n - 0x20);
      out += static_cast<char>(c);
      out += static_cast<char>(n);
      ++i;
    } else {
      // Bytes of other sequences pass through unchanged, one at a time.
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::optional<db::TBytes> StandardLayoutOf(const std::string& component) {
  const auto& find = SalesCoreSlots().StandardLayout;
  // KeyOf runs only when a provider is set; without one even an unknown component gives nullopt
  // instead of throwing. A provider may also return an empty layout, which the callers treat like
  // a missing one.
  const std::optional<std::string> layout = find ? find(KeyOf(component)) : std::nullopt;
  if (!layout) return std::nullopt;
  return db::TBytes(layout->begin(), layout->end());
}

// IBT takes the address of IBDatabase1, which works because the class declares IBDatabase1 first:
// it is constructed before IBT and destroyed after it.
TDBUpdater::TDBUpdater(TDMMainUI* ui, TDatabaseLogin login)
    : IBT(&IBDatabase1, {db::TIsolation::Concurrency, false}), ui_(ui), login_(std::move(login)) {}

TDBUpdater::~TDBUpdater() {
  // A destructor must not let an exception out, so a failing rollback is swallowed and the
  // disconnect still follows.
  try {
    if (IBT.Active()) IBT.Rollback();
  } catch (...) {
  }
  IBDatabase1.Disconnect();
}

bool TDBUpdater::ConnectAdmin(const std::string& path) {
  // Dropping the old connection first lets one updater be used for several databases in turn.
  IBDatabase1.Disconnect();
  db::TConnectParams p;
  p.Database = path;
  p.User = login_.User;
  p.Password = login_.Password;
  p.Charset = "ISO8859_1";
  try {
    IBDatabase1.Connect(p);
    return true;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return false;
  }
}

int TDBUpdater::GetDBVersion() {
  db::TStatement st(&IBT, "select DBVERSION from T_VERSION");
  // An empty T_VERSION gives 0, which is below FirstVersion, so UpdateDatabase turns such a
  // database away.
  return st.Open() ? st.Field(0).AsInt32() : 0;
}

// Writes the number together with the two version texts. The steps in between write only the
// number through WriteReachedVersion, so the texts change once the last step is done.
void TDBUpdater::WriteVersion() {
  db::TStatement st(&IBT,
                    "UPDATE T_VERSION SET DBVERSION=:DBVERSION, DBVERSION1=:DBVERSION1, "
                    "PROGRAMMVERSION1=:PROGRAMMVERSION1");
  st.Param("DBVERSION").SetInt32(FinalVersion);
  st.Param("DBVERSION1").SetString(FinalVersionText);
  st.Param("PROGRAMMVERSION1").SetString(FinalVersionText);
  st.Execute();
}

void TDBUpdater::WriteReachedVersion(int version) {
  db::TStatement st(&IBT, "UPDATE T_VERSION SET DBVERSION=:DBVERSION");
  st.Param("DBVERSION").SetInt32(version);
  st.Execute();
}

void TDBUpdater::EndTransaction(bool commit) {
  // Lets the failure path of UpdateDatabase call this even when IBT.Start itself threw.
  if (!IBT.Active()) return;
  if (commit)
    IBT.Commit();
  else
    IBT.Rollback();
}

// Makes the work so far permanent but leaves IBT active, so the statements that follow need no new
// Start.
void TDBUpdater::CommitRetaining() { IBT.CommitRetaining(); }

void TDBUpdater::ExecScript(const std::string& text) { IBDatabase1.ExecuteImmediate(text, &IBT); }

void TDBUpdater::WriteReportTemplate(const std::string& key, const db::TBytes& layout) {
  db::TStatement st(&IBT, "UPDATE T_REP_BIN SET REP_BIN_BLOB=:REP_BIN_BLOB where ID=:ID");
  st.Param("REP_BIN_BLOB").SetBytes(layout);
  // The ID is limited to 30 characters; the longest key in StandardReports has exactly 30, so none
  // is cut. When no row has this ID, the update changes nothing and reports no error.
  st.Param("ID").SetString(key.substr(0, 30));
  st.Execute();
}

void TDBUpdater::InsertReportTemplate(const std::string& key, const std::string& formKey, int kind,
                                      const db::TBytes& layout, const std::string& name) {
  // The same id is used for the layout row in T_REP_BIN and for the T_REP entry that points to it
  // through REP_BIN_ID.
  const std::string id = key.substr(0, 30);
  {
    db::TStatement st(&IBT,
                      "insert into T_REP_BIN (ID, REP_BIN_NAME, REP_BIN_BLOB, REP_BIN_TARVIK) values (:ID, :NAME, "
                      ":REP_BIN_BLOB, :TARVIK)");
    st.Param("ID").SetString(id);
    st.Param("NAME").SetString(name);
    st.Param("REP_BIN_BLOB").SetBytes(layout);
    st.Param("TARVIK").SetString("J");
    st.Execute();
  }
  db::TStatement st(&IBT);
  // With kind 0 the column REP_VORGANGSART is left out of the statement and gets the default of
  // the table. The parameter exists in the first variant alone, which is why it is set under the
  // same condition further down.
  if (kind != 0)
    st.SetSQL(
        "INSERT INTO T_REP (ID, REP_FORM_ID, REP_BIN_ID, REP_NAME, REP_LISTENDRUCK, REP_DEFAULT, REP_TARVIK, "
        "REP_VORGANGSART) VALUES (:ID, :REP_FORM_ID, :REP_BIN_ID, :REP_NAME, :REP_LISTENDRUCK, :REP_DEFAULT, "
        ":REP_TARVIK, :REP_VORGANGSART)");
  else
    st.SetSQL(
        "INSERT INTO T_REP (ID, REP_FORM_ID, REP_BIN_ID, REP_NAME, REP_LISTENDRUCK, REP_DEFAULT, REP_TARVIK) VALUES "
        "(:ID, :REP_FORM_ID, :REP_BIN_ID, :REP_NAME, :REP_LISTENDRUCK, :REP_DEFAULT, :REP_TARVIK)");
  st.Param("ID").SetString(id);
  st.Param("REP_FORM_ID").SetString(formKey);
  st.Param("REP_BIN_ID").SetString(id);
  st.Param("REP_NAME").SetString(name);
  st.Param("REP_LISTENDRUCK").SetString("N");
  st.Param("REP_DEFAULT").SetString("J");
  st.Param("REP_TARVIK").SetString("J");
  if (kind != 0) st.Param("REP_VORGANGSART").SetInt32(kind);
  st.Execute();
}

void TDBUpdater::WriteLayouts(const std::vector<std::string>& components) {
  // Without a provider there is nothing to write, and the stored layouts stay. The same holds for
  // a single component whose layout is missing or empty.
  if (!SalesCoreSlots().StandardLayout) return;
  for (const auto& c : components)
    if (auto layout = StandardLayoutOf(c); layout && !layout->empty()) WriteReportTemplate(KeyOf(c), *layout);
}

void TDBUpdater::InsertLayout(const std::string& component, const std::string& formKey, int kind,
                              const std::string& name) {
  const std::string key = KeyOf(component);
  db::TStatement exists(&IBT, "select count(*) from T_REP_BIN where ID = :ID");
  exists.Param("ID").SetString(key);
  // A row that exists keeps its layout and its T_REP entry untouched; replacing a stored layout is
  // the job of WriteLayouts.
  const bool there = exists.Open() && exists.Field(0).AsInt64() > 0;
  exists.Close();
  if (there) return;  // a resumed step inserted it already
  std::optional<db::TBytes> layout = StandardLayoutOf(component);
  // A default report without layout would print nothing; a layout that ships
  // later is installed when a workstation connects.
  if (!layout || layout->empty()) return;
  InsertReportTemplate(key, formKey, kind, *layout, name);
}

void TDBUpdater::ConvertPictures() {
  db::TStatement select(&IBT, "select ID, BILD from T_ART");
  // The converted pictures are collected first and written after the cursor is closed, so T_ART is
  // not changed while it is being read. This holds all the new pictures in memory at once.
  std::vector<std::pair<std::string, db::TBytes>> converted;
  select.Execute();
  while (select.Fetch()) {
    if (select.Field("BILD").IsNull()) continue;
    db::TBytes bild = select.Field("BILD").AsBytes();
    // Also makes a second run cheap: a picture already turned into a JPEG is no bitmap and is
    // passed over.
    if (!IsBitmap(bild)) continue;
    converted.emplace_back(select.Field("ID").AsString(), BitmapToJpeg(bild));
  }
  select.Close();
  db::TStatement update(&IBT, "UPDATE T_ART SET BILD=:BILD where ID=:ID");
  for (auto& [id, jpeg] : converted) {
    update.Param("BILD").SetBytes(std::move(jpeg));
    update.Param("ID").SetString(id);
    update.Execute();
  }
}

void TDBUpdater::NormalizeManufacturerCodes() {
  // Source of replacement codes, shared by all rows: the first collision tries "10", the next try
  // takes "11", and so on.
  int counter = 10;
  std::vector<std::pair<std::string, std::string>> rows;
  {
    db::TStatement select(&IBT, "select ID, FOS from T_ADR_FOS");
    select.Execute();
    while (select.Fetch()) rows.emplace_back(select.Field("ID").AsString(), select.Field("FOS").AsString());
  }
  db::TStatement count(&IBT, "select Count(*) from T_ADR_FOS where FOS = :FOS and ID <> :ID");
  db::TStatement update(&IBT, "update T_ADR_FOS set FOS = :FOS where (ID = :ID)");
  for (const auto& [id, fos] : rows) {
    std::string candidate = AnsiUpper(fos);
    // A code already in upper case is left alone, so a second run finds nothing to do for the rows
    // finished before.
    if (candidate == fos) continue;
    // Looks for a code no other row holds. With "abc" and "ABC" stored, "abc" first tries "ABC",
    // finds it taken and becomes "10" if that is free. The updates run in the same transaction, so
    // the count sees codes given to earlier rows.
    for (;;) {
      count.Param("FOS").SetString(candidate);
      count.Param("ID").SetString(id);
      const bool taken = count.Open() && count.Field(0).AsInt64() > 0;
      count.Close();
      if (!taken) break;
      candidate = std::to_string(counter++);
    }
    update.Param("FOS").SetString(candidate);
    update.Param("ID").SetString(id);
    update.Execute();
  }
}

void TDBUpdater::MigratePasswords() {
  // The column must hold the 60 characters of a hash before one is written; the commit that
  // follows puts the new length into effect for the updates below.
  ExecStatement("ALTER DOMAIN D_KONTO_PW TYPE VARCHAR(60) CHARACTER SET ISO8859_1");
  CommitRetaining();
  std::vector<std::pair<std::string, std::string>> rows;
  {
    db::TStatement select(&IBT, "select ID, KONTO_PW from T_ADR_MITARBEITER");
    select.Execute();
    while (select.Fetch()) {
      const std::string pw = select.Field("KONTO_PW").AsString();
      // a resumed migration must not hash a hash
      if (LooksLikeBCrypt(pw)) continue;
      rows.emplace_back(select.Field("ID").AsString(), pw);
    }
  }
  db::TStatement update(&IBT, "update T_ADR_MITARBEITER set KONTO_PW = :KONTO_PW where (ID = :ID)");
  // The hashes are written without a commit in between, so a failure undoes them together.
  for (const auto& [id, pw] : rows) {
    update.Param("KONTO_PW").SetString(BCryptHash(pw));
    update.Param("ID").SetString(id);
    update.Execute();
  }
}

void TDBUpdater::UpdateStatistics() {
  std::vector<std::string> indexes;
  {
    // The system table pads names with blanks, hence the trim. This query stands outside the try
    // block: if it fails, the step fails.
    db::TStatement st(&IBT,
                      "select trim(RDB$INDEX_NAME) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                      "order by RDB$INDEX_NAME");
    st.Execute();
    while (st.Fetch()) indexes.push_back(st.Field(0).AsString());
  }
  try {
    for (const auto& name : indexes) ExecStatement("SET STATISTICS INDEX " + name);
  } catch (const db::EDatabaseError&) {
    // the pass ends at its first failure; the step goes on
  }
}

// Runs the items in order. commitBefore holds 0-based positions, and the commit happens before the
// item at that position, so inserting an item into a script shifts them.
void TDBUpdater::RunItems(int step, const TScriptItems& items, const std::vector<std::size_t>& commitBefore) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (std::find(commitBefore.begin(), commitBefore.end(), i) != commitBefore.end()) CommitRetaining();
    ExecScript(items[i]);
    if (AfterItem) AfterItem(step, i);
  }
}

void TDBUpdater::RunLines(int step, const TScriptItems& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ExecStatement(lines[i]);
    // Positions start at 0 for each script, so a step with several scripts, such as 21 or 31,
    // reports the same position more than once.
    if (AfterItem) AfterItem(step, i);
  }
}

void TDBUpdater::SwitchTriggers(const std::vector<std::string>& names, bool active) {
  for (const auto& name : names) {
    // a trigger the database never had needs no switching
    db::TStatement st(&IBT, "select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = :N");
    st.Param("N").SetString(name);
    const bool there = st.Open() && st.Field(0).AsInt64() > 0;
    st.Close();
    // Names go into the statement unquoted and are compared with the system table as they stand,
    // so the lists must give them in upper case.
    if (there) ExecStatement("ALTER TRIGGER " + name + (active ? " ACTIVE" : " INACTIVE"));
  }
}

void TDBUpdater::WithTriggersOff(const std::vector<std::string>& names, const std::function<void()>& work) {
  SwitchTriggers(names, false);
  // Commits the switching off before work begins, along with whatever the step did before this
  // call.
  CommitRetaining();
  try {
    work();
  } catch (...) {
    // the switching off is committed: the switching on must be too, or the
    // rollback of the upgrade would leave the triggers off for good
    IBT.RollbackRetaining();
    SwitchTriggers(names, true);
    CommitRetaining();
    throw;
  }
  // On success the switching on is not committed here; UpdateDatabase commits it together with the
  // version the step reached.
  SwitchTriggers(names, true);
}

// UpdateScript gives an empty list for an unknown name, so a misspelt script name here would run
// nothing and the version would still advance.
void TDBUpdater::RunStep(int from) {
  switch (from) {
    case 7:
      RunItems(7, UpdateScript("Update7auf8"));
      break;
    case 8: {
      const std::vector<std::string> triggers = {"TR_ART_BD3", "TR_ART_BI4", "TR_ART_BU4", "TR_ART_AD5", "TR_ART_AI5",
                                                 "TR_ART_AU5", "TR_ART_BI5", "TR_ART_AI6", "TR_ART_AU6", "TR_ART_BD6",
                                                 "TR_ART_AI7", "TR_ART_AU7", "TR_ART_BI7", "TR_ART_BU7", "TR_REP_BIN_BU3"};
      WithTriggersOff(triggers, [&] {
        // The commits before items 5 and 14 make the new column usable for the copy at 6 and
        // settle that copy before the old column is dropped at 14.
        RunItems(8, UpdateScript("Update8auf9"), {5, 14});
        CommitRetaining();
        ConvertPictures();
        WriteLayouts({"ReportAB", "ReportAngebot", "ReportAngebotGrundriss", "ReportArtikelListeLager",
                      "ReportBestellungVomKunden", "ReportLieferschein", "ReportLieferscheinWarenmengen",
                      "ReportRechnung"});
        // the program ships no layout under "1": the purchase order's report
        // ships under its own key and owner and is put in at connect, so this
        // row would be a second "Bestellung (qvo)"
        InsertLayout("ReportBestellungAusVorgangszeilen", "53", 0, "Bestellung (qvo)");
      });
      break;
    }
    case 9:
      WithTriggersOff(kReportTriggers, [&] {
        RunItems(9, UpdateScript("Update9auf10"));
        WriteLayouts({"ReportAB", "ReportAngebot", "ReportAngebotGrundriss", "ReportLieferschein",
                      "ReportBestellungAusVorgangszeilen"});
        InsertLayout("ReportAngebotOhneRabatt", "6", -1, "Angebot ohne Rabatt (qvo)");
      });
      break;
    case 10:
    case 11:
    case 12:
    case 13:
      // From 12 this builds "Update12auf13".
      RunItems(from, UpdateScript("Update" + std::to_string(from) + "auf" + std::to_string(from + 1)));
      break;
    case 14:
      RunItems(14, UpdateScript("Update14auf15"));
      WithTriggersOff(kReportTriggers, [&] {
        WriteLayouts({"ReportBestellungAusVorgangszeilen", "ReportLieferschein", "ReportLieferscheinWarenmengen"});
        InsertLayout("ReportGutschrift", "6", -6, "Gutschrift (qvo)");
      });
      break;
    case 15:
      RunItems(15, UpdateScript("Update15auf16"));
      break;
    case 16:
      RunItems(16, UpdateScript("Update16auf17"));
      CommitRetaining();  // the new objects before the statistics
      UpdateStatistics();
      // Comes one step before Update17auf18 puts a unique index on T_ADR_FOS.FOS, so codes that
      // differ only in case are already told apart.
      NormalizeManufacturerCodes();
      WithTriggersOff(kReportTriggers, [&] {
        WriteLayouts({"ReportAngebot", "ReportAngebotGrundriss", "ReportAngebotOhneRabatt", "ReportAB",
                      "ReportBestellungVomKunden", "ReportLieferschein", "ReportLieferscheinWarenmengen",
                      "ReportRechnung", "ReportGutschrift", "ReportBestellungAusVorgangszeilen"});
      });
      break;
    case 17:
      RunItems(17, UpdateScript("Update17auf18"));
      WithTriggersOff(kReportTriggers, [&] { WriteLayouts({"ReportBestellungAusVorgangszeilen"}); });
      break;
    case 18:
    case 19:
      WithTriggersOff(kReportTriggers, [&] { WriteLayouts({"ReportBestellungAusVorgangszeilen"}); });
      break;
    case 20:
      RunItems(20, UpdateScript("Update20auf21"));
      break;
    case 21:
      RunItems(21, UpdateScript("Update21auf22a"));
      CommitRetaining();  // the new tables before their grants
      RunLines(21, UpdateScript("Update21auf22b"));
      break;
    case 22:
      MigratePasswords();
      break;
    case 23:
      RunLines(23, UpdateScript("Update23auf24a"));
      RunItems(23, UpdateScript("Update23auf24b"));
      break;
    case 24:
      RunLines(24, UpdateScript("Update24auf25a"));
      CommitRetaining();  // the new columns before the procedures that read them
      RunItems(24, UpdateScript("Update24auf25b"));
      break;
    case 25:
      RunItems(25, UpdateScript("Update25auf26"));
      break;
    case 26:
      RunItems(26, UpdateScript("Update26auf27"));
      break;
    case 27:
      RunItems(27, UpdateScript("Update27auf28"));
      break;
    case 28:
      RunItems(28, UpdateScript("Update28auf29"));
      break;
    case 29:
      RunItems(29, UpdateScript("Update29auf30"));
      break;
    case 30:
      RunItems(30, UpdateScript("Update30auf31"));
      // the plans of the statistics weigh the new index against the others by
      // their selectivity: all of it as the tenant holds it now
      CommitRetaining();
      UpdateStatistics();
      break;
    case 31:
      RunItems(31, UpdateScript("Update31auf32a"));
      CommitRetaining();  // the table before the procedures and triggers that write it
      RunItems(31, UpdateScript("Update31auf32b"));
      CommitRetaining();  // the triggers before the sums they keep
      RunItems(31, UpdateScript("Update31auf32c"));
      CommitRetaining();
      UpdateStatistics();
      break;
    case 32:
      RunItems(32, UpdateScript("Update32auf33"));
      break;
    case 33:
      RunItems(33, UpdateScript("Update33auf34"));
      break;
    case 34:
      RunItems(34, UpdateScript("Update34auf35"));
      break;
    default:
      throw std::logic_error("no step from version " + std::to_string(from));
  }
}

bool TDBUpdater::UpdateDatabase(const std::string& path) {
  // The destructor ends the wait cursor on each way out, including the early returns.
  struct TCursor {
    TDMMainUI* ui;
    explicit TCursor(TDMMainUI* u) : ui(u) {
      if (ui) ui->BeginWaitCursor();
    }
    ~TCursor() {
      if (ui) ui->EndWaitCursor();
    }
  } cursor(ui_);
  lastError_.clear();
  if (!ConnectAdmin(path)) return false;
  try {
    IBT.Start();
    const int version = GetDBVersion();
    // A database already at FinalVersion passes this test, runs no step and counts as success.
    if (version < FirstVersion || version > FinalVersion) {
      // no step leads from there to the current version
      lastError_ = "Version " + std::to_string(version);
      EndTransaction(false);
      return false;
    }
    // Version 33, for example, runs steps 33 and 34 and stores 34 and then 35.
    for (int from = version; from < FinalVersion; ++from) {
      RunStep(from);
      // what a step did stays, with the version it reached: a later run
      // starts at the next step
      WriteReachedVersion(from + 1);
      CommitRetaining();
    }
    if (version < FinalVersion) WriteVersion();
    EndTransaction(true);
    return true;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    try {
      // Undoes the work since the last commit point; the steps committed before it stay. A second
      // failure here is swallowed so that lastError_ keeps the first reason.
      EndTransaction(false);
    } catch (...) {
    }
    return false;
  }
}

}  // namespace kelmoria
