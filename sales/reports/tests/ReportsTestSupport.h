#pragma once
// A tenant with addresses, postal addresses, contacts and reports for the
// report tests.

#include "DMMainTestSupport.h"
#include "UnitDMReport.h"

namespace kelmoria::testsupport {

// Answers of the store's questions, and what the windows were asked to show.
struct TStoreAnswers : TReportStoreUI {
  bool Yes = true;
  TConfirmAnswer Answer = TConfirmAnswer::No;
  std::optional<std::string> Input;
  std::vector<std::string> Questions;
  int Previews = 0, Designs = 0;
  bool LastCanSave = false;
  std::optional<report::TReportTemplate> Designed;  // what the editor hands back
  int PreviewPages = 0;

  bool ConfirmYesNo(const std::string& t) override { return Questions.push_back(t), Yes; }
  TConfirmAnswer ConfirmYesNoAbort(const std::string& t) override { return Questions.push_back(t), Answer; }
  bool InputBox(const std::string& c, const std::string& p, std::string& v) override {
    Questions.push_back(c + "|" + p + "|" + v);
    if (!Input) return false;
    v = *Input;
    return true;
  }
  void Preview(report::TReportEngine& e, const std::string&) override {
    ++Previews;
    PreviewPages = e.CountPages();
  }
  void Print(report::TReportEngine&, const std::string&, bool, std::string&) override {}
  std::optional<report::TReportTemplate> Design(const report::TReportTemplate& t, bool canSave,
                                                const std::vector<report::TReportPipeline*>&) override {
    ++Designs;
    LastCanSave = canSave;
    return Designed;
  }
};

}  // namespace kelmoria::testsupport
