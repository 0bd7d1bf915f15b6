#pragma once
// Address lookup field with a "..." button: the master addresses of the
// admitted types, searched by address number; the button opens the
// selection dialog "Adressauswahl". Searching uses the frame's own address
// module and transaction, never the caller's.

#include <QAbstractTableModel>
#include <QComboBox>
#include <QWidget>

#include <functional>

#include <memory>
#include <string>

#include "UnitConfig.h"

class QToolButton;

namespace kelmoria {

class TDMAdr;
class TDMMain;

// The drop-down rows: ADRESSNUMMER, MATCHCODE, NAME, ANSCHRIFT, TELEFON;
// Qt::UserRole of every column is the address ID.
class TAdressSucheModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TAdressSucheModel(TDMAdr& adr, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  void Reload();

 private:
  TDMAdr& adr_;
};

// A combo box that asks its host before it drops down.
class TLookupCombo : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  void showPopup() override;
  std::function<void()> BeforeDropDown;
};

class TFrameAdressSuche : public QWidget {
  Q_OBJECT
 public:
  TFrameAdressSuche(TDMMain& dm, QWidget* parent = nullptr);
  ~TFrameAdressSuche() override;

  // Bit n admits ADR_TYP n (n = 0 .. 3).
  static std::string TypBedingung(int adrTypen);
  void Reset();
  void SetAdrTypen(int adrTypen);
  int AdrTypen() const { return adrTypen_; }
  const std::string& TypCondition() const { return typBedingung_; }
  // Opens the lookup with the condition, master addresses only, no locked ones.
  void OpenSuche(const std::string& condition);
  bool IsOpen() const { return open_; }
  void SetSuchtext(const QString& text);
  void Locate(const std::string& adrID);
  // The address the lookup stands on; empty when none.
  TUID GetAdrID() const;
  // No address chosen (the lookup field empty).
  void Clear();
  // The "..." button.
  void ButtonClick();

  QComboBox* wwDBLookupCombo1;
  QToolButton* Button;
  std::unique_ptr<TDMAdr> DMAdr;
  TAdressSucheModel* Model;

 signals:
  // After every change of the chosen address (hosts attach their handlers).
  void AdresseChanged();

 private:
  void EnsureOpen();
  TDMMain& dm_;
  int adrTypen_ = 12;
  std::string typBedingung_;
  bool open_ = false;
};

}  // namespace kelmoria
