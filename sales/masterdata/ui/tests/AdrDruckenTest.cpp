// Printing from the address module opens the address report dialog over the
// opened list, on the address the user chose.
#include <QApplication>
#include <QTimer>

#include "MasterdataTestSupport.h"
#include "UnitDMAdr.h"
#include "UnitFrameKontaktEdit.h"
#include "UnitReportAdressen.h"
#include "templates/StandardReports.h"

using namespace kelmoria;

namespace {

class AdrDruckenTest : public testsupport::MasterdataDbTest {};

TEST_F(AdrDruckenTest, TheReportDialogShowsTheChosenAddress) {
  TDMAdr m(*dm_);
  m.FormularID = reports::AdressenOwnerNumber;
  m.SetFilter({});
  ASSERT_TRUE(m.Adressen.Locate("ID", std::string("lief")));
  RegisterAdrDrucken();
  std::string shown, title;
  bool opened = false;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TFormReportAdressen*>(QApplication::activeModalWidget());
    if (form) {
      opened = true;
      title = form->windowTitle().toStdString();
      const db::TValue v = form->FAdresse->ppDBPipelineAdressKopf->Value("Adressnummer");
      if (const auto* text = std::get_if<std::string>(&v)) shown = *text;
      form->reject();
    }
  });
  m.Drucken();
  SalesMasterdataSlots().AdrDruck = nullptr;
  EXPECT_TRUE(opened);
  EXPECT_EQ(title, "Drucken");
  EXPECT_EQ(shown, "L-1");
  EXPECT_EQ(m.Adressen.AsString("ID"), "lief");  // the list keeps its place
}

}  // namespace
