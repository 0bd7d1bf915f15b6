#pragma once
// The article deletion wizard: stock, open purchase orders, record lock,
// children and copies in orders, each explained on its step; stock or
// open purchase orders stop it; finishing deletes the children, then the
// article, in one transaction (copies in orders stay).

#include <memory>
#include <string>

#include "UnitFormWizzard.h"

class QFrame;
class QLabel;
class QTableView;

namespace kelmoria {

class TDMArtikel;
class TDMMain;
namespace memtable {
class TMemTableModel;
}

class TFormArtikelLoeschenWizzard : public TFormWizzard {
  Q_OBJECT
 public:
  explicit TFormArtikelLoeschenWizzard(TDMMain& dm, QWidget* owner = nullptr);
  ~TFormArtikelLoeschenWizzard() override;

  void Init(const std::string& artikelID);
  void done(int r) override;

  bool Lagerbestand = false, OffeneBestellungen = false, Gesperrt = false, HatKinder = false, InVorgaengen = false;
  QFrame* Panels[7];
  QLabel* Texte[7];
  QLabel* LabelSperrBenutzer;
  QTableView *GridKinder, *GridVorgaenge;
  // Shows a failed deletion; tests catch it.
  std::function<void(const std::exception& e)> ShowError;

 protected:
  void InitSteps() override {}
  bool StopsAt(int step) const override;

 private:
  std::unique_ptr<TDMArtikel> FArtikel;
  std::string FID;
  memtable::TMemTableModel *kinder_ = nullptr, *vorgaenge_ = nullptr;
};

}  // namespace kelmoria
