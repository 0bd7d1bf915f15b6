#pragma once
// The data side of the text-module window: folders (T_TXT_KAT) and text
// modules (T_TXT rows without a document) as one object list, the folder
// being shown, and the copy, cut and paste rules. Every change is written
// and committed (retaining) at once in the window's own transaction.

#include <memory>
#include <string>
#include <vector>

#include "Database.h"
#include "UnitConfig.h"

namespace kelmoria {

class TDMMain;

struct TTxtData {
  TUID ID;
  bool IsFolder = false;
  std::string Name;  // KAT_NAME or KURZTEXT
  std::string Text;  // the stored RTF of a text module
  TUID Parent;       // PARENT of a folder, KATEGORIE of a text module
};

// One entry of the list view: the "..." entry leads up from the folder it stands for.
struct TTxtItem {
  TTxtData* Data = nullptr;
  bool Up = false;
  std::string Caption;
};

class TTextbausteine {
 public:
  explicit TTextbausteine(TDMMain& dm);
  // Commits the transaction when it is still active.
  ~TTextbausteine();

  void Load();
  // Makes the folder (none for the empty key) the current one; its content.
  std::vector<TTxtItem> ShowFolder(const std::string& key);
  const std::vector<TTxtItem>& Items() const { return items_; }
  TTxtData* CurrentFolder() const { return current_; }
  TTxtData* Find(const std::string& id) const;
  const std::vector<std::unique_ptr<TTxtData>>& Objects() const { return objects_; }

  // Opening an item: "..." shows the parent of its folder, a folder shows
  // itself; both leave nothing to edit. A text module becomes the edited one.
  void Open(const TTxtItem& item);
  TTxtData* Edited() const { return edited_; }
  // Nothing is edited any more (its text could not be shown).
  void StopEditing() { edited_ = nullptr; }

  TTxtData* NewFolder(const std::string& name);
  // None without a current folder (text modules live only inside folders).
  TTxtData* NewText(const std::string& name);
  // Empty names and unchanged names are ignored.
  void Rename(TTxtData* data, const std::string& name);
  // A folder goes with its sub-folders and their text modules. Shows the
  // folder that held it.
  void Delete(TTxtData* data);

  // False for a folder ("Ordner Kopieren nicht implementiert.").
  bool Copy(TTxtData* data);
  void Cut(TTxtData* data);
  enum class TPaste { Nothing, NeedsFolder, Done };
  // The target is the selected folder (the "..." entry: the folder it
  // stands for), else the current folder.
  TPaste Paste(const TTxtItem* selected);
  const TTxtData* CopiedItem() const { return copied_.get(); }
  const TTxtData* CutItem() const { return cut_.get(); }

  // Writes the editor's RTF into the edited text module when it differs
  // from the stored text; true when written.
  bool SaveText(const std::string& rtf);

  db::TTransaction IBTransaction1;

 private:
  void InsertText(const TTxtData& data);
  void UpdateText(const TTxtData& data);
  void UpdateFolder(const TTxtData& data);
  void Commit();
  TTxtData* Add(std::unique_ptr<TTxtData> data);

  TDMMain& dm_;
  std::vector<std::unique_ptr<TTxtData>> objects_;
  std::vector<TTxtItem> items_;
  TTxtData* current_ = nullptr;
  TTxtData* edited_ = nullptr;
  std::unique_ptr<TTxtData> copied_;
  std::unique_ptr<TTxtData> cut_;
};

}  // namespace kelmoria
