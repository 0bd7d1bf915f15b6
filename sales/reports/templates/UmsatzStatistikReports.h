#pragma once
// The maker's layouts of the five revenue statistics.

#include "StandardReports.h"

namespace kelmoria::reports {

const std::vector<TStandardReport>& UmsatzStatistikReports();

}  // namespace kelmoria::reports
