// The data side of the OEX order dialog on a real tenant: a document with
// articles of two manufacturers, a purchase order over two documents, the
// mails and the files left behind, and a manufacturer code shared by two
// suppliers.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "ExchangeTestSupport.h"
#include "TestEnvironment.h"
#include "UnitOEXExport.h"

namespace kelmoria {
namespace {

using namespace kelmoria::testsupport;

// Fixture that adds to the base class's tenant data what the order dialog needs: a second
// manufacturer code, supplier addresses, conditions, currencies and a customer contact. Tests set
// an ID on d_, call Load to fill d_->OEX, then Ausfuehren to write the files and pass them to
// Senden. Senden is replaced by a recorder, so no mail leaves the process and a test can script
// the outcome of each handover through answers_ and sendsAtOnce_.
class OEXExportTest : public ExchangeDbTest {
 protected:
  void SetUp() override {
    ExchangeDbTest::SetUp();
    // The rows are chosen so that the matching rules show. 'acme ' is stored in lower case with a
    // trailing blank and must still find the supplier with code ACME. The address of lief2 has a
    // second e-mail but no first one. art-l2 is made to order and gets no manufacturer article
    // number, while art-l1 has one and also a configuration.
    Exec(tenant_,
         {"insert into T_ADR_FOS (ID, FOS) values ('f2', 'VX')",
          "update T_ADR set ADR_FOS_ID='f2' where ID='lief2'",
          "update T_ADR_ANSCHRIFTEN set E_MAIL1='order@acme.example', NAME2='Werk Süd' where ID='an-lief'",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT, "
          "E_MAIL2) values ('an-lief2', 'lief2', 'Firma', 'Vexa', 'o1', 'J', 'N', 'vexa@vexa.example')",
          "insert into T_ADR_KONDITIONEN (ID, ADR_ID, KUNDENNUMMER) values ('ak-l', 'lief', 'KD-99')",
          "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, NAME, FAKTOR, DEFAULTW) values ('w-l', 'lief', 'euro', "
          "'Euro', 1, 'J')",
          "update T_ART set COMQVO_HERST_ID='acme ', COMQVO_BASIS_ART_NR='B-1', COMQVO_REINIT='ROOT;LOC;OCD;ACME;"
          "PL.FARBE=AH;', PREIS_EK=55.5 where ID='art-l1'",
          "update T_ART set COMQVO_HERST_ID='VX', SONDERANFERTIGUNG='J', PREIS_EK=20 where ID='art-l2'",
          "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, TITEL, NAME1, NAME2, VORNAME, TELEFON, E_MAIL, "
          "GESPERRT) values ('k-kd', 'an-kunde', 'Frau', 'Dr.', 'Berg', 'von', 'Eva', ' 0731 5 ', 'eva@kunde.example', "
          "'N')"});
    // Several tests add rows with Exec after this transaction has started. Read committed lets it
    // see rows committed later on; a snapshot taken here would hide them from Load.
    t_ = std::make_unique<db::TTransaction>(&dm_->IBDatabase1, db::TTransactionParams{db::TIsolation::ReadCommitted});
    t_->Start();
    // The export data object is built on the data module and this running transaction, so both
    // have to exist before it and outlast it.
    d_ = std::make_unique<TOEXExportDaten>(*dm_, *t_);
    // Answers in place of the mail program. A return code of 0 means the handover worked, anything
    // else that it failed; *sent tells separately whether the mail has really gone out. With
    // answers_ = {0, 2} the first call reports sent, the second fails, and a third would succeed
    // again because an empty list counts as 0.
    d_->Senden = [this](const TMailHandover& m, bool* sent) {
      // A copy is kept because the tests look at recipients and attachment paths after Ausfuehren
      // has returned.
      mails_.push_back(m);
      const int rc = answers_.empty() ? 0 : answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      *sent = rc == 0 && sendsAtOnce_;
      return rc;
    };
  }
  // The members would otherwise be destroyed after this method, when the base class has already
  // torn down the database. The order is fixed: first the object that uses the transaction, then
  // the transaction, then the base.
  void TearDown() override {
    d_.reset();
    t_.reset();
    ExchangeDbTest::TearDown();
  }
  std::unique_ptr<db::TTransaction> t_;
  std::unique_ptr<TOEXExportDaten> d_;
  std::vector<TMailHandover> mails_;
  // Return codes for the coming calls of Senden, used up from the front.
  std::vector<int> answers_;
  // When false, a successful handover still reports "not sent yet", as with a mail program that
  // merely opens the message for the user.
  bool sendsAtOnce_ = true;
};

// Flattens the positions to one string per item, so that one comparison covers ten fields and a
// failed size check can print them all. Purchase price is written without padding, so 20 gives
// "20"; made-to-order items show "S", others "-".
std::vector<std::string> Items(const TBestellvorgang& o) {
  std::vector<std::string> out;
  for (const auto& p : o.Positionen)
    out.push_back(std::to_string(p.Kind) + "|" + p.ItemNumber + "|" + p.VendorArticleNo + "|" + p.ClientArticleNo +
                  "|" + std::to_string(p.Quantity) + "|" + p.VendorID + "|" + p.PurchasePrice.ToString() + "|" +
                  (p.Special ? "S" : "-") + "|" + p.ShortText + "|" + p.LongText);
  return out;
}

// Document v1 goes through Load alone, without output. The address types checked here are 0 for
// the orderer, 1 for the delivery address, 2 for the invoice address and 5 for a supplier.
TEST_F(OEXExportTest, DocumentIsReadIntoOrdererShipToItemsAndOneSupplierPerManufacturer) {
  d_->VorgangID = "v1";
  d_->Bestellnummer = "AN-1";
  d_->Load();
  // A reference into d_, not a copy: it shows whatever Load or AddLieferant do to the order later.
  const TOEXOrder& o = d_->OEX;
  EXPECT_EQ(o.OrdererAddress.Name1, "Wir GmbH");
  EXPECT_EQ(o.OrdererAddress.AddressType, 0);
  EXPECT_EQ(o.InvoiceAddress.AddressType, 2);
  EXPECT_EQ(o.OrdererAddress.AddressNumber, "M-1");
  ASSERT_EQ(o.Orders.size(), 1u);
  EXPECT_EQ(o.Orders[0].ShipTo.Name1, "Kunde KG");
  EXPECT_EQ(o.Orders[0].ShipTo.AddressType, 1);
  EXPECT_EQ(o.Orders[0].ShipTo.Location, "Ulm");
  EXPECT_EQ(o.Orders[0].HeaderText, "Sehr geehrte Damen und Herren, Preise in €");
  // Load keeps the time of day of the requested date; the file later carries the day in a field of
  // its own.
  EXPECT_EQ(o.Orders[0].RequestedDate, TDateTime(2025, 3, 5, 14, 7, 9));
  // title, the two articles, the memo; the subtotal gives no item
  const auto items = Items(o.Orders[0]);
  // Must stop the test on failure, since the lines below index up to 3. For items[1] the search
  // for '|' starts at index 2, behind the one-digit kind and its bar, so the text compared begins
  // at the bar after the item number and the number itself plays no part.
  ASSERT_EQ(items.size(), 4u) << ::testing::PrintToString(items);
  // Kind 1 is a heading, 2 a free text and 0 an article.
  EXPECT_EQ(o.Orders[0].Positionen[0].Kind, 1);
  // kind|number|vendor article|client article|quantity|maker|purchase price|special|short text|long text
  EXPECT_EQ(items[1].substr(items[1].find('|', 2)), "||A-2|4|VX|20|S|Stuhl|");
  EXPECT_EQ(o.Orders[0].Positionen[2].VendorArticleNo, "B-1");
  // The stored 'acme ' loses its trailing blank but keeps its lower case. Upper case is used for
  // finding the supplier, not for the value carried on.
  EXPECT_EQ(o.Orders[0].Positionen[2].VendorID, "acme");
  EXPECT_EQ(o.Orders[0].Positionen[2].Configuration, "ROOT;LOC;OCD;ACME;PL.FARBE=AH;");
  EXPECT_EQ(o.Orders[0].Positionen[2].LongText, "Tisch «Eiche» 5 €");
  EXPECT_EQ(o.Orders[0].Positionen[2].PurchasePrice, Currency::FromString("55.5"));
  EXPECT_EQ(o.Orders[0].Positionen[3].Kind, 2);
  EXPECT_EQ(o.Orders[0].Positionen[3].LongText, "Lieferung frei Haus");
  // One entry per manufacturer code, in the order in which the codes turn up in the items: the VX
  // article stands before the acme one. Later tests rely on this order when they index the mails.
  ASSERT_EQ(o.Suppliers.size(), 2u);
  // codes compared upper-cased; the first e-mail, else the second
  EXPECT_EQ(o.Suppliers[0].VendorNumber, "VX");
  EXPECT_EQ(o.Suppliers[0].Address.Name1, "Vexa");
  EXPECT_EQ(o.Suppliers[0].Address.EMail, "vexa@vexa.example");
  EXPECT_EQ(o.Suppliers[1].VendorNumber, "acme");
  EXPECT_EQ(o.Suppliers[1].Address.AddressType, 5);
  EXPECT_EQ(o.Suppliers[1].Address.Name2, "Werk Süd");
  EXPECT_EQ(o.Suppliers[1].ClientNumber, "KD-99");
  // The short name is taken over as stored. Turning "euro" into the code EUR is left to the
  // writer.
  EXPECT_EQ(o.Suppliers[1].Currency, "euro");
  EXPECT_EQ(o.Suppliers[1].IncoTermLocation, "Ulm");
  EXPECT_FALSE(o.Suppliers[1].NoIncoTerm);
  EXPECT_EQ(o.Suppliers[1].DocLanguage, "de");
  // Looks for a fragment, so whatever stands before or after the address block is left open. The
  // fragment does fix the line breaks and the blank line between address and phone numbers.
  EXPECT_NE(d_->MemoLieferanschrift.find("Kunde KG\nGasse 2\n12345 Ulm\n\nTel.: 0731\nFax: 0732\n"), std::string::npos)
      << d_->MemoLieferanschrift;
  // the own address offers only its master contacts; the customer's all
  ASSERT_EQ(d_->KontakteAuftraggeber.size(), 1u);
  EXPECT_EQ(d_->KontakteAuftraggeber[0].Anzeige, "Frau Anna");
  ASSERT_EQ(d_->KontakteKunde.size(), 2u);
  // The display text is built from form of address, first name, NAME1 and NAME2. The title "Dr."
  // of this contact is not part of it, although it does reach the file.
  EXPECT_EQ(d_->KontakteKunde[0].Anzeige, "Frau Eva Berg von");
}

// Ausfuehren writes one file per supplier, hands it to Senden and deletes it once it is reported
// as sent. Each file left on disk has to be named in the returned text, or the user could not find
// it.
TEST_F(OEXExportTest, MailsGoPerSupplierAndOnlySentFilesAreDeleted) {
  d_->VorgangID = "v1";
  d_->Bestellnummer = "AN-1";
  d_->Load();
  // The first mail (Vexa) is sent, the second (Lieferant) fails with code 2.
  answers_ = {0, 2};
  TOEXExportDaten::TAusgabe a;
  // Differs from the "AN-1" set on d_ before Load. Mail text and file both carry B-77, so the
  // number given for the output wins.
  a.Bestellnummer = "B-77";
  a.KontaktKunde = TUID("k-kd");
  a.Wunschtermin = TDateTime(2026, 4, 1);
  // The text has one line, for the failed mail; the one that was sent is not mentioned.
  const std::string summary = d_->Ausfuehren(a);
  ASSERT_EQ(mails_.size(), 2u);
  EXPECT_EQ(mails_[0].RecipientAddress, "vexa@vexa.example");
  EXPECT_EQ(mails_[0].RecipientName, "Vexa");
  EXPECT_EQ(mails_[0].Subject, "Furniture Order Exchange - BEST ");
  EXPECT_EQ(mails_[0].Body, "Bestellung B-77 an Vexa");
  EXPECT_TRUE(mails_[0].SenderAddress.empty());
  // rfind with start position 0 can match at the very beginning only, so a result of 0 means
  // "starts with". Without a folder given, the files go to the temporary directory.
  EXPECT_EQ(mails_[0].AttachmentPath.rfind(TqvoConfig::GetTempDir(), 0), 0u) << mails_[0].AttachmentPath;
  // sent: gone; failed: kept and named
  EXPECT_FALSE(std::filesystem::exists(mails_[0].AttachmentPath));
  // The file has to exist for the parsing below, so the test stops here if it does not.
  ASSERT_TRUE(std::filesystem::exists(mails_[1].AttachmentPath));
  EXPECT_EQ(summary, "Bestellung B-77 an Lieferant: nicht gesendet, die Datei bleibt erhalten (Datei: " +
                         mails_[1].AttachmentPath + ")\n");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(mails_[1].AttachmentPath.c_str()));
  EXPECT_STREQ(doc.select_node("//vOrderNumber").node().text().get(), "B-77");
  // The contact chosen by ID ends up in the delivery address. NAME1 and NAME2 are joined to the
  // last name, form of address and title to "Frau Dr.".
  EXPECT_STREQ(doc.select_node("//hdrAddress[vAddressType='SH']/hdrContact/vLastName").node().text().get(), "Berg von");
  EXPECT_STREQ(doc.select_node("//hdrAddress[vAddressType='SH']/hdrContact/vTitle").node().text().get(), "Frau Dr.");
  // The date given for the output replaces the one Load took from the document, 5 March 2025.
  EXPECT_STREQ(doc.select_node("//hdrDateTime[vDateTimeType='CRD']/vDateValue").node().text().get(), "20260401");
  // the supplier's own article, and the title and memo that every file carries
  EXPECT_EQ(doc.select_nodes("//docItem").size(), 3u);
  // XPath counts from 1: item 1 is the heading, item 2 the article and item 3 the memo.
  EXPECT_STREQ(doc.select_node("//docItem[2]/vVendorArticleNo").node().text().get(), "B-1");
}

// Success without "sent" means that the mail program still needs the attachment, so both files
// must survive. The second half runs the same order with file output in place of mail.
TEST_F(OEXExportTest, HandedOverFilesStayAndFileOutputListsThem) {
  d_->VorgangID = "v1";
  d_->Load();
  sendsAtOnce_ = false;
  TOEXExportDaten::TAusgabe a;
  a.Bestellnummer = "B-1";
  // An address typed for the output takes precedence over the stored one for the second mail, and
  // its surrounding blanks are cut off.
  a.LieferantEMail = " chef@lief.example ";
  // Document v1 has a requested date of its own. The files must carry none all the same, so the
  // document's date does not step in for an unusable one.
  a.Wunschtermin = TDateTime(1899, 12, 31);
  const std::string summary = d_->Ausfuehren(a);
  ASSERT_EQ(mails_.size(), 2u);
  EXPECT_EQ(mails_[1].RecipientAddress, "chef@lief.example");
  for (const auto& m : mails_) {
    EXPECT_TRUE(std::filesystem::exists(m.AttachmentPath));
    EXPECT_NE(summary.find("an das E-Mail-Programm übergeben (Datei: " + m.AttachmentPath + ")"), std::string::npos);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(m.AttachmentPath.c_str()));
    // a day before 1900 is no requested date
    EXPECT_EQ(doc.select_nodes("//hdrDateTime[vDateTimeType='CRD']").size(), 0u);
  }
  // Emptied so that the check after the second run proves that this run handed nothing to Senden.
  mails_.clear();
  a.Mail = false;
  // With Mail off, the files are written to this folder and listed with their paths.
  a.Ordner = File("");
  const std::string liste = d_->Ausfuehren(a);
  EXPECT_TRUE(mails_.empty());
  // The folder is compared without its last character, so the check does not depend on a separator
  // at its end.
  EXPECT_NE(liste.find("Bestellung B-1 an Vexa (Datei: " + File("").substr(0, File("").size() - 1)), std::string::npos)
      << liste;
  EXPECT_NE(liste.find("Bestellung B-1 an Lieferant (Datei: "), std::string::npos) << liste;
}

// With BLID set in place of VorgangID, Load collects the lines of one purchase order and groups
// them by the document they come from.
TEST_F(OEXExportTest, PurchaseOrderOverTwoDocumentsGivesTwoOrders) {
  // Quantity and price differ between the two sources. Line vz21 has 9 pieces at 10 in its
  // document but 2 at 9.5 in the purchase order, so the values read tell which source was used.
  Exec(tenant_,
       {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV) values ('v2', "
        "'p1', 'kunde2', -3, 'AU-2', 'AU', 'N')",
        "insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, ARTIKELTYP, KURZTEXT, COMQVO_HERST_ID, PREIS_EK) "
        "values ('art-v2', 'vz21', 'C-1', 1, 'Regal', 'acme', 10)",
        "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, ART_ID, MENGE, P_POS_ORDER) values ('vz21', 'v2', 0, "
        "'art-v2', 9, 1)",
        "insert into T_BL (ID, ADR_ID, BESTELLNUMMER, BESTELLER) values ('bl1', 'lief', 'BL-5', 'anna')",
        "insert into T_BL_ZEILEN (ID, BL_ID, VORGANGZEILE_ID, MENGE, PREIS_EK) values ('b1', 'bl1', 'vz1', 3, 44.1)",
        "insert into T_BL_ZEILEN (ID, BL_ID, VORGANGZEILE_ID, MENGE, PREIS_EK) values ('b2', 'bl1', 'vz21', 2, 9.5)",
        "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, NAME1, E_MAIL, GESPERRT) values ('k-l', 'an-lief', 'Verkauf', "
        "'verkauf@acme.example', 'N')"});
  d_->BLID = "bl1";
  d_->Bestellnummer = "BL-5";
  d_->FillEMail("bl1");
  // The address's own e-mail comes first, then those of its contacts.
  EXPECT_EQ(d_->EMails, (std::vector<std::string>{"order@acme.example", "verkauf@acme.example"}));
  d_->Load();
  const TOEXOrder& o = d_->OEX;
  ASSERT_EQ(o.Orders.size(), 2u);
  // only the purchase order's lines, its quantities and prices
  ASSERT_EQ(o.Orders[0].Positionen.size(), 1u);
  EXPECT_EQ(o.Orders[0].Positionen[0].Quantity, 3);
  EXPECT_EQ(o.Orders[0].Positionen[0].PurchasePrice, Currency::FromString("44.1"));
  ASSERT_EQ(o.Orders[1].Positionen.size(), 1u);
  EXPECT_EQ(o.Orders[1].Positionen[0].Quantity, 2);
  // Both lines belong to the same manufacturer, which gives one supplier. Two orders times one
  // supplier make the two files and mails expected below.
  ASSERT_EQ(o.Suppliers.size(), 1u);
  // the memo lists both customers' delivery addresses one after the other
  const auto first = d_->MemoLieferanschrift.find("Kunde KG");
  const auto second = d_->MemoLieferanschrift.find("Nur Lager");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  TOEXExportDaten::TAusgabe a;
  a.Bestellnummer = "BL-5";
  // Has to be set before Ausfuehren, otherwise the files would be deleted as sent and could not be
  // parsed.
  sendsAtOnce_ = false;
  d_->Ausfuehren(a);
  ASSERT_EQ(mails_.size(), 2u);
  pugi::xml_document doc;
  // the writer numbers the two orders
  ASSERT_TRUE(doc.load_file(mails_[1].AttachmentPath.c_str()));
  // The suffix appears as soon as there is more than one order; a single order keeps its bare
  // number, as B-77 does in the test above.
  EXPECT_STREQ(doc.select_node("//vOrderNumber").node().text().get(), "BL-5-2");
  EXPECT_NE(mails_[0].AttachmentPath.find("-1.xml"), std::string::npos);
  EXPECT_NE(mails_[1].AttachmentPath.find("-2.xml"), std::string::npos);
}

// Articles without a manufacturer are assigned through T_ART_KONDITIONEN, where DEFAULTL='J' marks
// the default supplier. x1 leads to lief and x2 to lief3, while x3 has a row with 'N' only and so
// finds nobody.
TEST_F(OEXExportTest, ArticlesWithoutManufacturerGoToTheSupplierThatDeliversThem) {
  // v3: an article of lief (code ACME) and one of lief3 (no code) through their
  // default supplier, one with no default supplier, and a memo line; all stored
  // with the tenant's "XX" for no manufacturer
  Exec(tenant_,
       {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV) values ('v3', "
        "'p1', 'kunde', -3, 'AU-3', 'AU', 'N')",
        "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) values "
        "('an-lief3', 'lief3', 'Firma', 'Eigenbau', 'o1', 'J', 'N')",
        "update T_ADR_WAEHRUNG set DEFAULTW='N' where ADR_ID is null",
        "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, NAME, FAKTOR, DEFAULTW) values ('w-a', 'lief', 'usd', 'Dollar', "
        "1, 'N')",
        "insert into T_ADR_WAEHRUNG (ID, KUERZEL, NAME, FAKTOR, DEFAULTW) values ('w-own', 'chf', 'Franken', 1, 'J')",
        "insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, ARTIKELTYP, KURZTEXT, PREIS_EK) values ('x1', 'vx1', "
        "'X-1', 1, 'Kabel', 3)",
        "insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, ARTIKELTYP, KURZTEXT, PREIS_EK) values ('x2', 'vx2', "
        "'X-2', 1, 'Blende', 4)",
        "insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, ARTIKELTYP, KURZTEXT, PREIS_EK) values ('x3', 'vx3', "
        "'X-3', 1, 'Lose', 5)",
        "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) values ('xk1', 'x1', 'lief', 'J')",
        "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) values ('xk2', 'x2', 'lief3', 'J')",
        "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) values ('xk3', 'x3', 'lief2', 'N')",
        "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, ART_ID, MENGE, P_POS_ORDER) values ('vx1', 'v3', 0, 'x1', "
        "2, 1)",
        "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, ART_ID, MENGE, P_POS_ORDER) values ('vx2', 'v3', 0, 'x2', "
        "1, 2)",
        "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, ART_ID, MENGE, P_POS_ORDER) values ('vx3', 'v3', 0, 'x3', "
        "1, 3)",
        "insert into T_TXT (ID, VORGANG_ID, VORGANGZEILE_ID, KURZTEXT, TEXT) values ('t-x', 'v3', 'vx4', 'Memo', "
        "'Bitte anrufen')",
        "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, TXT_NR, P_POS_ORDER) values ('vx4', 'v3', 1, 't-x', 4)"});
  // The insert did not name this column. The check makes sure that the case really starts from a
  // stored "XX" and not from an empty value.
  EXPECT_EQ(Scalar(tenant_, "select COMQVO_HERST_ID from T_ART where ID='x1'"), "XX");
  d_->VorgangID = "v3";
  d_->Load();
  const TOEXOrder& o = d_->OEX;
  // lief2 is missing here, because the non-default row of x3 does not count.
  ASSERT_EQ(o.Suppliers.size(), 2u);
  // the supplier's manufacturer code, else its address number; never "XX"
  EXPECT_EQ(o.Suppliers[0].VendorNumber, "ACME");
  EXPECT_EQ(o.Suppliers[0].Address.Name1, "Lieferant");
  EXPECT_EQ(o.Suppliers[1].VendorNumber, "L-3");
  EXPECT_EQ(o.Suppliers[1].Address.Name1, "Eigenbau");
  // the article nobody delivers is left out; the memo stays
  ASSERT_EQ(o.Orders[0].Positionen.size(), 3u);
  // The item must carry exactly the supplier's code, as the writer uses it to pick the items for
  // each file.
  EXPECT_EQ(o.Orders[0].Positionen[0].VendorID, "ACME");
  EXPECT_EQ(o.Orders[0].Positionen[1].VendorID, "L-3");
  EXPECT_EQ(o.Orders[0].Positionen[2].Kind, 2);

  // Added to the order already loaded, which now has three suppliers, one of them without an
  // article.
  d_->AddLieferant("NEU");  // a code without master supplier: no name, no currency
  TOEXExportDaten::TAusgabe a;
  a.Bestellnummer = "B-2026-001";
  a.Mail = false;
  a.Ordner = File("");
  const std::string liste = d_->Ausfuehren(a);
  // the confirmation names every supplier, by its code when it has no name
  for (const char* name : {"an Lieferant (Datei: ", "an Eigenbau (Datei: ", "an NEU (Datei: "})
    EXPECT_NE(liste.find(std::string("Bestellung B-2026-001 ") + name), std::string::npos) << liste;
  // Two blanks in a row would mean that an empty name was put into the text.
  EXPECT_EQ(liste.find("an  ("), std::string::npos) << liste;
  std::map<std::string, pugi::xml_document> docs;
  // If the tool is missing, the check against the schema is left out but the rest of the test
  // still runs.
  const bool xmllint = std::system("xmllint --version >/dev/null 2>&1") == 0;
  for (const auto& e : std::filesystem::directory_iterator(File(""))) {
    const std::string f = e.path().filename().string();
    if (f.rfind("oex-orders_", 0) != 0) continue;
    // "oex-orders_" has 11 characters, so the code starts at index 11 and runs to the next
    // underscore. For "oex-orders_L-3_..." that underscore is at 14, which gives the 3 characters
    // "L-3".
    const std::string vendor = f.substr(11, f.find('_', 11) - 11);
    ASSERT_TRUE(docs[vendor].load_file(e.path().c_str())) << f;
    // the structure of the format, as the order test checks it
    if (xmllint) {
      const auto xsd = kelmoria::testing::SourceDir() / "sales/exchange/tests/data/oex-orders-structure.xsd";
      EXPECT_EQ(std::system(("xmllint --noout --schema '" + xsd.string() + "' '" + e.path().string() +
                             "' 2>/dev/null").c_str()),
                0)
          << f;
    }
  }
  // One file per supplier code, including NEU, which has nothing but the memo to carry.
  ASSERT_EQ(docs.size(), 3u);
  // vendor: currency, article items (client article no | vendor id | quantity) and text items
  struct Case {
    const char* vendor;
    const char* currency;
    const char* article;
  } cases[] = {
      {"ACME", "EUR", "X-1|ACME|2"},  // the supplier's default currency ("euro"), not its other one
      {"L-3", "CHF", "X-2|L-3|1"},    // none of its own: the tenant's
      {"NEU", "CHF", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vendor);
    const pugi::xml_document& d = docs[c.vendor];
    EXPECT_STREQ(d.select_node("//docHeader/vVendorNumber").node().text().get(), c.vendor);
    // The seed first takes the default mark from the tenant's other currencies, so 'chf' is the
    // single default left. It serves both suppliers without a currency row of their own, and the
    // short names come out as the codes EUR and CHF.
    EXPECT_STREQ(d.select_node("//docHeader/vDocCurrency").node().text().get(), c.currency);
    std::string article;
    // Items with a price block are the articles; the memo has none and is looked at separately
    // below. X-1 gives "X-1|ACME|2", and NEU leaves the string empty.
    for (const auto& n : d.select_nodes("//docItem[itmPricing]"))
      article += std::string(n.node().child_value("vClientArticleNo")) + "|" + n.node().child_value("vVendorID") +
                 "|" + n.node().child_value("vOrderQuantity");
    EXPECT_EQ(article, c.article);
    // the memo, written as the format says: under the supplier's code; no "XX"
    // (no manufacturer, no series) anywhere
    const auto text = d.select_node("//docItem[itmText/vTextType='ARTL'][not(itmPricing)]").node();
    EXPECT_STREQ(text.child_value("vVendorArticleNo"), c.vendor);
    EXPECT_EQ(d.select_nodes("//*[text()='XX']").size(), 0u);
  }
}

// lief2 is moved from code f2 to f1, so two addresses now share ACME. AddLieferant cannot tell
// which one is meant and throws instead of picking one.
TEST_F(OEXExportTest, AManufacturerCodeOfTwoSuppliersIsRefused) {
  Exec(tenant_, {"update T_ADR set ADR_FOS_ID='f1' where ID='lief2'"});
  d_->VorgangID = "v1";
  // Caught by hand because the full message is compared, including the code and the number of
  // addresses.
  try {
    d_->AddLieferant("ACME");
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "Das Herstellerkürzel „ACME“ gehört zu 2 Lieferantenadressen. Bitte lassen Sie es nur bei einem "
              "Lieferanten eingetragen.");
  }
  // The refused code leaves no half-filled supplier behind, and the same object can go on with
  // another code.
  EXPECT_TRUE(d_->OEX.Suppliers.empty());
  // a code without a master supplier: empty address fields, the file is still written
  d_->AddLieferant("NEU");
  ASSERT_EQ(d_->OEX.Suppliers.size(), 1u);
  EXPECT_EQ(d_->OEX.Suppliers[0].Address.Name1, "");
  EXPECT_EQ(d_->OEX.Suppliers[0].VendorNumber, "NEU");
}

}  // namespace
}  // namespace kelmoria
