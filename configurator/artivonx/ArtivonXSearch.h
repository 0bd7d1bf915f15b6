#pragma once
// The article search of a manufacturer: the pattern the server compares
// article numbers and short texts with, and the search history of each
// search node.

#include <string>
#include <vector>

namespace kelmoria::configurator::artivonx {

inline constexpr std::size_t kMaxSearchHistory = 10;
// Longer texts match no article number or short text; they are refused.
inline constexpr std::size_t kMaxSearchTextLength = 200;

// Why a search text is refused (German, translated); empty when it may be
// searched. The server's pattern knows "%" as a wildcard, so the sign
// cannot be searched for as it stands.
std::string SearchTextError(const std::string& aSearchText);

// The text in upper case followed by "%"; with aPartial a "%" in front too.
std::string SearchPattern(const std::string& aSearchText, bool aPartial);

// The history after a successful search for aSearchText: newest first, no
// duplicates regardless of case, at most kMaxSearchHistory texts.
std::vector<std::string> WithSearchText(std::vector<std::string> aHistory, const std::string& aSearchText);

// The stored history of a search node's name path (empty when none is stored).
std::vector<std::string> LoadSearchHistory(const std::string& aNamePath);
void StoreSearchHistory(const std::string& aNamePath, const std::vector<std::string>& aHistory);

}  // namespace kelmoria::configurator::artivonx
