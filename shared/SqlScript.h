#pragma once
// Splits an isql-style SQL script into statements: honours SET TERM,
// quotes and comments; drops COMMIT and the isql-only SET commands
// (SET GENERATOR is a statement and stays).

#include <string>
#include <vector>

namespace kelmoria {

std::vector<std::string> SplitSqlScript(const std::string& script);

}  // namespace kelmoria
