#pragma once
// The maker's report templates shipped in the program.

#include <optional>
#include <string>
#include <vector>

namespace kelmoria::reports {

struct TStandardReport {
  std::string Key;         // T_REP_BIN.ID and T_REP.ID
  std::string OwnerClass;  // T_REP_FORM.REP_FORM_NAME
  int OwnerNumber;         // T_REP_FORM.REP_FORM_ID
  std::string OwnerName;
  std::optional<int> Vorgangsart;
  std::string Name;
  std::string Layout;
};

const std::vector<TStandardReport>& StandardReports();

// Class name and owner number of the address list's reports: the list
// frame asks for its owner number by its own class name.
inline constexpr const char* AdressenOwnerClass = "TFrameAdressListe";
inline constexpr int AdressenOwnerNumber = 1100;
inline constexpr const char* AdresslisteKey = "20050124165310.189000000006700";

}  // namespace kelmoria::reports
