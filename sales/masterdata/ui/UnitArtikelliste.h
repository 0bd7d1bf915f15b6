#pragma once
// The article list as a child window of the main window, and the
// registration of the article windows with the sales shell and the article
// module.

#include <functional>
#include <string>

#include "UnitAbstractChildForm.h"
#include "UnitDMArtikel.h"

class QDialog;
class QMenuBar;

namespace kelmoria {

class TDMMain;
class TFrameArtikelliste;

class TFormArtikelliste : public TAbstractChildForm {
  Q_OBJECT
 public:
  explicit TFormArtikelliste(TDMMain& dm, QMdiArea* Area = nullptr);
  ~TFormArtikelliste() override;
  QMenuBar* GetMainMenu() const;
  // Each activation re-reads the master-article list.
  void FormActivate();

  TFrameArtikelliste* FrameArtikelliste1;
};

// The selection dialog: the chosen article's key, empty when cancelled.
TUID ArtikelAuswahl(TDMMain& dm, bool vorgangsArtikel, QWidget* parent = nullptr);
// The deletion wizard for one article: true when it deleted.
bool ArtikelLoeschenWizzard(TDMMain& dm, const std::string& id, QWidget* parent = nullptr);

// Fills the article module's slots for the selection and the deletion
// wizard into fenster, and the main window's "A_Artikel" view. The editor
// slot (fenster.Editor) belongs to the article editor: set it first; while
// it is empty "Neu", "Bearbeiten" and "Stückliste erstellen" stay disabled.
// "Artikel suchen" is the expert search of ArtikelSuchen.
void RegisterArtikelliste(TArtikelFenster& fenster);

// "Artikel suchen" over the article module's list (the expert search
// dialog); the filter holds until the values are cleared. Tests hand the
// dialog to a runner of their own (null: shown modally).
void ArtikelSuchen(TDMArtikel& artikel);
std::function<int(QDialog&)>& ArtikelSucheRunner();

}  // namespace kelmoria
