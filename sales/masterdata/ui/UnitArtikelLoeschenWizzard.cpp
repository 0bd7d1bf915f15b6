/*
 * Leads the user through seven pages before an article is deleted. The constructor builds the
 * pages around its own article module and calls BeginLoeschen, and the destructor calls
 * EndLoeschen, so the checks and the deletion lie between the two. Init must follow the
 * constructor: it stores the id, queries the module once per check and keeps each answer as a flag
 * and a page text. StopsAt and done read those flags, and done runs the deletion when the dialog
 * is closed with mrOk.
 */
#include "UnitArtikelLoeschenWizzard.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "MemTableModel.h"
#include "TranslateWidgets.h"
#include "UnitDMArtikel.h"
#include "UnitDialogHelpers.h"
#include "UnitStandardLook.h"
#include "QtText.h"

namespace kelmoria {

namespace {
}  // namespace

TFormArtikelLoeschenWizzard::TFormArtikelLoeschenWizzard(TDMMain& dm, QWidget* owner)
    : TFormWizzard(owner), FArtikel(std::make_unique<TDMArtikel>(dm)) {
  setObjectName(QStringLiteral("FormArtikelLoeschenWizzard"));
  setWindowTitle(T("Artikel löschen"));
  setModal(true);
  ShowError = [this](const std::exception& e) { ShowException(e, this); };
  QWidget* area = StepArea();
  // The index counts from 0, while the object names and the step numbers in StopsAt count from 1.
  // So i == 3 builds Panel4, the lock page, and the stock text in Texte[1] belongs to step 2.
  for (int i = 0; i < 7; ++i) {
    Panels[i] = new QFrame(area);
    Panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
    auto* l = new QVBoxLayout(Panels[i]);
    if (i == 3) {
      l->addWidget(new QLabel(T("Artikeldatensatz durch folgenden Benutzer gesperrt:"), Panels[i]));
      LabelSperrBenutzer = new QLabel(Panels[i]);
      LabelSperrBenutzer->setObjectName(QStringLiteral("LabelSperrBenutzer"));
      QFont f = LabelSperrBenutzer->font();
      f.setBold(true);
      LabelSperrBenutzer->setFont(f);
      l->addWidget(LabelSperrBenutzer);
    }
    Texte[i] = new QLabel(Panels[i]);
    Texte[i]->setWordWrap(true);
    l->addWidget(Texte[i]);
    if (i == 4) {
      l->addWidget(new QLabel(T("Liste der untergeordneten Artikel:"), Panels[i]));
      GridKinder = new QTableView(Panels[i]);
      GridKinder->setObjectName(QStringLiteral("wwDBGrid1"));
      // The model works on the module's own table, so nothing is copied into the grid here. Column
      // numbers follow the order of this field list: 0 is ARTIKELNUMMER_E, 1 is MATCHCODE.
      // Changing the list means changing the titles and widths below with it.
      kinder_ = new memtable::TMemTableModel(FArtikel->Unterartikel, {"ARTIKELNUMMER_E", "MATCHCODE"}, this);
      kinder_->SetTitle(0, T("Artikelnummer"));
      kinder_->SetTitle(1, T("Matchcode"));
      kinder_->SetReadOnly(true);
      GridKinder->setModel(kinder_);
      SetGridStyle(GridKinder, false);
      GridKinder->verticalHeader()->hide();
      // Widths can only be set once the model is attached, since a view without a model has no
      // columns to resize.
      GridKinder->setColumnWidth(0, 200);
      GridKinder->setColumnWidth(1, 200);
      l->addWidget(GridKinder, 1);
    }
    if (i == 5) {
      l->addWidget(new QLabel(T("Liste der Vorgänge, in denen der Artikel vorhanden ist:"), Panels[i]));
      GridVorgaenge = new QTableView(Panels[i]);
      GridVorgaenge->setObjectName(QStringLiteral("wwDBGrid2"));
      vorgaenge_ = new memtable::TMemTableModel(FArtikel->ArtikelInVorgaengen, {"VORGANGSNUMMER", "MATCHCODE", "TITEL"},
                                                this);
      vorgaenge_->SetTitle(0, T("Vorgangsnummer"));
      vorgaenge_->SetTitle(1, T("Matchcode"));
      vorgaenge_->SetTitle(2, T("Titel"));
      vorgaenge_->SetReadOnly(true);
      GridVorgaenge->setModel(vorgaenge_);
      SetGridStyle(GridVorgaenge, false);
      GridVorgaenge->verticalHeader()->hide();
      GridVorgaenge->setColumnWidth(0, 140);
      GridVorgaenge->setColumnWidth(1, 160);
      GridVorgaenge->setColumnWidth(2, 200);
      l->addWidget(GridVorgaenge, 1);
    }
    // The two grid pages give the spare height to their table through stretch factor 1; the others
    // need a stretch at the end so that their text stays at the top.
    if (i != 4 && i != 5) l->addStretch();
  }
  // Only the first and last texts are fixed. The five between them depend on the article and stay
  // empty until Init.
  Texte[0]->setText(T("Dieser Assistent wird Ihnen helfen einen Artikel zu löschen! Folgen Sie einfach den "
                      "Anweisungen auf dem Bildschirm. Klicken Sie auf \"Weiter\" um einen Artikel zu löschen."));
  Texte[6]->setText(T("Klicken Sie auf \"Weiter\" um den Artikel endgültig zu löschen."));
  // The pointer pair is the range of all seven array elements, in page order. The title list in
  // Init has to keep the same count and order.
  SetPages({Panels, Panels + 7});
  resize(760, 440);
  FormCreate();
  ApplyStandardLook(this);
  FArtikel->BeginLoeschen();
  ShowStep();
}

// A destructor must not let an exception out, as that would end the program, so a failing
// EndLoeschen is swallowed.
TFormArtikelLoeschenWizzard::~TFormArtikelLoeschenWizzard() {
  try {
    FArtikel->EndLoeschen();
  } catch (const std::exception&) {
    // the reads end with the module
  }
}

void TFormArtikelLoeschenWizzard::Init(const std::string& artikelID) {
  FID = TUID(artikelID).str();
  // One title for each panel: the fourth, "Datensatzsperre", names Panels[3].
  FrameWizzardSteps1->SetSteps({T("Artikel löschen"), T("Lagerbestand"), T("offene BL"), T("Datensatzsperre"),
                                T("Stücklistenartikel"), T("Vorgangsartikel"), T("Fertigstellen")});
  // Only a positive stock blocks. A stock of 3 sets the flag, 0 or -2 does not, unlike the open
  // order quantity below, where -2 blocks too.
  Lagerbestand = FArtikel->GetLagerbestand(FID) > 0;
  Texte[1]->setText(Lagerbestand ? T("Artikel kann nicht gelöscht werden! Es gibt noch Lagerbestände. Klicken Sie auf "
                                     "Abbrechen, um den Assistent zu schließen.")
                                 : T("Keine Lagerbestände vorhanden. Klicken Sie auf Weiter um fortzufahren."));
  // negative differences block as well
  OffeneBestellungen = FArtikel->GetOffeneBestellmenge(FID) != 0;
  Texte[2]->setText(OffeneBestellungen
                        ? T("Artikel kann nicht gelöscht werden! Es gibt noch offene Bestellungen. Klicken Sie auf "
                            "Abbrechen, um den Assistent zu schließen.")
                        : T("Keine offenen Bestellungen. Klicken Sie auf Weiter um fortzufahren."));
  // One query serves both purposes: the returned user is shown in bold on the page, and a
  // non-empty name means locked. A lock does not stop the wizard, it only changes the text.
  const std::string sperre = FArtikel->GetSperrBenutzer(FID);
  LabelSperrBenutzer->setText(QString::fromStdString(sperre));
  Gesperrt = !sperre.empty();
  Texte[3]->setText(Gesperrt ? T("Artikel wird zur Zeit von einem anderen Benutzer bearbeitet und ist somit gesperrt. "
                                 "Klicken Sie auf \"Weiter\" um den Datensatz zu entsperren und den Artikel trotzdem "
                                 "zu löschen.")
                             : T("Es liegt keine Datensatzsperre vor. Klicken Sie auf Weiter um fortzufahren."));
  // Like the lock, children and copies in orders are only announced. StopsAt ignores HatKinder and
  // InVorgaengen, so the user can go on past both pages.
  HatKinder = FArtikel->HatUnterartikel(FID);
  Texte[4]->setText(HatKinder ? T("Dem zu löschenden Artikel sind noch Artikel zugeordnet. Evtl. ist es ein "
                                  "Stücklistenartikel! Um den Artikel zu löschen müssen zuerst die untergeordneten "
                                  "Artikel gelöscht werden. Klicken Sie auf \"Weiter\" um die Artikel zu löschen.")
                              : T("Dem zu löschenden Artikel sind keine Artikel zugeordnet. Klicken Sie auf Weiter um "
                                  "fortzufahren."));
  InVorgaengen = FArtikel->IstInVorgaengen(FID);
  Texte[5]->setText(InVorgaengen ? T("Eine Kopie dieses Artikels wird in mindestens einem Vorgang verwendet! Klicken "
                                     "Sie auf \"Weiter\" um den Artikel trotzdem zu löschen. (Die Vorgangsartikel "
                                     "werden NICHT gelöscht.)")
                                 : T("Artikel wird in keinem Vorgang verwendet. Klicken Sie auf Weiter um "
                                     "fortzufahren."));
  // The constructor has already shown a page while all flags were still false. It is shown again
  // now that flags and texts belong to this article.
  ShowStep();
}

// Stock or an open purchase order leaves only cancel.
bool TFormArtikelLoeschenWizzard::StopsAt(int step) const {
  // Steps count from 1 here: step 2 is the stock page, step 3 the open purchase orders. Inserting
  // a page before them means moving these numbers as well as the panel indexes.
  return (step == 2 && Lagerbestand) || (step == 3 && OffeneBestellungen);
}

void TFormArtikelLoeschenWizzard::done(int r) {
  if (r == mrOk) {
    try {
      // Returning without the base call keeps the dialog open. The flags are tested again here, so
      // that an mrOk arriving by another way than the pages cannot delete a blocked article. They
      // hold the state Init found.
      if (Lagerbestand || OffeneBestellungen) return;
      FArtikel->Loeschen(FID);
    } catch (const std::exception& e) {
      ShowError(e);
      return;  // stays open, nothing deleted
    }
  }
  // Reached after a successful deletion or with any result other than mrOk, so cancelling closes
  // the wizard without touching the article.
  TFormWizzard::done(r);
}

}  // namespace kelmoria
