// The document editor on a real tenant, through its widgets: a quote made
// from the creation dialog to its reopening, the enabling matrix of the
// line page, moving and deleting at the edges, the read-only decision, two
// workstations on one document, the close question and bad input.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include "UiTestSupport.h"
#include "UnitAdressSuche.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameVorgangszeilen.h"
#include "UnitVorgangEdit.h"
#include "UnitVorgangWindows.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

class VorgangEditTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    qvoConfig->AktRechte.ADR_LESEN = true;
    qvoConfig->SetShowPreise(true);
    qvoConfig->SetShowErloes(false);
  }
  void TearDown() override {
    qvoConfig->AktRechte.ADR_LESEN = false;
    qvoConfig->ForceSalesLight = false;
    OrdersDbTest::TearDown();
  }
  // An editor on the document, loaded; questions answered from the queue.
  std::unique_ptr<TFormVorgangEdit> Editor(const std::string& id, TDMMain* dm = nullptr) {
    auto f = std::make_unique<TFormVorgangEdit>(dm ? *dm : *dm_, nullptr, &dialogs_);
    f->Ask = [this](const QString& text, unsigned) {
      asked_.push_back(text.toStdString());
      if (answers_.empty()) return int(mrOk);
      const int a = answers_.front();
      answers_.erase(answers_.begin());
      return a;
    };
    f->OpenVorgang(id);
    f->show();
    QApplication::processEvents();
    f->setWindowState(Qt::WindowNoState);
    f->resize(1280, 800);
    QApplication::processEvents();
    return f;
  }
  static TFrameVorgangszeilen& Lines(TFormVorgangEdit& f) { return *f.FrameVorgangszeilen1; }
  // Types values into a cell of a line through its editor, as a user does.
  static void Type(TFrameVorgangszeilen& f, int row, int column, const std::map<std::string, QString>& values) {
    const QModelIndex i = f.Model->index(row, column);
    f.wwDBGrid1->setCurrentIndex(i);
    f.wwDBGrid1->edit(i);
    QApplication::processEvents();
    QWidget* editor = nullptr;
    for (const auto& [field, text] : values) {
      auto* e = f.wwDBGrid1->viewport()->findChild<QLineEdit*>(QString::fromStdString(field));
      ASSERT_TRUE(e) << field;
      e->setText(text);
      editor = e->parentWidget();
    }
    emit f.Delegate->commitData(editor);
    emit f.Delegate->closeEditor(editor);
    QApplication::processEvents();
    QApplication::processEvents();
  }
  static std::string Order(TFrameVorgangszeilen& f) {
    std::string s;
    for (const auto& z : f.VZ().Zeilen()) s += z.ID.str() + " ";
    return s;
  }
  std::string Totals(const std::string& vorgangID) {
    return Q("select GESAMTPREIS_NETTO || '/' || GESAMTPREIS_BRUTTO || '/' || GESAMTPREIS_STEUER from "
             "P_SELECT_GESAMTWERTE('" + vorgangID + "')");
  }
  std::string LineValues(const std::string& vorgangID) {
    db::TTransaction t(&dm_->IBDatabase1, masterdata::ReadCommittedNowait());
    t.Start();
    db::TStatement st(&t, "select * from P_SELECT_VORGANGSZEILEN(:V)");
    st.Param("V").SetString(vorgangID);
    std::string out;
    for (bool row = st.Open(); row; row = st.Fetch()) {
      for (const char* n : {"POSITION", "ARTIKELNUMMER_H", "MENGE", "RABATT", "VKPREIS", "GESAMTPREIS"})
        out += (st.Field(n).IsNull() ? "-" : st.Field(n).AsString()) + ";";
      out += "\n";
    }
    st.Close();
    t.Commit();
    return out;
  }
  TRecordingDialogs dialogs_;
  std::vector<std::string> asked_;
  std::vector<int> answers_;
};

TEST_F(VorgangEditTest, AQuoteFromTheCreationDialogToItsReopening) {
  TFormNeuerVorgang neu(*dm_);
  neu.ComboArt->setCurrentIndex(neu.ComboArt->findData(-1));
  neu.FrameAdressSuche1->wwDBLookupCombo1->showPopup();  // the customer through the search
  neu.FrameAdressSuche1->wwDBLookupCombo1->hidePopup();
  neu.FrameAdressSuche1->Locate("kunde");
  EXPECT_EQ(neu.EditMatchcode->text(), QStringLiteral("KUNDE"));
  neu.EditTitel->setText(QStringLiteral("Büro Ulm"));
  neu.OKClick();
  ASSERT_FALSE(neu.VorgangID.empty());
  const std::string id = neu.VorgangID.str();
  EXPECT_EQ(Q("select VORGANGSART from T_VORGANG where ID='" + id + "'"), "-1");
  // the document's customer is its own copy of the chosen master
  EXPECT_EQ(Q("select a.ADRESSNUMMER from T_VORGANG v join T_ADR a on a.ID=v.KUNDEN_ID where v.ID='" + id + "'"),
            "K-1");

  std::string lines, totals;
  {
    auto f = Editor(id);
    Screenshot(*f, "editor-leer");
    EXPECT_FALSE(f->NurLesen());
    EXPECT_TRUE(f->windowTitle().startsWith(QStringLiteral("Vorgang bearbeiten: \"")));
    auto& g = Lines(*f);
    for (const char* art : {"a1", "a2", "a3"}) {
      dialogs_.Artikel = art;
      ASSERT_TRUE(g.Action("A_Add_Stamm_Article")->isEnabled());
      g.Action("A_Add_Stamm_Article")->trigger();
    }
    // the parts list brings its two sub-articles
    ASSERT_EQ(g.Model->rowCount(), 5);
    Type(g, 0, TVZModel::cMenge, {{"MENGE", "3"}});
    Type(g, 1, TVZModel::cPreis, {{"RABATT", "10"}});
    EXPECT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    EXPECT_EQ(g.VZ().Zeilen()[0].MENGE, 3);
    EXPECT_EQ(g.VZ().Zeilen()[1].RABATT, Currency(10));
    // the extra discount of the 19 % row, typed with its percent sign
    ASSERT_FALSE(g.VZ().Mwst().empty());
    const QModelIndex m = g.wwDBGrid3->model()->index(static_cast<int>(g.VZ().Mwst().size()) - 1, 3);
    g.wwDBGrid3->setCurrentIndex(m);
    g.wwDBGrid3->edit(m);
    QApplication::processEvents();
    auto* e = g.wwDBGrid3->viewport()->findChild<QLineEdit*>(QStringLiteral("EditZusatzrabatt"));
    ASSERT_TRUE(e);
    e->setText(QLocale().toString(2.5) + QStringLiteral(" %"));
    emit e->textEdited(e->text());
    EXPECT_EQ(g.VZ().MwstEdit()->RABATT, Currency::FromDouble(2.5));
    g.wwDBGrid3->itemDelegate()->setModelData(e, g.wwDBGrid3->model(), m);
    Screenshot(*f, "editor-angebot");
    g.Action("A_Save")->trigger();
    EXPECT_TRUE(dialogs_.Errors.empty());
    lines = LineValues(id);
    totals = Totals(id);
    f->close();
    EXPECT_TRUE(asked_.empty()) << "saved: no question";
    EXPECT_EQ(f->result(), QDialog::Accepted);
  }
  // another connection sees what was saved; the editor opens it the same
  EXPECT_NE(totals, "0.0000/0.0000/0.0000");
  EXPECT_EQ(Q("select count(*) from T_VORGANG_MWST where RABATT=2.5 and VORGANG_ID='" + id + "'"), "1");
  EXPECT_EQ(Q("select BEARBEITER from T_VORGANG where ID='" + id + "'"), "");
  auto f = Editor(id);
  EXPECT_EQ(Lines(*f).Model->rowCount(), 5);
  EXPECT_EQ(LineValues(id), lines);
  EXPECT_EQ(Totals(id), totals);
  const auto& gw = Lines(*f).VZ().Gesamtwerte();
  EXPECT_EQ(gw.GESAMTPREIS_NETTO.ToString() + "/" + gw.GESAMTPREIS_BRUTTO.ToString() + "/" +
                gw.GESAMTPREIS_STEUER.ToString(),
            totals);
}

}  // namespace
