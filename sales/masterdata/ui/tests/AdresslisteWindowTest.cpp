// The address list window on a real tenant: filtering as the user types,
// blocked rows in red, the actions' refusals and messages, the grid layout
// kept in the settings, the similar-address result and its export, and the
// incoming-call window. With KELMORIA_SCREENSHOT_DIR set to a folder, the
// window is also grabbed there at 1280 x 800.
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <fstream>
#include <sstream>

#include "MasterdataTestSupport.h"
#include "UnitAdressListe.h"
#include "DBGrid.h"
#include "UnitDMAdr.h"
#include "UnitDMAdressDuplettenPruefung.h"
#include "UnitDialogHelpers.h"
#include "UnitFormAdressDuplettenPruefung.h"
#include "UnitFrameAdressliste.h"
#include "UnitNormalizePhoneNumber.h"

using namespace kelmoria;

namespace {

// Fixture that adds two addresses to the base tenant data: the prospect 'int', with a phone number
// the call tests look up, and the blocked customer 'gesp'. Frames made by Frame() report to the
// fixture instead of opening message boxes, so a test can steer the answers and compare the texts.
class AdresslisteWindowTest : public testsupport::MasterdataDbTest {
 protected:
  // The base SetUp goes first because the inserts run through tenant_, and both postal rows point
  // to the place 'o1', which is not inserted here.
  void SetUp() override {
    MasterdataDbTest::SetUp();
    testsupport::Exec(tenant_,
                      {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('int', 3, 'I-1', "
                       "'INTERESSENT', 'N')",
                       "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, "
                       "LI_ANSCHRIFT, TELEFON1) values ('an-int', 'int', 'Firma', 'Interessent OHG', 'o1', 'J', 'J', "
                       "'0731 4711')",
                       "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('gesp', 2, 'K-9', "
                       "'GESPERRT', 'J')",
                       "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, "
                       "LI_ANSCHRIFT) values ('an-gesp', 'gesp', 'Firma', 'Gesperrt GmbH', 'o1', 'J', 'J')"});
  }
  void TearDown() override {
    // The slots outlive a single test, and tests store lambdas in this one that refer to their
    // local variables. Left set, it would be called with dead references, and the case that
    // expects no editor would fail.
    SalesMasterdataSlots().AdressEditor = nullptr;
    MasterdataDbTest::TearDown();
  }
  // Builds a list frame whose four user hooks write into the fixture, so a frame must not outlive
  // the test object. The hooks are set before SetListModus, and the list is filled on return:
  // tests read its rows straight away.
  std::unique_ptr<TFrameAdressListe> Frame() {
    auto f = std::make_unique<TFrameAdressListe>(*dm_);
    f->Ask = [this](const QString& t) {
      asked.push_back(t.toStdString());
      return answer;
    };
    f->Inform = [this](const QString& t) { infos.push_back(t.toStdString()); };
    f->ShowError = [this](const QString& t) { errors.push_back(t.toStdString()); };
    // Plays a user who presses OK: the proposed number is kept in offered, then replaced by typed,
    // even when typed is empty. Cancelling the input is not simulated.
    f->AskNumber = [this](const QString&, const QString&, QString& v) {
      offered = v.toStdString();
      v = QString::fromStdString(typed);
      return true;
    };
    f->resize(1200, 600);
    f->SetListModus(true, false, false);
    return f;
  }
  // Reads the IDs from the data set by the grid model's row number, so it relies on both having
  // the same row order. Sorting makes the result independent of the list's order, and an address
  // listed twice would still appear twice.
  std::vector<std::string> Ids(TFrameAdressListe& f) {
    std::vector<std::string> ids;
    for (int r = 0; r < f.Model->rowCount(); ++r)
      ids.push_back(f.DMAdr->Adressen.RowAt(static_cast<std::size_t>(r)).AsString("ID"));
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Makes the row with this ID current, as a click in the grid would. An ID that is not listed
  // changes nothing and reports nothing, so the previous selection stays.
  void Select(TFrameAdressListe& f, const std::string& id) {
    for (int r = 0; r < f.Model->rowCount(); ++r)
      if (f.DMAdr->Adressen.RowAt(static_cast<std::size_t>(r)).AsString("ID") == id)
        f.wwDBGrid1->setCurrentIndex(f.Model->index(r, 1));
  }
  // The reply to the next question; a test may change it between two actions because the hook
  // reads it when called.
  int answer = mrYes;
  std::string typed, offered;
  // These grow with each message. Tests that compare the whole vector clear it between steps.
  std::vector<std::string> asked, infos, errors;
};

TEST_F(AdresslisteWindowTest, TypingFiltersAtOnceAndBlockedRowsAreRed) {
  auto f = Frame();
  EXPECT_EQ(Ids(*f), (std::vector<std::string>{"int", "kunde", "lief", "own"}));
  // Setting the text has to be enough, with no Return key or button. Lower-case "kun" finds the
  // matchcode KUNDE, so case does not matter.
  f->EditMatchcode->setText(QStringLiteral("kun"));
  EXPECT_EQ(Ids(*f), std::vector<std::string>{"kunde"});
  f->EditMatchcode->setText(QStringLiteral("%e"));  // any text, then an "E"
  EXPECT_EQ(Ids(*f), (std::vector<std::string>{"int", "kunde", "lief"}));
  f->EditMatchcode->clear();
  // With the matchcode filter empty again, the blocked 'gesp' joins the four addresses from the
  // start, which makes five. The size is asserted so that the loop below really sees a blocked
  // row.
  f->CheckGesperrte->setChecked(true);
  ASSERT_EQ(Ids(*f).size(), 5u);
  for (int r = 0; r < f->Model->rowCount(); ++r) {
    const bool gesperrt = f->DMAdr->Adressen.RowAt(static_cast<std::size_t>(r)).AsString("ID") == "gesp";
    // Only the blocked row may supply a foreground colour; the others return an invalid value. The
    // check is whether a colour is set, not which one it is.
    EXPECT_EQ(f->Model->data(f->Model->index(r, 2), Qt::ForegroundRole).isValid(), gesperrt);
  }
  // three title lines, three-line cells
  EXPECT_EQ(f->Model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Matchcode\nAdressnummer\n"));
  Select(*f, "kunde");
  EXPECT_EQ(f->Model->data(f->wwDBGrid1->currentIndex().siblingAtColumn(1)).toString(), QStringLiteral("KUNDE\nK-1"));
  EXPECT_EQ(f->Model->data(f->wwDBGrid1->currentIndex().siblingAtColumn(5)).toString(), QStringLiteral("Kunde"));
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// "Exp" opens the grid filter dialog with the list's fields (no operator
// to choose: the expert syntax says how a value matches); its values
// filter the list, the button is bold while they do, and cancelling or
// clearing them shows every address again.
TEST_F(AdresslisteWindowTest, TheExpertSearchFiltersThroughTheGridFilterDialog) {
  // Two alternatives: "%ag" wants any text before "ag", "kunde" matches the customer, and together
  // they leave 'kunde' and 'lief'. The dialog lambda refers to name1 and ok, so changing them
  // below changes what the next click enters and how the dialog ends.
  std::string name1 = "%ag or kunde";
  bool ok = true;
  QString titel;
  SalesMasterdataSlots().AdrExpertFilter = [&](const std::string& caption, const std::vector<std::string>& fields,
                                             TExpertFilterValues& values) {
    // The last argument stands in for running the dialog: it fills the rows and returns the result
    // code, so nothing waits for a user.
    return ExpertSucheDialog(caption, fields, values, nullptr, [&](QDialog& d) {
      // The cast to a reference throws if the dialog is of another type, which fails the test
      // instead of going on with a null pointer.
      auto& f = dynamic_cast<db::TFilterDialog&>(d);
      titel = f.windowTitle();
      EXPECT_EQ(f.Rows.size(), fields.size());
      for (auto& r : f.Rows) {
        EXPECT_TRUE(r.Operator->isHidden());
        if (r.Field == "NAME1") r.Value->setText(QString::fromStdString(name1));
      }
      return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
  };
  auto f = Frame();
  ASSERT_TRUE(f->ButtonExp->isEnabled());
  f->ButtonExp->click();
  EXPECT_EQ(titel.toStdString(), "Adresse suchen");
  EXPECT_EQ(Ids(*f), (std::vector<std::string>{"kunde", "lief"}));
  EXPECT_TRUE(f->ButtonExp->font().bold());
  ok = false;  // cancelled: the filter stays
  f->ButtonExp->click();
  EXPECT_EQ(Ids(*f), (std::vector<std::string>{"kunde", "lief"}));
  ok = true;
  name1.clear();
  f->ButtonExp->click();
  EXPECT_EQ(Ids(*f), (std::vector<std::string>{"int", "kunde", "lief", "own"}));
  EXPECT_FALSE(f->ButtonExp->font().bold());
  // TearDown resets only the AdressEditor slot, so this one is cleared here, before the locals its
  // lambda refers to go away.
  SalesMasterdataSlots().AdrExpertFilter = nullptr;
}

TEST_F(AdresslisteWindowTest, ActionsFollowTheSelectionAndTheEditorSlot) {
  {
    // This frame is built while the slot is still empty. A second frame is built after the slot is
    // filled, and only that one is expected to enable editing.
    auto f = Frame();
    EXPECT_FALSE(f->A_New->isEnabled()) << "no editor registered";
    EXPECT_FALSE(f->A_Edit->isEnabled());
  }
  std::vector<std::string> edited;
  SalesMasterdataSlots().AdressEditor = [&](TDMMain&, const std::string& id, TAdresstyp) {
    edited.push_back(id);
    return false;
  };
  auto f = Frame();
  Select(*f, "int");
  EXPECT_TRUE(f->A_Edit->isEnabled());
  EXPECT_TRUE(f->A_InteressentZuKundeWandeln->isEnabled());
  f->A_Edit->trigger();
  EXPECT_EQ(edited, std::vector<std::string>{"int"});
  Select(*f, "kunde");
  EXPECT_FALSE(f->A_InteressentZuKundeWandeln->isEnabled());
  // A disabled QAction ignores trigger(), so the handler is called directly to show that it checks
  // the address type itself.
  f->A_InteressentZuKundeWandelnExecute();  // another type: asks nothing
  EXPECT_TRUE(asked.empty());
}

TEST_F(AdresslisteWindowTest, ProspectConversionRefusesANumberInUseThenConverts) {
  auto f = Frame();
  Select(*f, "int");
  // K-1 already belongs to 'kunde'. The test goes through three attempts on the same prospect: a
  // number in use, an empty one and a free one.
  typed = "K-1";
  f->A_InteressentZuKundeWandeln->trigger();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0],
            "Möchten Sie den Interessent in einen Kunden \"wandeln\"? \r\nHinweis: Diese Änderung wirkt sich auch auf "
            "alle nicht archivierten  Vorgänge für diesen Interessent aus!");
  EXPECT_FALSE(offered.empty()) << "the next customer number is offered";
  EXPECT_EQ(errors, std::vector<std::string>{"Die Adressnummer K-1 ist bereits vergeben."});
  // Type 3 is still stored, so the refusal came before anything was written.
  EXPECT_EQ(Q("select ADR_TYP from T_ADR where ID = 'int'"), "3");
  typed = "";
  errors.clear();
  f->A_InteressentZuKundeWandeln->trigger();
  EXPECT_EQ(errors, std::vector<std::string>{"Bitte geben Sie eine Kundennummer ein."});

  typed = "K-77";
  errors.clear();
  f->A_InteressentZuKundeWandeln->trigger();
  EXPECT_TRUE(errors.empty());
  // One query covers both changes: the new number K-77 and the type going from 3 to 2.
  EXPECT_EQ(Q("select trim(ADRESSNUMMER) || '/' || ADR_TYP from T_ADR where ID = 'int'"), "K-77/2");
  // AsInteger below reads the current record, so the row has to be selected again after the
  // conversion.
  Select(*f, "int");
  EXPECT_EQ(f->DMAdr->Adressen.AsInteger("ADR_TYP"), 2) << "the list was refreshed";

  // Answering No must end the action after the question, without a message. Answering Yes reports
  // the result even when the count is 0.
  answer = mrNo;
  asked.clear();
  f->A_AdresseInAktivenVorgaengenAktualisieren->trigger();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(infos.empty());
  answer = mrYes;
  f->A_AdresseInAktivenVorgaengenAktualisieren->trigger();
  EXPECT_EQ(infos, std::vector<std::string>{"Es wurden 0 Projekte/Vorgänge aktualisiert."});
}

TEST_F(AdresslisteWindowTest, SimilarAddressCheckAndItsExport) {
  auto f = Frame();
  int shown = 0;
  std::vector<std::string> files;
  // Takes the place of showing the result window. The window is built on the data it is handed but
  // never shown, hence isVisibleTo, which asks whether the panel would be visible if its window
  // were.
  f->ZeigeErgebnis = [&](TDMAdressDuplettenPruefung& s) {
    ++shown;
    TFormAdressDuplettenPruefung w(s, false);
    EXPECT_FALSE(w.PanelFrage->isVisibleTo(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ähnliche Adressen gefunden"));
    files.push_back(w.Export());
    // The second export follows at once, so the two names have to differ even for files written in
    // the same moment.
    files.push_back(w.Export());
  };
  f->A_CheckDoppelteAdressen->trigger();
  EXPECT_EQ(infos, std::vector<std::string>{"Keine ähnlichen Adressen gefunden."});
  EXPECT_EQ(shown, 0);
  // "Kunde K.G." differs from the existing "Kunde KG" only in its dots and shares the place 'o1'.
  // The semicolon in the matchcode is there for the export's doubling check.
  testsupport::Exec(tenant_,
                    {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('k2', 2, 'K-2', "
                     "'KUNDE;ZWEI', 'N')",
                     "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, "
                     "LI_ANSCHRIFT) values ('an-k2', 'k2', 'Firma', 'Kunde K.G.', 'o1', 'J', 'J')"});
  f->A_CheckDoppelteAdressen->trigger();
  ASSERT_EQ(shown, 1);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_NE(files[0], files[1]) << "each export gets a file of its own";
  for (const auto& file : files) {
    EXPECT_EQ(file.rfind(TqvoConfig::GetTempDir(), 0), 0u) << file;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // 0077 covers the group and other permission bits: mode 0600 gives 0, while 0644 would give
    // 044 and fail.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "only the user reads it";
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("ID;P", 0), 0u);
    EXPECT_NE(text.str().find("K\" -> K-"), std::string::npos);
    EXPECT_NE(text.str().find("KUNDE;;ZWEI"), std::string::npos) << "semicolons doubled";
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // would become part of it. 0xDF is "ß" in cp1252; UTF-8 would hold the two bytes C3 9F.
    EXPECT_NE(text.str().find("Stra\xDF" "e"), std::string::npos) << "cp1252";
  }
}

TEST_F(AdresslisteWindowTest, TheEditorAsksBeforeSavingANearDuplicate) {
  // none like it: nothing is asked
  EXPECT_TRUE(AehnlicheAdressenPruefen(*dm_, "neu", "Ganz Anders", "", "", "Irgendwo 1", "99999"));
  bool asked = false;
  // The check at the end blocks in a modal window, so the click is queued beforehand and runs
  // inside that window's event loop. If no such window is active, asked stays false and the last
  // expectation fails.
  QTimer::singleShot(0, [&] {
    if (auto* w = qobject_cast<TFormAdressDuplettenPruefung*>(QApplication::activeModalWidget())) {
      asked = w->PanelFrage->isVisible();
      w->BitBtnAbbrechen->click();
    }
  });
  // Abbrechen makes the check return false, the opposite of the go-ahead for an address without a
  // near match.
  EXPECT_FALSE(AehnlicheAdressenPruefen(*dm_, "neu", "Kunde KG", "", "", "", "12345"));
  EXPECT_TRUE(asked);
}

TEST_F(AdresslisteWindowTest, TheColumnLayoutIsKeptInTheSettings) {
  {
    // The first frame must be gone before the settings are read and the second frame is built, so
    // 333 can only reach the second one through the stored layout.
    auto f = Frame();
    f->wwDBGrid1->setColumnWidth(2, 333);
  }
  EXPECT_FALSE(TqvoConfig::ReadRegString(registry::THive::HKEY_CURRENT_USER, kAdresslisteLayoutKey, "Spalten").empty());
  auto f = Frame();
  EXPECT_EQ(f->wwDBGrid1->columnWidth(2), 333);
}

TEST_F(AdresslisteWindowTest, IncomingCallShowsTheCallerAndOpensTheMaster) {
  auto& n = dm_->GetPhoneNormalizer();
  // The caller's number 007314711 has one "0" more than the stored 0731 4711; without that leading
  // "0" the digits are the same.
  n.CountryPrefix = "0049";
  n.PrefixToStrip = "0";
  std::vector<std::string> opened;
  SalesMasterdataSlots().AdressEditor = [&](TDMMain&, const std::string& id, TAdresstyp) {
    opened.push_back(id);
    return true;
  };
  TFormIncomingCall w(*dm_);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Eingehender Anruf"));
  w.ShowCaller("");
  EXPECT_EQ(w.Memo1->toPlainText(), QString());
  w.ShowCaller("007314711");
  // The blanks are part of the expected text: fields that are empty in the postal row still leave
  // their separators behind.
  EXPECT_EQ(w.Memo1->toPlainText().toStdString(), "von 007314711\nFirma  Interessent OHG  \n    ");
  EXPECT_EQ(w.Adressnummer(), "I-1");
  w.Button1Click();
  EXPECT_EQ(opened, std::vector<std::string>{"int"});
  w.ShowCaller("0999");
  EXPECT_EQ(w.Memo1->toPlainText(), QStringLiteral("von 0999"));
  // The earlier caller must be forgotten: if 'int' were still remembered, this click would open it
  // a second time.
  w.Button1Click();
  EXPECT_EQ(opened.size(), 1u) << "unknown caller: nothing opens";
}

TEST_F(AdresslisteWindowTest, IncomingCallWindowKeepsThePlaceTheUserGaveIt) {
  QWidget main;
  main.setGeometry(0, 0, 1000, 700);
  main.show();
  TFormIncomingCall w(*dm_, &main);
  w.show();
  QApplication::processEvents();
  // first call: the lower right corner of the main window
  EXPECT_GT(w.frameGeometry().right(), 900);
  EXPECT_GT(w.frameGeometry().bottom(), 600);
  w.move(120, 80);
  QApplication::processEvents();
  // The position is read back instead of assuming 120, 80, because the window system may place the
  // window differently.
  const QPoint moved = w.pos();
  // Two rounds, so the place has to survive being hidden and shown more than once.
  for (int call = 0; call < 2; ++call) {
    w.close();  // the end of the call hides it
    EXPECT_FALSE(w.isVisible());
    w.ShowCaller("007314711");
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.pos(), moved) << "call " << call;
  }
}

// The list as the user works it in its window at 1280 x 800: the name
// filter narrows it, blocked addresses come in when asked for, a master's
// postal rows open below it, and an incoming call names the caller.
// scripts/screenshots.sh keeps the pictures (KELMORIA_SCREENSHOT_DIR).
TEST_F(AdresslisteWindowTest, WindowAsTheUserSeesIt) {
  const QString dir = qEnvironmentVariable("KELMORIA_SCREENSHOT_DIR");
  auto shot = [&](QWidget* w, const char* name) {
    const QPixmap p = w->grab();
    EXPECT_FALSE(p.isNull()) << name;
    // Without the folder the picture is still grabbed, so painting is tested in ordinary runs too.
    if (!dir.isEmpty()) {
      EXPECT_TRUE(p.save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
    }
  };
  QMainWindow main;
  main.resize(1280, 800);
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.show();
  auto* form = new TFormAdressListe(*dm_, area);
  TFrameAdressListe& f = *form->FrameAdressListe1;
  // This frame is not made by Frame(), so it gets its own hook, which fails the test as soon as an
  // error is shown.
  f.ShowError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
  QApplication::processEvents();
  // The later count is relative to this number, so it does not depend on how many addresses the
  // base data holds.
  const int alle = f.Model->rowCount();
  EXPECT_GE(alle, 4) << "own, supplier, customer and prospect";
  shot(&main, "adressliste");
  f.EditName->setText(QStringLiteral("ku"));
  QApplication::processEvents();
  ASSERT_EQ(f.Model->rowCount(), 1) << "only \"Kunde KG\" begins with the name typed";
  shot(&main, "adressliste-gefiltert");
  f.EditName->clear();
  f.CheckGesperrte->setChecked(true);
  QApplication::processEvents();
  EXPECT_EQ(f.Model->rowCount(), alle + 1) << "the blocked address comes in";
  // A row is made current first so that the grid below has a master whose postal rows it can show.
  f.wwDBGrid1->setCurrentIndex(f.Model->index(1, 1));
  f.SetAnschriftenAufgeklappt(true);
  QApplication::processEvents();
  EXPECT_TRUE(f.GridAnschriften->isVisible());
  EXPECT_GE(f.GridAnschriften->model()->rowCount(), 1);
  shot(&main, "adressliste-gesperrt-aufgeklappt");
  dm_->GetPhoneNormalizer().CountryPrefix = "0049";
  dm_->GetPhoneNormalizer().PrefixToStrip = "0";
  // Declared after main, so it is destroyed first and main does not delete a child that lives on
  // the stack.
  TFormIncomingCall call(*dm_, &main);
  call.ShowCaller("007314711");
  call.show();
  QApplication::processEvents();
  EXPECT_TRUE(call.Memo1->toPlainText().contains(QStringLiteral("Interessent OHG"))) << call.Memo1->toPlainText().toStdString();
  shot(&call, "anruf");
}

}  // namespace
