#pragma once
// "Faktura zuweisen": the article lines without planner graphic; the user
// picks the one the graphic is assigned to.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "DelphiTypes.h"
#include "MemTable.h"
#include "UnitVorgangTypes.h"

class QPushButton;
class QTableView;

namespace kelmoria {

class TFormFakturaZuweisen : public QDialog {
  Q_OBJECT
 public:
  explicit TFormFakturaZuweisen(QWidget* parent = nullptr);
  ~TFormFakturaZuweisen() override;
  void AddZeile(const std::string& vzID, const std::string& artID, const std::string& position,
                const std::string& herst, const std::string& artikelnummer, const std::string& beschreibung,
                Currency listenpreis, Currency vkPreis);
  std::string GetVZID() const;
  std::string GetArtID() const;
  // A rich text as one line: line breaks become blanks, cut to 500 characters.
  static std::string EinzeiligerText(const std::string& richText);

  memtable::TMemTable JvMemoryData1;
  QTableView* wwDBGrid1;
  QPushButton *BtnOK, *BtnAbbrechen;

 protected:
  void showEvent(QShowEvent* e) override;
};

// The dialog for TVorgangDialogs::FakturaZuweisen: index of the chosen line.
std::optional<std::size_t> ShowFakturaZuweisen(QWidget* parent, const std::vector<TFakturaKandidat>& lines);

}  // namespace kelmoria
