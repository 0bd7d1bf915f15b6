#pragma once
// A tenant with the seed rows (TenantSeedRows.h): a customer, the own
// address, a supplier, a user with its contact, VAT rates, master articles,
// a project and a quote.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "DMMainTestSupport.h"
#include "TenantSeedRows.h"
#include "UnitVorgangTypes.h"

namespace kelmoria::testsupport {

// Answers the document modules' questions from queues and records what
// they show.
struct TRecordingDialogs : TVorgangDialogs {
  std::vector<std::string> Errors, Infos, Questions;
  std::vector<bool> Answers;  // Confirm / WarnYesNo, in order; empty: No
  std::optional<std::string> Input, Text, Artikel;
  std::optional<std::size_t> Faktura;
  bool Confirm(const std::string& t) override { return Answer(t); }
  bool WarnYesNo(const std::string& t) override { return Answer(t); }
  void Information(const std::string& t) override { Infos.push_back(t); }
  void Error(const std::string& t) override { Errors.push_back(t); }
  bool InputQuery(const std::string&, const std::string&, std::string& v) override {
    if (!Input) return false;
    v = *Input;
    return true;
  }
  std::string ArtikelAuswahl() override { return Artikel.value_or(""); }
  // stands in for the article dialog: saves in the given transaction, returns the ID
  std::function<std::string(const std::string&, db::TTransaction&)> ArtikelDialog;
  std::string ArtikelBearbeiten(const std::string& artikelID, const std::string&, db::TTransaction& t) override {
    return ArtikelDialog ? ArtikelDialog(artikelID, t) : std::string();
  }
  std::optional<std::string> Textbaustein() override { return Text; }
  std::optional<std::string> TextBearbeiten(const std::string&) override { return Text; }
  std::optional<std::size_t> FakturaZuweisen(const std::vector<TFakturaKandidat>& lines) override {
    FakturaKandidaten = lines;
    return Faktura;
  }
  std::vector<TFakturaKandidat> FakturaKandidaten;
  // "Speicheroptionen": the answer, and how often it was asked.
  bool Texturen = false;
  int TexturFragen = 0;
  bool TexturenSpeichern() override {
    ++TexturFragen;
    return Texturen;
  }

 private:
  bool Answer(const std::string& t) {
    Questions.push_back(t);
    if (Answers.empty()) return false;
    const bool a = Answers.front();
    Answers.erase(Answers.begin());
    return a;
  }
};

class OrdersDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    qvoConfig->AktUser = "anna";
    tenant_ = NewTenant();
    Exec(tenant_, TenantSeedRows());
    dm_ = std::make_unique<TDMMain>();
    dm_->ConnectMandant(tenant_);
  }
  void TearDown() override {
    dm_.reset();
    qvoConfig->AktUser = "";
    qvoConfig->AktKontaktIDVomAngemeldetenBenutzer = "";
    qvoConfig->SetInsertModus(false);
  }
  std::string Q(const std::string& sql) { return Scalar(tenant_, sql); }
  std::string tenant_;
  std::unique_ptr<TDMMain> dm_;
};

// Every column of every row of a document's lines, their article copies,
// texts and VAT rows, as the given transaction sees them.
inline std::string Snapshot(db::TTransaction& t, const std::string& vorgangID) {
  const char* queries[] = {
      "select * from T_VORGANGSZEILEN where VORGANG_ID=:V order by ID",
      "select a.* from T_ART a join T_VORGANGSZEILEN vz on vz.ID=a.VORGANGZEILE_ID where vz.VORGANG_ID=:V order by "
      "a.ID",
      "select * from T_ART where VORGANGZEILE_ID is not null and VORGANGZEILE_ID not in (select ID from "
      "T_VORGANGSZEILEN) order by ID",
      "select * from T_TXT where VORGANG_ID=:V order by ID",
      // the key of a VAT row is not kept: a rate without lines is dropped and comes back as a new row
      "select VORGANG_ID, MWST, GESAMTNETTO, GESAMTBRUTTO, RABATT, GESAMTNETTO_R, GESAMTBRUTTO_R from T_VORGANG_MWST "
      "where VORGANG_ID=:V order by MWST",
      "select count(*) from T_ART_KONDITIONEN k join T_ART a on a.ID=k.ART_ID where a.VORGANGZEILE_ID is not null"};
  std::string out;
  for (const char* q : queries) {
    db::TStatement st(&t, q);
    if (st.FindParam("V")) st.Param("V").SetString(vorgangID);
    for (bool row = st.Open(); row; row = st.Fetch()) {
      for (std::size_t i = 0; i < st.FieldCount(); ++i) {
        const auto& f = st.Field(i);
        out += f.Alias() + "=";
        if (f.IsNull())
          out += "<null>";
        else if (f.Type() == db::TFieldType::BinaryBlob)
          out += std::to_string(f.AsBytes().size()) + "b";
        else
          out += f.AsString();
        out += ";";
      }
      out += "\n";
    }
    out += "--\n";
  }
  return out;
}

}  // namespace kelmoria::testsupport
