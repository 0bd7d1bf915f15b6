#pragma once
// The captions of the report fields, in their fixed order (address,
// postal address, contact, currency and payment terms, project, document,
// stock, article and prices, supplier, sums, totals, purchase order and
// its lines, document line, export line). The report forms and the
// required-fields page read them by position; they are German and
// translated only where they are shown.

#include <initializer_list>
#include <string>
#include <vector>

namespace kelmoria {

inline constexpr std::size_t kReportFieldCaptionCount = 251;

const std::vector<std::string>& ReportFieldCaptions();
// The captions at these positions, in this order (field lists of computed
// pipelines); a position past the table throws.
std::vector<std::string> ReportFieldCaptionsAt(std::initializer_list<int> positions);

}  // namespace kelmoria
