// The address editor driven on real widgets over a real tenant: new
// addresses with their defaults, save and reopen, the type and number
// fields, record locks between two connections, the postal marks, the
// counter, contacts in charge of a project, the reload on reactivation,
// over-long texts and the similar-address check.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QPixmap>
#include <QTimer>

#include <cstdlib>
#include <map>

#include "MasterdataTestSupport.h"
#include "EditorKeys.h"
#include "UnitAdrRabatte.h"
#include "UnitAdressEdit.h"
#include "UnitAnschriftEdit.h"
#include "UnitDMAdr.h"
#include "UnitDMKontakt.h"
#include "UnitFrameAdressEdit.h"
#include "UnitFrameAnschriftenEdit.h"
#include "UnitFrameAnschriftenUebersicht.h"
#include "UnitFrameKontakte.h"
#include "UnitFrameRechnungsLieferAnschrift.h"
#include "UnitMessages.h"
#include "SalesMasterdataUiSlots.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Base of the editor tests. A test hands Editor() a callback that works on the real widgets while
// the window is shown, then compares the database through Q(). Messages land in errors instead of
// on screen, and everything the editor would ask of the outside goes through the global AdrEditor
// slots, which a test fills before it opens the window.
class AdressEditTest : public MasterdataDbTest {
 protected:
  // The slots are emptied before ShowError is set, so no hook of an earlier test stays in place.
  // "anna" is the name the lock tests later expect in BEARBEITER.
  void SetUp() override {
    MasterdataDbTest::SetUp();
    qvoConfig->AktUser = "anna";
    SalesMasterdataUiSlots().AdrEditor = {};
    SalesMasterdataUiSlots().AdrEditor.ShowError = [this](QWidget*, const std::string& t) { errors.push_back(t); };
  }
  // The hooks hold this and locals of the finished test by reference. They must be gone before the
  // fixture is destroyed, or a later dialog would call into dead objects.
  void TearDown() override {
    SalesMasterdataUiSlots().AdrEditor = {};
    MasterdataDbTest::TearDown();
  }
  // Runs the editor on the key (empty: new); drive works on the shown window and ends it.
  bool Editor(const std::string& id, const std::function<void(TFormAdressEdit&)>& drive, TAdresstyp typ = adKunde) {
    // Stands in for the modal loop: the window is shown, driven synchronously and its result
    // returned. The hook refers to drive and typ of this call and stays in the slot after Editor()
    // returns. Code that opens an editor without Editor() therefore has to replace or clear
    // RunDialog first.
    SalesMasterdataUiSlots().AdrEditor.RunDialog = [&](QDialog* d) {
      d->show();
      QApplication::processEvents();
      // The postal-address dialog comes through the same slot, nested inside a running drive, so
      // it has to be told apart before the editor form. With no anschrift callback set it is
      // simply rejected.
      if (auto* dialog = dynamic_cast<TFormAnschriftEdit*>(d)) {
        if (anschrift) anschrift(*dialog);
        if (d->isVisible()) d->reject();
        return d->result();
      }
      auto* form = dynamic_cast<TFormAdressEdit*>(d);
      // Events have been processed by now, so a window that closed itself while opening is not
      // driven, and a test can detect that from its callback not having run.
      if (form && d->isVisible()) drive(*form);
      // A callback that leaves the window open ends as a cancel. Tests that expect Editor() to
      // return true must therefore close the window through BitBtn1 themselves.
      if (d->isVisible()) d->reject();
      return d->result();
    };
    return id.empty() ? ShowNeueAdresseEditor(nullptr, typ, dm_.get()) : ShowAdresseEditor(nullptr, TUID(id), dm_.get());
  }
  // setText() alone emits neither textEdited nor editingFinished, so both are sent by hand in the
  // order a user's typing would cause. Without them, handlers that react to input or to leaving
  // the field would not run.
  static void Type(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->textEdited(text);
    emit e->editingFinished();
  }
  // The entries carry the type's number as text, hence the conversion before findData.
  // setCurrentIndex() does not emit activated, which Qt reserves for a user's choice, so it is
  // emitted here. The assertion leaves only this helper; the calling test goes on.
  static void ChooseTyp(TFrameAdressEdit& f, TAdresstyp typ) {
    const int i = f.ComboTyp->findData(QString::number(typ));
    ASSERT_GE(i, 0);
    f.ComboTyp->setCurrentIndex(i);
    emit f.ComboTyp->activated(i);
  }
  // Collects over the whole test, across several editors. A test that runs cases in a loop and
  // counts messages per case has to clear it at the start of each pass.
  std::vector<std::string> errors;
  // All messages shown, for failure output (the list may be empty).
  std::string Errors() const {
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    return all;
  }
  // Drives the postal-address dialog when the editor opens it.
  std::function<void(TFormAnschriftEdit&)> anschrift;
};

// The matchcode expected from CreateAdresse: the first 30 characters, counted as QChars and not as
// UTF-8 bytes, with only a to z raised. "Möbelwerk Schreinerei Holz und Partner GmbH" gives
// "MöBELWERK SCHREINEREI HOLZ UND", the ö staying small.
std::string Upper30(const std::string& s) {
  QString q = QString::fromStdString(s).left(30);
  for (QChar& c : q)
    if (c >= 'a' && c <= 'z') c = c.toUpper();
  return q.toStdString();
}

// Creates addresses without any window. The first case has a name longer than 30 characters and a
// code with an umlaut, the second a short name and no code, so cutting, upper case and the missing
// T_ADR_FOS row are each met once.
TEST_F(AdressEditTest, CreateAdresseStoresTypeNumberCodeNameAndMatchcode) {
  struct TCase {
    TAdresstyp typ;
    std::string fos, name, storedFos;
  };
  const std::vector<TCase> cases = {
      {adLieferant, "hmö", "Möbelwerk Schreinerei Holz und Partner GmbH", "HMÖ"},
      {adKunde, "", "kurz", ""},
  };
  for (const auto& c : cases) {
    // Read before the create, because the new address is expected to take exactly this number;
    // afterwards the next free one would be a different number.
    const std::string expectedNummer = dm_->GetNextAdressnummer(c.typ);
    const TUID id = CreateAdresse(c.typ, c.fos, c.name, dm_.get());
    ASSERT_FALSE(id.empty()) << c.name;
    const std::string where = " from T_ADR where ID = '" + id.str() + "'";
    EXPECT_EQ(Q("select ADR_TYP" + where), std::to_string(c.typ));
    EXPECT_EQ(Q("select ADRESSNUMMER" + where), expectedNummer);
    EXPECT_EQ(Q("select MATCHCODE" + where), Upper30(c.name));
    EXPECT_EQ(Q("select coalesce(BEARBEITER, '-')" + where), "-");
    EXPECT_EQ(Q("select NAME1 from T_ADR_ANSCHRIFTEN where ADR_ID = '" + id.str() + "'"), c.name);
    // The left join keeps the address row when it has no code, and coalesce turns the missing code
    // into the empty string that the second case expects.
    EXPECT_EQ(Q("select coalesce(max(f.FOS), '') from T_ADR a left join T_ADR_FOS f on f.ID = a.ADR_FOS_ID where a.ID = '" +
                id.str() + "'"),
              c.storedFos);
  }
  EXPECT_TRUE(errors.empty());
}

// Two rounds on one address: the first saves it as new, the second reopens it by its key and reads
// the widgets. The lock column is looked at during the second round and again after it.
TEST_F(AdressEditTest, ANewAddressIsSavedAndItsValuesAreThereWhenReopened) {
  std::string id;
  const bool ok = Editor("", [&](TFormAdressEdit& w) {
    auto& f = *w.FrameAdressEdit1;
    EXPECT_EQ(w.windowTitle().toStdString(), "Adresse - neu");
    EXPECT_TRUE(f.EditNummer->isEnabled());
    Type(f.EditMatchcode, "möbel maier");
    Type(f.FrameAnschriftEdit1->EditName1, "Möbel Maier");
    Type(f.FrameAnschriftEdit1->EditStrasse, "Hauptstraße 1");
    Type(f.EditFibu, "4711");
    f.ComboInfo[0]->setEditText("Messe");
    // The key exists before anything is saved. It is copied out here because the form is only
    // reachable inside the callback, while the queries and the second round need the key later.
    id = f.Adr().GetRecordID().str();
    w.BitBtn1->click();
  });
  ASSERT_TRUE(ok) << Errors();
  EXPECT_EQ(Q("select MATCHCODE || '|' || FIBU_NUMMER || '|' || INFO1 from T_ADR where ID = '" + id + "'"),
            "MÖBEL MAIER|4711|Messe");

  Editor(id, [&](TFormAdressEdit& w) {
    auto& f = *w.FrameAdressEdit1;
    EXPECT_EQ(w.windowTitle().toStdString(), "Adresse - bearbeiten");
    // Unlike CreateAdresse, which leaves the ö small, the input field raises umlauts too: "möbel
    // maier" comes back as "MÖBEL MAIER".
    EXPECT_EQ(f.EditMatchcode->text(), "MÖBEL MAIER");  // typed in upper case
    EXPECT_EQ(f.FrameAnschriftEdit1->EditName1->text(), "Möbel Maier");
    EXPECT_EQ(f.FrameAnschriftEdit1->EditStrasse->text(), "Hauptstraße 1");
    EXPECT_EQ(f.EditFibu->text(), "4711");
    EXPECT_EQ(f.ComboInfo[0]->currentText(), "Messe");
    // Number and type can be set only while the address is new; once it is stored both fields are
    // disabled.
    EXPECT_FALSE(f.EditNummer->isEnabled());
    EXPECT_FALSE(f.ComboTyp->isEnabled());
    // The lock is written on opening, not on saving: nothing has been changed in this round and
    // the user's name is already in the row.
    EXPECT_EQ(Q("select BEARBEITER from T_ADR where ID = '" + id + "'"), "anna");
  });
  EXPECT_EQ(Q("select coalesce(BEARBEITER, '-') from T_ADR where ID = '" + id + "'"), "-");
  EXPECT_TRUE(errors.empty());
}

TEST_F(AdressEditTest, ChoosingATypeDrawsItsNumberAndShowsTheSupplierPage) {
  Editor("", [&](TFormAdressEdit& w) {
    auto& f = *w.FrameAdressEdit1;
    const int lief = f.PageControl->indexOf(f.TabLieferanten);
    EXPECT_FALSE(f.PageControl->isTabVisible(lief));
    // The supplier type comes first so that the page is seen to appear and then to disappear again
    // with the next type. The number is compared after it was drawn, so this also requires that a
    // number shown for an unsaved address is not used up.
    for (TAdresstyp typ : {adLieferant, adKunde, adInteressent}) {
      ChooseTyp(f, typ);
      EXPECT_EQ(f.EditNummer->text().toStdString(), dm_->GetNextAdressnummer(typ)) << typ;
      EXPECT_EQ(f.Adr().Adressen.AsInteger("ADR_TYP"), typ);
      EXPECT_EQ(f.PageControl->isTabVisible(lief), typ == adLieferant) << typ;
    }
  });
}

TEST_F(AdressEditTest, AnAddressHeldByAnotherConnectionNamesTheHolderAndKeepsItsLock) {
  // A second TDMMain on the same tenant plays the other workstation. The user name is switched to
  // "bert" only while held takes the lock, then back to "anna" for the editor. held lives until
  // the end of the test, so the lock stays in force for both attempts below.
  TDMMain other;
  other.ConnectMandant(tenant_);
  qvoConfig->AktUser = "bert";
  TDMAdr held(other);
  held.OpenRecord("kunde");
  held.Edit();
  qvoConfig->AktUser = "anna";
  bool driven = false;
  EXPECT_FALSE(Editor("kunde", [&](TFormAdressEdit&) { driven = true; }));
  EXPECT_FALSE(driven);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bert"), std::string::npos) << errors[0];
  EXPECT_EQ(Q("select BEARBEITER from T_ADR where ID = 'kunde'"), "bert");

  // The same through the real modal loop: it ends by itself after the box.
  SalesMasterdataUiSlots().AdrEditor.RunDialog = nullptr;
  // The watchdog dies with the test: fired later, it would close the
  // windows of the tests after this one.
  bool watchdog = false;
  QTimer watchdogTimer;
  watchdogTimer.setSingleShot(true);
  QObject::connect(&watchdogTimer, &QTimer::timeout, [&] {
    watchdog = true;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  });
  // Ten seconds is a limit, not a wait: if the modal loop does not end, the timer rejects the open
  // dialogs and the test fails on watchdog instead of hanging.
  watchdogTimer.start(10000);
  EXPECT_FALSE(ShowAdresseEditor(nullptr, TUID("kunde"), dm_.get()));
  EXPECT_FALSE(watchdog);
  // One message from each attempt; the list is not cleared in between.
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(AdressEditTest, TheLockIsGivenBackOnEveryWayOut) {
  // Each way out runs on the same address, one after the other, so a lock left behind by one of
  // them would also disturb the next.
  const std::vector<std::pair<const char*, std::function<void(TFormAdressEdit&)>>> ways = {
      {"Abbrechen", [](TFormAdressEdit& w) { w.BitBtn2->click(); }},
      {"close button", [](TFormAdressEdit& w) { w.close(); }},
      {"OK", [](TFormAdressEdit& w) { w.BitBtn1->click(); }},
  };
  for (const auto& [name, leave] : ways) {
    Editor("kunde", [&](TFormAdressEdit& w) {
      EXPECT_EQ(Q("select BEARBEITER from T_ADR where ID = 'kunde'"), "anna") << name;
      // The name of the way is typed as accounting number so that the window has changed input in
      // all three cases. OK runs last, which is why its name is the value found in the end.
      Type(w.FrameAdressEdit1->EditFibu, name);
      leave(w);
      EXPECT_FALSE(w.isVisible()) << name;
    });
    EXPECT_EQ(Q("select coalesce(BEARBEITER, '-') from T_ADR where ID = 'kunde'"), "-") << name;
  }
  EXPECT_EQ(Q("select FIBU_NUMMER from T_ADR where ID = 'kunde'"), "OK");
  EXPECT_TRUE(errors.empty());
}

// Escape throws nothing away unasked: unchanged it closes, changed it asks
// "Möchten Sie die Änderungen speichern?" - Ja saves, Nein discards,
// Abbrechen keeps the window with the input.
TEST_F(AdressEditTest, EscapeAsksBeforeChangedInputIsLost) {
  const struct {
    const char* name;
    const char* typed;                   // into the accounting number; null: nothing
    QMessageBox::StandardButton answer;  // NoButton: no question expected
    bool open;
    const char* stored;
  } cases[] = {
      {"unchanged", nullptr, QMessageBox::NoButton, false, "-"},
      {"changed, Abbrechen", "F-1", QMessageBox::Cancel, true, "-"},
      {"changed, Nein", "F-2", QMessageBox::No, false, "-"},
      {"changed, Ja", "F-3", QMessageBox::Yes, false, "F-3"},
  };
  // The cases share one address, so their order matters: the three that store nothing expect "-"
  // and must come before "F-3" is saved.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor("kunde", [&](TFormAdressEdit& w) {
      QLineEdit* fibu = w.FrameAdressEdit1->EditFibu;
      if (c.typed) Type(fibu, QString::fromUtf8(c.typed));
      // The helper gives back the text of the question it answered, or an empty string when none
      // appeared. The unchanged case relies on that empty result.
      const QString asked = EscapeAnswering(fibu, c.answer);
      EXPECT_EQ(asked.isEmpty(), c.answer == QMessageBox::NoButton) << asked.toStdString();
      if (!asked.isEmpty()) {
        EXPECT_EQ(asked, QStringLiteral("Möchten Sie die Änderungen speichern?"));
      }
      EXPECT_EQ(w.isVisible(), c.open);
      // typed is null only in the unchanged case, which expects a closed window, so the comparison
      // below does not meet a null pointer. After "Abbrechen" the window is still open here;
      // Editor() then rejects it, so the database keeps "-" and the lock is released.
      if (c.open) {
        EXPECT_EQ(fibu->text().toStdString(), c.typed) << "the input stays";
      }
    });
    EXPECT_EQ(Q("select coalesce(FIBU_NUMMER, '-') from T_ADR where ID = 'kunde'"), c.stored);
    EXPECT_EQ(Q("select coalesce(BEARBEITER, '-') from T_ADR where ID = 'kunde'"), "-");
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(AdressEditTest, InvoiceMarkMovesToTheChosenRowAndTheCounterFollowsTheCursor) {
  Editor("kunde", [&](TFormAdressEdit& w) {
    auto& f = *w.FrameAdressEdit1;
    auto& an = f.Adr().Anschriften;
    auto* edit = f.FrameAnschriftEdit1;
    // RecNo() counts from zero, the label from one. The order of the two postal rows is not
    // assumed: if the invoice row is the first, the test goes forward to 2, otherwise back to 1,
    // and either way it lands on an-kunde2.
    const int first = an.RecNo() + 1;
    EXPECT_EQ(an.AsString("RE_ANSCHRIFT"), "J");
    EXPECT_EQ(edit->LabelAnzahl->text().toStdString(), "Anschrift " + std::to_string(first) + " von 2");
    (first == 1 ? edit->ButtonNaechste : edit->ButtonVorherige)->click();
    const int second = first == 1 ? 2 : 1;
    EXPECT_EQ(edit->LabelAnzahl->text().toStdString(), "Anschrift " + std::to_string(second) + " von 2");
    EXPECT_EQ(an.AsString("ID"), "an-kunde2");
    // The overview acts on the same cursor; the mark twice changes nothing more.
    f.FrameAnschriftUebersicht1->A_ZuRE->trigger();
    f.FrameAnschriftUebersicht1->A_ZuRE->trigger();
    int j = 0;
    // Adds one for each row carrying the mark. A result of 1 shows that the mark was taken from
    // the old row when the new one got it, and that the second trigger did not toggle it off.
    for (std::size_t i = 0; i < an.RecordCount(); ++i) j += an.RowAt(i).AsString("RE_ANSCHRIFT") == "J";
    EXPECT_EQ(j, 1);
    EXPECT_EQ(an.AsString("ID"), "an-kunde2");
    EXPECT_EQ(an.AsString("RE_ANSCHRIFT"), "J");
    f.PageControl->setCurrentWidget(f.TabUebersicht);
    f.PageControl->setCurrentWidget(f.TabAdressen);
    EXPECT_NE(f.FrameRechnungsLieferAnschrift1->LabelRE->text().indexOf("Kunde Lager"), -1);
    w.BitBtn1->click();
  });
  EXPECT_TRUE(errors.empty()) << Errors();
  // list() joins all matching keys with commas, so a second marked row would show up in the result
  // as well. The delivery mark, checked next, has to stay where it was.
  EXPECT_EQ(Q("select list(ID) from T_ADR_ANSCHRIFTEN where ADR_ID = 'kunde' and RE_ANSCHRIFT = 'J'"), "an-kunde2");
  EXPECT_EQ(Q("select list(ID) from T_ADR_ANSCHRIFTEN where ADR_ID = 'kunde' and LI_ANSCHRIFT = 'J'"), "an-kunde");
  Editor("lief", [&](TFormAdressEdit& w) {
    EXPECT_EQ(w.FrameAdressEdit1->FrameAnschriftEdit1->LabelAnzahl->text(), "Anschrift 1 von 1");
    EXPECT_TRUE(w.FrameAdressEdit1->PageControl->isTabVisible(w.FrameAdressEdit1->PageControl->indexOf(
        w.FrameAdressEdit1->TabLieferanten)));
  });
}

TEST_F(AdressEditTest, AContactInChargeOfAProjectIsNotDeleted) {
  // Three contacts on one postal row: k1 is in charge of a project, k2 is free and k3 is blocked.
  // The project is archived, so the test requires that archived projects protect their contacts
  // too.
  Exec(tenant_, {"insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT) values ('k1', 'an-kunde', "
                 "'Herr', 'Bearbeiter', 'N')",
                 "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT) values ('k3', 'an-kunde', "
                 "'Frau', 'Gesperrt', 'J')",
                 "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT) values ('k2', 'an-kunde', "
                 "'Frau', 'Frei', 'N')",
                 "insert into T_PROJ (ID, PROJ_IDENT, BEARBEITER_ID, ARCHIV) values ('p9', 'P-9', 'k1', 'J')"});
  Editor("kunde", [&](TFormAdressEdit& w) {
    auto& f = *w.FrameAdressEdit1;
    auto* k = f.FrameKontakte1;
    auto& t = f.Adr().Kontakte->CDSKontakte;
    // Two of the three, because the blocked contact k3 is left out until the check box asks for
    // it.
    ASSERT_EQ(t.RecordCount(), 2u);
    EXPECT_TRUE(k->A_Delete->isEnabled());
    for (const char* id : {"k1", "k2"}) {
      // The row is looked up anew for each contact, since positions may shift after a delete. The
      // table's row number is used directly as the grid's, so the two must keep the same order.
      int row = -1;
      for (std::size_t i = 0; i < t.RecordCount(); ++i)
        if (t.RowAt(i).AsString("ID") == id) row = static_cast<int>(i);
      k->Grid->selectionModel()->setCurrentIndex(k->Grid->model()->index(row, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      // Selecting in the grid must move the table's cursor, because the delete is expected to hit
      // the selected contact. Without this check a wrong row could be deleted unnoticed.
      EXPECT_EQ(t.AsString("ID"), id);
      k->A_Delete->trigger();
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Kontakt wird in aktiven/archivierten Projekten/Vorgängen verwendet. Löschen nicht möglich.");
    ASSERT_EQ(t.RecordCount(), 1u);
    EXPECT_EQ(t.RowAt(0).AsString("ID"), "k1");
    // Blocked contacts appear, in red, only when asked for.
    k->CheckGesperrte->setChecked(true);
    ASSERT_EQ(t.RecordCount(), 2u);
    for (int r = 0; r < 2; ++r) {
      const bool blocked = t.RowAt(r).AsString("ID") == "k3";
      // A contact that is not blocked must differ from red. If the model returns no colour at all,
      // value<QColor>() gives an invalid colour, which does not equal red, so that counts as
      // correct.
      EXPECT_EQ(k->Grid->model()->data(k->Grid->model()->index(r, 1), Qt::ForegroundRole).value<QColor>() == Qt::red,
                blocked);
    }
    w.BitBtn1->click();
  });
  EXPECT_EQ(Q("select list(trim(ID)) from (select ID from T_ADR_KONTAKT order by ID)"), "k1,k3");
}

// The address is new and unsaved, so there is no stored row to read it back from. A full reload on
// activation would lose the input; only the lists of the combo boxes may be fetched again.
TEST_F(AdressEditTest, ReactivationKeepsTheInputAndRefreshesOnlyTheChoiceLists) {
  int optionen = 0;
  Editor("", [&](TFormAdressEdit& w) {
    auto& f = *w.FrameAdressEdit1;
    auto* name = f.FrameAnschriftEdit1->EditName1;
    Type(name, "Ungespeichert");
    Type(f.EditFibu, "99");
    const std::string id = f.Adr().GetRecordID().str();
    EXPECT_EQ(f.FrameAnschriftEdit1->ComboOrt->findText("89073, Neu-Ulm   D"), -1);
    // The info-text options create a place meanwhile; the window becomes active again.
    SalesMasterdataUiSlots().AdrEditor.ShowOptionen = [&](TDMMain&, int page, TUID&) {
      ++optionen;
      EXPECT_EQ(page, 6);
      Exec(tenant_, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o2', '89073', 'Neu-Ulm', 'D')"});
      return true;
    };
    f.A_InfoText->trigger();
    // The place is already in the database but not yet in the list: closing the options does not
    // refresh it here, becoming active does.
    EXPECT_EQ(f.FrameAnschriftEdit1->ComboOrt->findText("89073, Neu-Ulm   D"), -1);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    // Called in addition to the event sent above. The refresh may therefore run twice, and the
    // input has to survive that as well.
    w.Activate();
    EXPECT_EQ(name->text(), "Ungespeichert");
    EXPECT_EQ(f.EditFibu->text(), "99");
    EXPECT_EQ(f.Adr().Anschriften.AsString("NAME1"), "Ungespeichert");
    EXPECT_EQ(f.Adr().Adressen.State(), memtable::TState::Insert);
    EXPECT_EQ(f.Adr().GetRecordID().str(), id);
    EXPECT_GE(f.FrameAnschriftEdit1->ComboOrt->findText("89073, Neu-Ulm   D"), 0);
    w.BitBtn1->click();
  });
  EXPECT_EQ(optionen, 1);
  EXPECT_EQ(Q("select count(*) from T_ADR_ANSCHRIFTEN where NAME1 = 'Ungespeichert'"), "1");
}

TEST_F(AdressEditTest, TextsBeyondTheirColumnsAreRefusedByFieldName) {
  struct TCase {
    std::function<QLineEdit*(TFrameAdressEdit&)> edit;
    int length;
    std::string message;
  };
  // Each length is one character above its column, for example 51 for a limit of 50, so the
  // smallest excess is already refused. The message names the field by its label, not by its
  // column.
  const std::vector<TCase> cases = {
      {[](TFrameAdressEdit& f) { return f.FrameAnschriftEdit1->EditName1; }, 51,
       "Der Text für das Feld 'Name 1' ist länger als 50 Zeichen."},
      {[](TFrameAdressEdit& f) { return f.EditMatchcode; }, 31,
       "Der Text für das Feld 'Matchcode / Suchbegriff' ist länger als 30 Zeichen."},
      {[](TFrameAdressEdit& f) { return f.FrameAnschriftEdit1->EditTelefon1; }, 21,
       "Der Text für das Feld 'Telefon 1' ist länger als 20 Zeichen."},
  };
  for (const auto& c : cases) {
    errors.clear();
    const bool ok = Editor("kunde", [&](TFormAdressEdit& w) {
      QLineEdit* e = c.edit(*w.FrameAdressEdit1);
      const QString before = e->text();
      Type(e, QString(c.length, u'X'));
      w.BitBtn1->click();
      EXPECT_TRUE(w.isVisible()) << c.message;
      ASSERT_EQ(errors.size(), 1u) << c.message;
      EXPECT_EQ(errors[0], c.message);
      // The refused text is still in the field, so a fitting one must be put back before OK can
      // succeed. A field that was empty gets "1", which gives it a short value instead of an empty
      // one.
      Type(e, before.isEmpty() ? QString("1") : before);
      w.BitBtn1->click();
      EXPECT_FALSE(w.isVisible()) << (errors.size() > 1 ? errors[1] : c.message);
    });
    EXPECT_TRUE(ok) << c.message;
  }
}

// The check runs when the field is left, not on OK. After the refusal, both the widget and the
// record go back to the number drawn at the start, while a free number such as K-777 is accepted
// without a message.
TEST_F(AdressEditTest, AHandTypedNumberThatExistsIsRefusedAtOnce) {
  Editor("", [&](TFormAdressEdit& w) {
    auto& f = *w.FrameAdressEdit1;
    const QString drawn = f.EditNummer->text();
    Type(f.EditNummer, "K-1");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Die Adressnummer K-1 ist bereits vergeben.");
    EXPECT_EQ(f.EditNummer->text(), drawn);
    EXPECT_EQ(QString::fromStdString(f.Adr().Adressen.AsString("ADRESSNUMMER")), drawn);
    Type(f.EditNummer, "K-777");
    EXPECT_EQ(errors.size(), 1u);
    Type(f.FrameAnschriftEdit1->EditName1, "Handnummer");
    w.BitBtn1->click();
  });
  EXPECT_EQ(Q("select a.ADRESSNUMMER from T_ADR a join T_ADR_ANSCHRIFTEN an on an.ADR_ID = a.ID where an.NAME1 = "
              "'Handnummer'"),
            "K-777");
}

TEST_F(AdressEditTest, SimilarAddressCheckOnlyForANewMasterInSalesMode) {
  struct TCase {
    std::string id;
    bool planung, answer, asked, saved;
  };
  // Read as key, planning mode, the answer given, whether the question is asked, whether the save
  // goes through. Answering false keeps the window open and stores nothing. In planning mode and
  // for an existing address the answer is false too, yet the save succeeds because nobody is
  // asked.
  const std::vector<TCase> cases = {
      {"", false, false, true, false},
      {"", false, true, true, true},
      {"", true, false, false, true},
      {"kunde", false, false, false, true},
  };
  for (const auto& c : cases) {
    qvoConfig->ForceSalesLight = c.planung;
    std::vector<TAehnlicheAdresseAnfrage> asked;
    SalesMasterdataUiSlots().AdrEditor.AehnlicheAdressen = [&](QWidget*, TDMMain&, const TAehnlicheAdresseAnfrage& a) {
      // Recorded before answering, so the contents of the request can be checked even in the case
      // that refuses the save.
      asked.push_back(a);
      return c.answer;
    };
    std::string id;
    bool staysOpen = false;
    Editor(c.id, [&](TFormAdressEdit& w) {
      auto& f = *w.FrameAdressEdit1;
      EXPECT_EQ(f.EditNummer->isEnabled(), c.id.empty() && !c.planung);
      Type(f.FrameAnschriftEdit1->EditName1, "Kunde KG");
      Type(f.FrameAnschriftEdit1->EditStrasse, "Weg 2");
      auto* ort = f.FrameAnschriftEdit1->ComboOrt;
      ort->setCurrentIndex(ort->findData("o1"));
      emit ort->activated(ort->currentIndex());
      id = f.Adr().GetRecordID().str();
      w.BitBtn1->click();
      // Noted right after the click, because Editor() rejects a window that is still open and its
      // visibility could no longer be read afterwards.
      staysOpen = w.isVisible();
    });
    ASSERT_EQ(asked.size(), c.asked ? 1u : 0u) << c.id << c.planung;
    if (c.asked) {
      EXPECT_EQ(asked[0].AdrID.str(), id);
      EXPECT_EQ(asked[0].Name1, "Kunde KG");
      EXPECT_EQ(asked[0].Strasse, "Weg 2");
      EXPECT_EQ(asked[0].PLZ, "12345");
    }
    EXPECT_EQ(staysOpen, !c.saved);
    EXPECT_EQ(Q("select count(*) from T_ADR where ID = '" + id + "'"), c.saved ? "1" : "0");
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(AdressEditTest, CallButtonsDialThroughTheTelephonySlot) {
  std::vector<std::string> dialled;
  for (bool open : {false, true}) {
    // open is captured by value, as the hook remains in the slot after this pass of the loop. With
    // telephony off the action is disabled and not triggered, so just one number is dialled over
    // both passes.
    SalesMasterdataUiSlots().AdrEditor.TelefonAktiv = [open] { return open; };
    SalesMasterdataUiSlots().AdrEditor.Waehlen = [&](const std::string& n) { dialled.push_back(n); };
    Editor("kunde", [&](TFormAdressEdit& w) {
      auto* a = w.FrameAdressEdit1->FrameAnschriftEdit1;
      Type(a->EditMobilfunk, "0170 123");
      EXPECT_EQ(a->A_MakeCallMobil->isEnabled(), open);
      if (open) a->A_MakeCallMobil->trigger();
    });
  }
  EXPECT_EQ(dialled, std::vector<std::string>{"0170 123"});
}

TEST_F(AdressEditTest, PostalRowsComeThroughTheirDialogAndDiscountsThroughTheirFrame) {
  Exec(tenant_, {"insert into T_ART_WARENGRUPPE (ID, NAME) values ('g1', 'Bürostühle')"});
  Editor("kunde", [&](TFormAdressEdit& w) {
    auto& f = *w.FrameAdressEdit1;
    auto* ueb = f.FrameAnschriftUebersicht1;
    // OK posts the new row; Abbrechen drops it; an empty name keeps the dialog open.
    std::vector<std::string> seen;
    // RunDialog looks at this callback each time a postal dialog opens, so replacing it between
    // two triggers changes how the next dialog is driven. The first click meets an empty name,
    // which adds one message and keeps the dialog open; the second, with "Filiale", closes it.
    anschrift = [&](TFormAnschriftEdit& d) {
      seen.push_back(d.windowTitle().toStdString());
      Type(d.FrameAnschriftEdit1->EditName1, "");
      d.findChild<QPushButton*>("BitBtn1")->click();
      EXPECT_TRUE(d.isVisible());
      Type(d.FrameAnschriftEdit1->EditName1, "Filiale");
      d.findChild<QPushButton*>("BitBtn1")->click();
    };
    ueb->A_AddAdresse->trigger();
    anschrift = [&](TFormAnschriftEdit& d) {
      Type(d.FrameAnschriftEdit1->EditName1, "Verworfen");
      d.reject();
    };
    ueb->A_AddAdresse->trigger();
    // One title only, since the second callback records nothing. The row count below is the two
    // existing rows plus "Filiale"; "Verworfen" was dropped with its dialog.
    EXPECT_EQ(seen, std::vector<std::string>{"Anschrift bearbeiten"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(f.Adr().Anschriften.RecordCount(), 3u);
    EXPECT_EQ(ueb->Grid->model()->rowCount(), 3);

    auto* rab = f.FrameAdrRabatte1;
    rab->A_Add->trigger();
    rab->ComboWarengruppe->setCurrentIndex(rab->ComboWarengruppe->findData("g1"));
    emit rab->ComboWarengruppe->activated(rab->ComboWarengruppe->currentIndex());
    EXPECT_EQ(rab->Grid->model()->data(rab->Grid->model()->index(0, 0)).toString(), "Bürostühle");
    // The cell takes a decimal comma, "7,5", which the database later gives back as 7.50. Text
    // that is not a number makes setData() return false and adds the second of the two messages
    // counted after the editor closes.
    EXPECT_TRUE(rab->Grid->model()->setData(rab->Grid->model()->index(0, 1), "7,5"));
    EXPECT_FALSE(rab->Grid->model()->setData(rab->Grid->model()->index(0, 1), "sieben"));
    w.BitBtn1->click();
  });
  EXPECT_EQ(errors.size(), 2u) << Errors();
  EXPECT_EQ(Q("select RE_ANSCHRIFT || LI_ANSCHRIFT from T_ADR_ANSCHRIFTEN where NAME1 = 'Filiale'"), "NN");
  EXPECT_EQ(Q("select count(*) from T_ADR_ANSCHRIFTEN where NAME1 = 'Verworfen'"), "0");
  EXPECT_EQ(Q("select trim(WARENGRUPPE_ID) || ' ' || VK_RABATT from T_ADR_VK where ADR_ID = 'kunde'"), "g1 7.50");
}

// The overview's text cells edit two fields each in place; a refusal is
// shown and leaves the row as it was; OK stores what was typed.
TEST_F(AdressEditTest, TheOverviewEditsItsCellsInPlace) {
  Exec(tenant_, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o2', '89000', 'Neu-Ulm', 'D')"});
  struct TCase {
    const char* why;
    int column;
    std::map<std::string, QString> typed;
    std::string error;  // empty: taken
  };
  // The cases run in this order on the same row and build on each other. The values taken by the
  // first four are still there when the last two are refused, and the query at the end checks them
  // all together.
  const std::vector<TCase> cases = {
      {"salutation and title", 2, {{"ANREDE", "Herr"}, {"TITEL", "Dr."}}, ""},
      {"both names", 3, {{"NAME1", "Kunde Neu"}, {"NAME2", "Einkauf"}}, ""},
      {"street and place", 4, {{"STRASSE", "Donauweg 2"}, {"LAND_PLZ_ORT", "o2"}}, ""},
      {"telephone and fax", 5, {{"TELEFON1", "0731 1"}, {"FAX", "0731 2"}}, ""},
      {"a required name emptied", 3, {{"NAME1", ""}, {"NAME2", "weg"}}, "Feld 'NAME1' muss einen Wert haben."},
      {"a mail address too long", 6, {{"E_MAIL1", QString(101, u'x')}, {"E_MAIL2", "b@c.de"}},
       "Der Text für das Feld 'E-Mail 1' ist länger als 100 Zeichen."},
  };
  Editor("kunde", [&](TFormAdressEdit& w) {
    auto& f = *w.FrameAdressEdit1;
    f.PageControl->setCurrentWidget(f.TabUebersicht);
    QApplication::processEvents();
    QTableView* grid = f.FrameAnschriftUebersicht1->Grid;
    auto& an = f.Adr().Anschriften;
    int row = -1;
    for (std::size_t i = 0; i < an.RecordCount(); ++i)
      if (an.RowAt(i).AsString("ID") == "an-kunde") row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      errors.clear();
      std::map<std::string, std::string> vorher;
      // Kept because a refusal must undo both fields of the cell, including the valid one: with
      // NAME1 emptied and NAME2 set to "weg", the row must still read "Kunde Neu" and "Einkauf".
      for (const auto& [field, text] : c.typed) vorher[field] = an.RowAt(std::size_t(row)).AsString(field);
      const QModelIndex i = grid->model()->index(row, c.column);
      ASSERT_TRUE(grid->model()->flags(i) & Qt::ItemIsEditable);
      grid->setCurrentIndex(i);
      grid->edit(i);
      QApplication::processEvents();
      // the cell's own inspector (the one of the case before may not be gone yet)
      QWidget* editor = grid->indexWidget(i);
      ASSERT_TRUE(editor);
      for (const auto& [field, text] : c.typed) {
        // The controls inside a cell's editor carry the column's name as object name, which is how
        // a test reaches either of the two fields.
        QWidget* control = editor->findChild<QWidget*>(QString::fromStdString(field));
        ASSERT_TRUE(control) << field;
        if (auto* e = qobject_cast<QLineEdit*>(control)) {
          e->setText(text);
        } else {
          auto* box = qobject_cast<QComboBox*>(control);
          ASSERT_TRUE(box);
          // A free-text box takes the text itself. A fixed list is set by the key stored with the
          // entry, so "o2" selects Neu-Ulm although the list shows the place by name.
          if (box->isEditable())
            box->setEditText(text);
          else
            box->setCurrentIndex(box->findData(text));
        }
      }
      // Pictures are written only when the variable names a directory; a normal run leaves no
      // files.
      if (const char* dir = std::getenv("KELMORIA_SCREENSHOTS"); dir && c.column == 4)
        w.grab().save(QString::fromUtf8(dir) + "/adresse-uebersicht-zelle.png");
      // Stands for the user leaving the cell. Committing has to come first, because the view lets
      // go of the editor on closing and the typed values would not be taken.
      emit grid->itemDelegate()->commitData(editor);
      emit grid->itemDelegate()->closeEditor(editor);
      QApplication::processEvents();
      // Holds after a refusal too: the row must not be left in edit state, or the next case would
      // start on a half-finished change.
      EXPECT_EQ(an.State(), memtable::TState::Browse);
      for (const auto& [field, text] : c.typed)
        EXPECT_EQ(QString::fromStdString(an.RowAt(std::size_t(row)).AsString(field)),
                  c.error.empty() ? text : QString::fromStdString(vorher[field]))
            << field;
      if (c.error.empty()) {
        EXPECT_TRUE(errors.empty()) << Errors();
      } else {
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
      }
    }
    const QString zelle = grid->model()->index(row, 4).data().toString();
    EXPECT_EQ(zelle, "Donauweg 2\n89000, Neu-Ulm") << "the place shown by its name";
    if (const char* dir = std::getenv("KELMORIA_SCREENSHOTS"))
      w.grab().save(QString::fromUtf8(dir) + "/adresse-uebersicht-bearbeitet.png");
    // The last case has left its refusal in the list. Clearing it makes the check after the editor
    // report messages from the save alone.
    errors.clear();
    w.BitBtn1->click();
  });
  EXPECT_TRUE(errors.empty()) << Errors();
  EXPECT_EQ(Q("select ANREDE || '|' || TITEL || '|' || NAME1 || '|' || NAME2 || '|' || STRASSE || '|' || "
              "trim(LAND_PLZ_ORT) || '|' || trim(TELEFON1) || '|' || trim(FAX) || '|' || coalesce(E_MAIL1, '-') from "
              "T_ADR_ANSCHRIFTEN where ID = 'an-kunde'"),
            "Herr|Dr.|Kunde Neu|Einkauf|Donauweg 2|o2|0731 1|0731 2|-");
}

TEST_F(AdressEditTest, ANewAddressStartsWithoutContactsAndKeepsTheOnesAdded) {
  Exec(tenant_, {"insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT) values ('k1', 'an-kunde', "
                 "'Herr', 'Fremd', 'N')"});
  // Replaces the contact dialog: it fills the two fields in the row being edited and returns true
  // as if confirmed. The foreign contact k1 inserted above must neither show up in the new address
  // nor be moved to it.
  SalesMasterdataSlots().KontaktDialog = [](TDMKontakt& m, bool, bool, const std::string&) {
    m.CDSKontakte.SetValue("ANREDE", std::string("Frau"));
    m.CDSKontakte.SetValue("NAME1", std::string("Neu"));
    return true;
  };
  std::string anschrift;
  Editor("", [&](TFormAdressEdit& w) {
    auto& f = *w.FrameAdressEdit1;
    EXPECT_EQ(f.FrameKontakte1->Grid->model()->rowCount(), 0);
    EXPECT_EQ(f.Adr().Kontakte->CDSKontakte.RecordCount(), 0u);
    Type(f.FrameAnschriftEdit1->EditName1, "Mit Kontakt");
    f.FrameKontakte1->A_New->trigger();
    EXPECT_EQ(f.FrameKontakte1->Grid->model()->rowCount(), 1);
    // Read before saving, because the stored contact has to point to this very postal row, which
    // itself has not been stored yet. The local variable hides the fixture's member of the same
    // name.
    anschrift = f.Adr().Anschriften.AsString("ID");
    w.BitBtn1->click();
  });
  // This slot belongs to SalesMasterdataSlots, which this fixture's own TearDown does not reset,
  // so the test clears it itself.
  SalesMasterdataSlots().KontaktDialog = {};
  EXPECT_TRUE(errors.empty()) << Errors();
  EXPECT_EQ(Q("select trim(ANSCHRIFT_ID) from T_ADR_KONTAKT where NAME1 = 'Neu'"), anschrift);
  EXPECT_EQ(Q("select trim(ANSCHRIFT_ID) from T_ADR_KONTAKT where ID = 'k1'"), "an-kunde");
}

TEST_F(AdressEditTest, ThePlaceChosenInTheOptionsGoesIntoThePostalRow) {
  SalesMasterdataUiSlots().AdrEditor.ShowOptionen = [&](TDMMain&, int page, TUID& key) {
    EXPECT_EQ(page, 8);
    Exec(tenant_, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o2', '89073', 'Neu-Ulm', 'D')"});
    // The key is handed back through the reference parameter. The editor must then find the new
    // place in its list and select it, without waiting for the window to become active again.
    key = TUID("o2");
    return true;
  };
  Editor("kunde", [&](TFormAdressEdit& w) {
    auto* a = w.FrameAdressEdit1->FrameAnschriftEdit1;
    a->A_Ort->trigger();
    EXPECT_EQ(a->ComboOrt->currentText(), "89073, Neu-Ulm   D");
    w.BitBtn1->click();
  });
  EXPECT_EQ(Q("select trim(LAND_PLZ_ORT) from T_ADR_ANSCHRIFTEN where ID = 'an-kunde'"), "o2") << Errors();
  TFrameAnschriftEdit unbound;
  try {
    // A frame given nothing to work on must refuse with an exception. ADD_FAILURE catches the case
    // in which the call simply returns.
    unbound.SetDataSource(nullptr, nullptr, true);
    ADD_FAILURE() << "bound to nothing";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), Msg(TMsg::ObjektNichtInitialisiert));
  }
}

TEST_F(AdressEditTest, ACopyInAnArchivedProjectIsShownReadOnlyWithTheNote) {
  // The copy carries the same number as the master K-1 but has PROJ_ID set, and its project is
  // archived. That combination is what makes the window read-only.
  Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'J')",
                 "insert into T_ADR (ID, PROJ_ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('kopie', 'p1', 2, "
                 "'K-1', 'KUNDE', 'N')",
                 "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
                 "values ('an-kopie', 'kopie', 'Firma', 'Kunde KG', 'o1', 'J', 'J')"});
  Editor("kopie", [&](TFormAdressEdit& w) {
    auto& f = *w.FrameAdressEdit1;
    EXPECT_TRUE(w.LabelHinweis->isVisible());
    EXPECT_FALSE(f.FrameAnschriftEdit1->EditName1->isEnabled());
    EXPECT_FALSE(f.EditMatchcode->isEnabled());
    EXPECT_FALSE(f.FrameKontakte1->A_New->isEnabled());
    EXPECT_FALSE(f.FrameKontakte1->A_Edit->isEnabled());
    EXPECT_FALSE(f.FrameKontakte1->A_Delete->isEnabled());
    EXPECT_FALSE(f.FrameAnschriftUebersicht1->A_AddAdresse->isEnabled());
    QAbstractItemModel* ueb = f.FrameAnschriftUebersicht1->Grid->model();
    EXPECT_FALSE(ueb->flags(ueb->index(0, 3)) & Qt::ItemIsEditable) << "the overview's cells neither";
    EXPECT_FALSE(f.FrameAdrRabatte1->A_Add->isEnabled());
    // Nothing can be changed, so no lock is taken either; the master opened next shows no note.
    EXPECT_EQ(Q("select coalesce(BEARBEITER, '-') from T_ADR where ID = 'kopie'"), "-");
  });
  Editor("kunde", [&](TFormAdressEdit& w) { EXPECT_FALSE(w.LabelHinweis->isVisible()); });
  EXPECT_TRUE(errors.empty());
}

TEST_F(AdressEditTest, ABlockedAddressNeedsItsRemark) {
  Editor("kunde", [&](TFormAdressEdit& w) {
    auto& f = *w.FrameAdressEdit1;
    // click() is used because it also emits clicked, as a user's click does; setChecked() would
    // not. Blocking fills the remark with user and date by itself, so the test has to clear it to
    // reach the refusal.
    f.CheckGesperrt->click();
    EXPECT_TRUE(f.MemoSperre->toPlainText().startsWith("Gesperrt von: anna am: "));
    f.MemoSperre->clear();
    w.BitBtn1->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Feld 'Bemerkung zur Sperre' muss einen Wert haben");
    EXPECT_TRUE(w.isVisible());
    f.MemoSperre->setPlainText("zahlt nicht");
    w.BitBtn1->click();
  });
  EXPECT_EQ(Q("select GESPERRT || ' ' || SPERRBEMERKUNG from T_ADR where ID = 'kunde'"), "J zahlt nicht") << Errors();
}

}  // namespace
