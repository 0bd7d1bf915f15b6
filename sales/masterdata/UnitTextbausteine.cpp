/*
 * Keeps folders and text modules as one flat list of objects, linked only by parent keys, and
 * mirrors changes to it into two tables. Apart from cutting, which touches memory alone, a change
 * is written and committed first and applied to the objects afterwards, so a throwing statement
 * leaves the list as it was. The shown entries, the current folder and the edited object are plain
 * pointers to objects the list owns, so code that removes objects has to refresh them.
 */
#include "UnitTextbausteine.h"

#include <algorithm>
#include <set>

#include "UnitDMMain.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

using masterdata::TParams;

namespace {

// An entry without a parent has an empty key in memory but is written as NULL.
db::TValue KeyOrNull(const std::string& key) {
  if (key.empty()) return {};
  return key;
}

}  // namespace

TTextbausteine::TTextbausteine(TDMMain& dm)
    : IBTransaction1(&dm.IBDatabase1, {db::TIsolation::ReadCommitted, false}), dm_(dm) {
  IBTransaction1.Start();
}

TTextbausteine::~TTextbausteine() {
  // An exception leaving a destructor would end the program, so a failed commit is swallowed here.
  try {
    if (IBTransaction1.Active()) IBTransaction1.Commit();
  } catch (...) {
    // the transaction's destructor rolls back what could not be committed
  }
}

// Retaining keeps the transaction active, so the next statement can run without another Start.
void TTextbausteine::Commit() { IBTransaction1.CommitRetaining(); }

// The returned pointer survives growth of the vector, since only the owning pointers move; it ends
// when the object is erased or Load clears the list.
TTxtData* TTextbausteine::Add(std::unique_ptr<TTxtData> data) {
  objects_.push_back(std::move(data));
  return objects_.back().get();
}

void TTextbausteine::Load() {
  objects_.clear();
  items_.clear();
  current_ = edited_ = nullptr;
  db::TStatement q(&IBTransaction1);
  for (bool row = masterdata::Open(q, "select * from  T_TXT_KAT", {}); row; row = q.Fetch()) {
    auto d = std::make_unique<TTxtData>();
    // Find and ShowFolder compare keys as plain strings, so trailing blanks would break the link
    // between an entry and its parent.
    d->ID = masterdata::TrimRight(q.Field("ID").AsString());
    d->IsFolder = true;
    d->Name = q.Field("KAT_NAME").AsString();
    d->Parent = masterdata::TrimRight(q.Field("PARENT").AsString());
    Add(std::move(d));
  }
  q.Close();
  for (bool row = masterdata::Open(q, "select * from T_TXT where VORGANG_ID is null", {}); row; row = q.Fetch()) {
    auto d = std::make_unique<TTxtData>();
    d->ID = masterdata::TrimRight(q.Field("ID").AsString());
    d->Name = q.Field("KURZTEXT").AsString();
    d->Text = q.Field("TEXT").AsString();
    d->Parent = masterdata::TrimRight(q.Field("KATEGORIE").AsString());
    Add(std::move(d));
  }
  q.Close();
  ShowFolder("");
}

TTxtData* TTextbausteine::Find(const std::string& id) const {
  for (const auto& o : objects_)
    if (o->ID == id) return o.get();
  return nullptr;
}

// Rebuilds items_ by scanning all objects for a matching parent. The "..." entry goes to the front
// wherever its folder stands in the list; the empty key gets none. An unknown key leaves no
// current folder.
std::vector<TTxtItem> TTextbausteine::ShowFolder(const std::string& key) {
  items_.clear();
  current_ = key.empty() ? nullptr : Find(key);
  for (const auto& o : objects_) {
    if (!key.empty() && o->ID == key) items_.insert(items_.begin(), TTxtItem{o.get(), true, "..."});
    else if (o->Parent == key) items_.push_back(TTxtItem{o.get(), false, o->Name});
  }
  return items_;
}

void TTextbausteine::Open(const TTxtItem& item) {
  if (!item.Data) return;
  if (item.Up) {
    edited_ = nullptr;
    ShowFolder(item.Data->Parent);
  } else if (item.Data->IsFolder) {
    // item may refer to an element of items_, which ShowFolder clears, so the pointer is taken out
    // first.
    TTxtData* folder = item.Data;
    ShowFolder(folder->ID);
    // The folder is remembered here, but SaveText refuses folders, so no RTF can be written to it.
    edited_ = folder;
  } else {
    edited_ = item.Data;
  }
}

// The NULL in VORGANG_ID is what makes Load pick the row up again.
void TTextbausteine::InsertText(const TTxtData& d) {
  db::TStatement s(&IBTransaction1);
  masterdata::Exec(s,
                   "insert into T_TXT (ID, VORGANG_ID, VORGANGZEILE_ID, KATEGORIE, KURZTEXT, TEXT) values (:ID, "
                   ":VORGANG_ID, :VORGANGZEILE_ID, :KATEGORIE, :KURZTEXT, :TEXT)",
                   {{"ID", std::string(d.ID)},
                    {"VORGANG_ID", {}},
                    {"VORGANGZEILE_ID", {}},
                    {"KATEGORIE", KeyOrNull(d.Parent)},
                    {"KURZTEXT", d.Name},
                    {"TEXT", d.Text.empty() ? db::TValue{} : db::TValue{d.Text}}});
  Commit();
}

void TTextbausteine::UpdateText(const TTxtData& d) {
  db::TStatement s(&IBTransaction1);
  masterdata::Exec(s,
                   "update T_TXT set ID = :ID, VORGANG_ID = :VORGANG_ID, VORGANGZEILE_ID = :VORGANGZEILE_ID, "
                   "KATEGORIE = :KATEGORIE, KURZTEXT = :KURZTEXT, TEXT = :TEXT where ID = :OLD_ID",
                   {{"ID", std::string(d.ID)},
                    {"VORGANG_ID", {}},
                    {"VORGANGZEILE_ID", {}},
                    {"KATEGORIE", KeyOrNull(d.Parent)},
                    {"KURZTEXT", d.Name},
                    {"TEXT", d.Text},
                    {"OLD_ID", std::string(d.ID)}});
  Commit();
}

void TTextbausteine::UpdateFolder(const TTxtData& d) {
  db::TStatement s(&IBTransaction1);
  masterdata::Exec(s, "update T_TXT_KAT set ID = :ID, KAT_NAME = :KAT_NAME, PARENT = :PARENT where ID = :OLD_ID",
                   {{"ID", std::string(d.ID)},
                    {"KAT_NAME", d.Name},
                    {"PARENT", KeyOrNull(d.Parent)},
                    {"OLD_ID", std::string(d.ID)}});
  Commit();
}

// The object joins the list only after the insert is committed; if that throws, the unique_ptr
// frees it.
TTxtData* TTextbausteine::NewFolder(const std::string& name) {
  auto d = std::make_unique<TTxtData>();
  d->ID = dm_.GetNewID();
  d->IsFolder = true;
  d->Name = name;
  d->Parent = current_ ? current_->ID : TUID();
  db::TStatement s(&IBTransaction1);
  masterdata::Exec(s, "insert into T_TXT_KAT (ID, KAT_NAME, PARENT) values (:ID, :KAT_NAME, :PARENT)",
                   {{"ID", std::string(d->ID)}, {"KAT_NAME", d->Name}, {"PARENT", KeyOrNull(d->Parent)}});
  Commit();
  TTxtData* added = Add(std::move(d));
  ShowFolder(current_ ? std::string(current_->ID) : std::string());
  return added;
}

TTxtData* TTextbausteine::NewText(const std::string& name) {
  if (!current_) return nullptr;
  auto d = std::make_unique<TTxtData>();
  d->ID = dm_.GetNewID();
  d->Name = name;
  d->Parent = current_->ID;
  InsertText(*d);
  TTxtData* added = Add(std::move(d));
  ShowFolder(current_->ID);
  return added;
}

void TTextbausteine::Rename(TTxtData* data, const std::string& name) {
  if (!data || name.empty() || name == data->Name) return;
  // The update works on a copy, so the object keeps its old name if the write throws.
  TTxtData changed = *data;
  changed.Name = name;
  if (data->IsFolder) UpdateFolder(changed);
  else UpdateText(changed);
  data->Name = name;
  // Captions are patched in place, without rebuilding the view; a "..." entry for the same folder
  // keeps its dots.
  for (auto& item : items_)
    if (item.Data == data && !item.Up) item.Caption = name;
}

void TTextbausteine::Delete(TTxtData* data) {
  if (!data) return;
  // Copied, because data is freed before the parent is shown.
  const std::string shown = data->Parent;
  // the folder and everything below it
  std::set<std::string> folders{data->ID};
  if (data->IsFolder) {
    // A sub-folder can stand before its parent in the list, so one pass is not enough. With C in
    // B, B in A and the order C, B, A, deleting A adds B in the first pass, C in the second and
    // nothing in the third, which ends the loop.
    for (bool grew = true; grew;) {
      grew = false;
      for (const auto& o : objects_)
        if (o->IsFolder && folders.count(o->Parent) && folders.insert(o->ID).second) grew = true;
    }
  }
  db::TStatement s(&IBTransaction1);
  if (data->IsFolder) {
    for (const auto& o : objects_) {
      if (!folders.count(o->Parent) || o->IsFolder) continue;
      masterdata::Exec(s, "delete from T_TXT where ID = :OLD_ID", {{"OLD_ID", std::string(o->ID)}});
    }
    for (const std::string& id : folders)
      masterdata::Exec(s, "delete from T_TXT_KAT where ID = :OLD_ID", {{"OLD_ID", id}});
  } else {
    masterdata::Exec(s, "delete from T_TXT where ID = :OLD_ID", {{"OLD_ID", std::string(data->ID)}});
  }
  Commit();
  const bool isFolder = data->IsFolder;  // data goes with the erase below
  // Compares the address and keys only and never reads through data, because the erase may already
  // have freed it while later objects are tested.
  auto gone = [&, data](const std::unique_ptr<TTxtData>& o) {
    return o.get() == data || (isFolder && (folders.count(o->ID) || folders.count(o->Parent)));
  };
  // Must run before the erase, while edited_ can still be matched to a living object.
  if (edited_ && std::any_of(objects_.begin(), objects_.end(),
                             [&](const auto& o) { return o.get() == edited_ && gone(o); }))
    edited_ = nullptr;
  std::erase_if(objects_, gone);
  ShowFolder(shown);
}

// Takes a snapshot, so later edits or deletion of the original don't affect it, and it can be
// pasted repeatedly. A pending cut is dropped even when a folder is refused.
bool TTextbausteine::Copy(TTxtData* data) {
  cut_.reset();
  if (!data) return true;
  if (data->IsFolder) return false;
  copied_ = std::make_unique<TTxtData>(*data);
  return true;
}

// Moves ownership from the list to cut_ and writes nothing; the row keeps its old parent until
// Paste. Entries below a cut folder stay in the list under its key and are reachable again once it
// is pasted.
void TTextbausteine::Cut(TTxtData* data) {
  copied_.reset();
  if (!data) return;
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& o) { return o.get() == data; });
  if (it == objects_.end()) return;
  if (edited_ == data) edited_ = nullptr;
  const std::string shown = data->Parent;
  cut_ = std::move(*it);
  objects_.erase(it);
  ShowFolder(shown);
}

TTextbausteine::TPaste TTextbausteine::Paste(const TTxtItem* selected) {
  TTxtData* target = (selected && selected->Data && selected->Data->IsFolder) ? selected->Data : current_;
  const std::string targetKey = target ? std::string(target->ID) : std::string();
  if (copied_) {
    if (!target) return TPaste::NeedsFolder;
    auto d = std::make_unique<TTxtData>();
    d->ID = dm_.GetNewID();
    d->Name = copied_->Name;
    d->Text = copied_->Text;
    d->Parent = target->ID;
    InsertText(*d);
    Add(std::move(d));
    ShowFolder(targetKey);
    return TPaste::Done;
  }
  if (!cut_) return TPaste::Nothing;
  // A folder may be pasted without a target: the empty key then puts it at the top level.
  if (!cut_->IsFolder && !target) return TPaste::NeedsFolder;
  TTxtData moved = *cut_;
  moved.Parent = targetKey;
  if (moved.IsFolder) UpdateFolder(moved);
  else UpdateText(moved);
  cut_->Parent = targetKey;
  // Moving empties cut_, so a second paste yields Nothing; if the update above throws, the cut
  // item is still held.
  Add(std::move(cut_));
  ShowFolder(targetKey);
  return TPaste::Done;
}

bool TTextbausteine::SaveText(const std::string& rtf) {
  // Unchanged text returns early and costs no write or commit.
  if (!edited_ || edited_->IsFolder || rtf == edited_->Text) return false;
  TTxtData changed = *edited_;
  changed.Text = rtf;
  UpdateText(changed);
  edited_->Text = rtf;
  return true;
}

}  // namespace kelmoria
