#pragma once
// The purchase totals of both purchase-order reports: from a select of
// the net per rate (columns MWST and NETTO), one row per rate with the tax
// of that rate on its own net, rounded to the cent, and one row of sums.

#include <string>

#include "Database.h"
#include "UnitDMReportAdressen.h"

namespace kelmoria {

inline std::string GesamtwertSQL(const std::string& proSatz) {
  return "select " +
         CaptionColumns({{"x.MWST", 199}, {"x.NETTO", 198}, {"cast(x.NETTO * x.MWST / 100 as numeric(18, 2))", 174},
                         {"x.NETTO + cast(x.NETTO * x.MWST / 100 as numeric(18, 2))", 197}}) +
         " from (" + proSatz + ") x order by x.MWST";
}

inline std::string GesamtwerteSQL(const std::string& proSatz) {
  return "select " +
         CaptionColumns({{"sum(x.NETTO)", 198},
                         {"sum(cast(x.NETTO * x.MWST / 100 as numeric(18, 2))) as \"MWST_GESAMT\"", -1},
                         {"sum(x.NETTO + cast(x.NETTO * x.MWST / 100 as numeric(18, 2)))", 197}}) +
         " from (" + proSatz + ") x";
}

// A key or text value of a pipeline; empty for anything else.
inline std::string PipelineText(const db::TValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

}  // namespace kelmoria
