#pragma once
// The house rules that notes alone did not keep, as checks over the source
// tree. Each rule takes a file's path (relative to the tree's root, "/"
// separated) and its text, and returns the lines that break it, so the
// test names the file and line to mend.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace kelmoria::houserules {

struct TBreach {
  std::string File;
  int Line = 0;
  std::string What;
};

// `#include "../…"` (or <../…>): a header is reached through the include
// path of the target that owns it, never by climbing out of a folder.
std::vector<TBreach> RelativeIncludes(const std::string& file, const std::string& text);

// target_include_directories / include_directories in a CMakeLists.txt
// naming a path inside some other folder's tests/. A folder's own tests/
// (and what lies below it) is its business; shared test support is a
// `…_testing` target that the consuming tests link.
std::vector<TBreach> ForeignTestIncludePaths(const std::string& cmakeLists, const std::string& text);

// SQL in a string literal of a window source. Permitted are only the
// statements a data-aware frame hands its dataset (the literal stands
// inside the arguments of SetSelectSQL, SetInsertSQL, SetModifySQL,
// SetDeleteSQL, SetRefreshSQL or SetTableStatements) and those of a report
// pipeline (inside the construction of a report::TQueryPipeline, also as a
// member or local variable of that type, whose names come in
// `pipelineNames`). Everything else belongs in the folder's data module.
// A literal counts as SQL when, joined with the literals adjacent to it,
// it holds "select … from", "insert into", "update <table> set",
// "delete from", "execute procedure|block|statement" or "merge into" in
// any case.
std::vector<TBreach> SqlInWindowSource(const std::string& file, const std::string& text,
                                       const std::set<std::string>& pipelineNames);

// The names declared with the type TQueryPipeline in a source text.
std::set<std::string> PipelineNames(const std::string& text);

// Whether a tree-relative path is a window source the SQL rule covers:
// a C++ file below a ui/ folder, outside tests/, bench/ and fuzz/.
bool IsWindowSource(const std::string& file);

// Folders with a CMakeLists.txt that the README's layout table leaves out,
// and folder names in the table that do not exist. In the table a folder
// `top/rest` is named in the row of `top/` as `rest` or `rest/` in
// backticks (`top/` alone by its row); a name in backticks that ends in
// "/" is a folder and must exist below the row's folder.
std::vector<TBreach> LayoutTableGaps(const std::string& readme, const std::vector<std::string>& folders,
                                     const std::filesystem::path& root);

// Every check over the tree at `root`. Build folders (those holding a
// CMakeCache.txt) and hidden folders are passed over.
std::vector<TBreach> CheckTree(const std::filesystem::path& root, const std::string& rule);

}  // namespace kelmoria::houserules
