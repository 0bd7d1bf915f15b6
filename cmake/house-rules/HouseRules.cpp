/*
 * Checks a source tree against named rules and returns a list of breaches; an empty list means the
 * rule holds. CheckTree walks the tree once, sorts the paths it found and hands file texts to the
 * scanner that the rule's name selects. The scanners work on text alone, except LayoutTableGaps,
 * which also asks the disk whether folders exist. The SQL rule takes two passes, because the
 * pipeline names declared in a folder's files must be known before the literals in that folder can
 * be judged. C++ is read through a small tokenizer and CMake through a word splitter, both of
 * which carry line numbers along for the report.
 */
#include "HouseRules.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace kelmoria::houserules {

namespace fs = std::filesystem;

namespace {

// The cast matters: isalnum on a negative char, as a byte of a UTF-8 umlaut can be, is undefined.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Empty parts in the middle are kept, so splitting a text at newlines keeps its line numbers
// right. A separator at the very end adds no empty part, and an empty string gives an empty list.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) out.push_back(part);
  return out;
}

// Takes off the carriage return too, which lines of a CRLF file still carry after a split at '\n'.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// ------------------------------------------------------------ C++ tokens

struct TToken {
  enum TKind { Ident, String, Punct } Kind;
  std::string Text;  // a string literal's contents without quotes
  // The line the token starts on, also for a raw literal that spans several.
  int Line;
};

// Splits C++ source into identifiers, string literals and punctuation;
// comments, character literals, numbers and preprocessor lines other than
// their string literals fall away. Enough to see which call a literal is
// an argument of.
std::vector<TToken> Tokenize(const std::string& s) {
  std::vector<TToken> out;
  int line = 1;
  std::size_t i = 0;
  const std::size_t n = s.size();
  // Adds the newlines of a stretch the scanner jumps over in one go. Stretches stepped through to
  // a newline leave the counting to the branch below.
  auto countLines = [&](std::size_t from, std::size_t to) {
    line += static_cast<int>(std::count(s.begin() + static_cast<std::ptrdiff_t>(from),
                                        s.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
  };
  while (i < n) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const std::size_t end = s.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? n : end + 2;
      countLines(i, stop);
      i = stop;
    } else if (c == '"') {
      const int start = line;
      std::string text;
      ++i;
      while (i < n && s[i] != '"' && s[i] != '\n') {
        // Drops the backslash and takes the next character as it is, so an escaped quote stays
        // inside the literal instead of ending it.
        if (s[i] == '\\' && i + 1 < n) {
          text += s[i + 1];
          i += 2;
        } else {
          text += s[i++];
        }
      }
      ++i;
      out.push_back({TToken::String, text, start});
    } else if (c == '\'') {
      ++i;
      while (i < n && s[i] != '\'' && s[i] != '\n') i += s[i] == '\\' ? 2 : 1;
      ++i;
    } else if (IsIdentChar(c)) {
      std::size_t j = i;
      while (j < n && IsIdentChar(s[j])) ++j;
      std::string word = s.substr(i, j - i);
      // raw string literal: R"delim( ... )delim" with any encoding prefix
      if (j < n && s[j] == '"' && !word.empty() && word.back() == 'R' &&
          (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
        const std::size_t open = s.find('(', j);
        if (open != std::string::npos) {
          // The delimiter stands between the quote and the bracket: for R"x(a)x" the closing mark
          // is )x" and the contents are a. A plain quote or bracket inside the literal therefore
          // does not end it.
          const std::string close = ")" + s.substr(j + 1, open - j - 1) + "\"";
          const std::size_t end = s.find(close, open + 1);
          const std::size_t stop = end == std::string::npos ? n : end;
          const int start = line;
          out.push_back({TToken::String, s.substr(open + 1, stop - open - 1), start});
          // For an unclosed literal stop is already n, and the min keeps the position from running
          // past the end of the text.
          const std::size_t after = std::min(n, stop + close.size());
          // Counted after the token is stored, so the token keeps its opening line while what
          // follows gets the right one.
          countLines(j, after);
          i = after;
          continue;
        }
      }
      if (j < n && s[j] == '"' && (word == "u8" || word == "u" || word == "U" || word == "L")) {
        i = j;  // the literal follows; its prefix does not matter
        continue;
      }
      // A word that starts with a digit is a number and is dropped. The word holds at least the
      // character that led into this branch, so word[0] exists.
      if (!std::isdigit(static_cast<unsigned char>(word[0]))) out.push_back({TToken::Ident, word, line});
      i = j;
    } else {
      // Punctuation comes one character at a time; "::" arrives as two tokens.
      out.push_back({TToken::Punct, std::string(1, c), line});
      ++i;
    }
  }
  return out;
}

// Static, so the expression is compiled once. The class [\s\S] lets a select reach its from across
// line breaks, which a dot would not match. The word boundaries keep "Delete_Selected" or
// "item:selected" from counting as statements.
const std::regex& SqlPattern() {
  static const std::regex re(
      R"(\bselect\b[\s\S]*\bfrom\b|\binsert\s+into\b|\bupdate\s+\S+\s+set\b|\bdelete\s+from\b|)"
      R"(\bexecute\s+(procedure|block|statement)\b|\bmerge\s+into\b)",
      std::regex::icase | std::regex::ECMAScript);
  return re;
}

// TQueryPipeline stands among the setters for the pipeline built in place, where the type's own
// name precedes the bracket. Declared variables are matched through the names PipelineNames
// collects.
const std::set<std::string>& DatasetSetters() {
  static const std::set<std::string> names{"SetSelectSQL", "SetInsertSQL",  "SetModifySQL",      "SetDeleteSQL",
                                           "SetRefreshSQL", "TQueryPipeline", "SetTableStatements"};
  return names;
}

// Resolves the path variables a CMakeLists.txt uses; empty when the
// argument holds another variable (a package's folder, say).
std::string ResolveCMakePath(std::string arg, const std::string& dir) {
  for (const char* root : {"${CMAKE_SOURCE_DIR}", "${PROJECT_SOURCE_DIR}", "${Kelmoria_SOURCE_DIR}"})
    if (arg.rfind(root, 0) == 0) arg = "/" + arg.substr(std::string(root).size());
  for (const char* here : {"${CMAKE_CURRENT_SOURCE_DIR}", "${CMAKE_CURRENT_LIST_DIR}"})
    if (arg.rfind(here, 0) == 0) arg = "/" + dir + arg.substr(std::string(here).size());
  // A variable still left here cannot be resolved from the text. The empty result splits into no
  // path parts, so the caller finds no "tests" in it and passes over the argument.
  if (arg.find("${") != std::string::npos || arg.find("$<") != std::string::npos) return {};
  // A relative argument counts from the CMakeLists.txt's own folder. With dir
  // "configurator/artivonx", "../control/tests" becomes "/configurator/artivonx/../control/tests",
  // which normalises to "/configurator/control/tests" and is returned without the leading slash.
  if (arg.empty() || arg[0] != '/') arg = "/" + dir + "/" + arg;
  std::string out = fs::path(arg).lexically_normal().generic_string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out.substr(1);
}

}  // namespace

// ---------------------------------------------------------------- rules

std::vector<TBreach> RelativeIncludes(const std::string& file, const std::string& text) {
  // The two dots must follow the quote or angle bracket directly, so "a/../b.h" passes. The anchor
  // at the start of the line leaves out includes behind "//".
  static const std::regex re(R"(^\s*#\s*include\s*["<]\.\./)");
  std::vector<TBreach> out;
  int n = 0;
  for (const std::string& line : Split(text, '\n')) {
    ++n;
    if (std::regex_search(line, re)) out.push_back({file, n, Trim(line)});
  }
  return out;
}

// Works in two steps: first the text becomes a flat list of words with their lines, then the
// arguments of the two include commands are picked out and resolved. A breach is a path whose part
// before its first "tests" folder is not the folder of this CMakeLists.txt.
std::vector<TBreach> ForeignTestIncludePaths(const std::string& cmakeLists, const std::string& text) {
  const std::string dir = fs::path(cmakeLists).parent_path().generic_string();
  std::vector<TBreach> out;
  // the words of every command with the line each starts on; comments dropped
  std::vector<std::pair<std::string, int>> words;
  int line = 1;
  std::string word;
  int wordLine = 1;
  auto flush = [&] {
    if (!word.empty()) words.emplace_back(word, wordLine);
    word.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '#') {
      flush();
      while (i < text.size() && text[i] != '\n') ++i;
      // Steps back so that the loop's own increment lands on the newline again; otherwise it would
      // go uncounted and later lines would be reported too low.
      --i;
    } else if (c == '\n' || c == ' ' || c == '\t' || c == '\r') {
      flush();
      if (c == '\n') ++line;
    } else if (c == '(' || c == ')') {
      flush();
      // Brackets become words of their own, so "cmd(" and "cmd (" read alike and the end of the
      // arguments can be found.
      words.emplace_back(std::string(1, c), line);
    } else if (c == '"') {
      continue;  // quoted paths are read as the words they hold
    } else {
      if (word.empty()) wordLine = line;
      word += c;
    }
  }
  // Takes in a last word that no blank or bracket follows.
  flush();
  static const std::set<std::string> keywords{"PRIVATE", "PUBLIC", "INTERFACE", "SYSTEM", "BEFORE", "AFTER"};
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    std::string cmd = words[i].first;
    // CMake ignores the case of command names, but not that of keywords such as PRIVATE, which are
    // compared as written.
    std::transform(cmd.begin(), cmd.end(), cmd.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if ((cmd != "target_include_directories" && cmd != "include_directories") || words[i + 1].first != "(") continue;
    std::size_t j = i + 2;
    if (cmd == "target_include_directories") ++j;  // the target's name
    for (; j < words.size() && words[j].first != ")"; ++j) {
      const std::string& arg = words[j].first;
      if (keywords.count(arg)) continue;
      const std::string path = ResolveCMakePath(arg, dir);
      const std::vector<std::string> parts = Split(path, '/');
      // The first "tests" part decides: "configurator/control/tests/fixture" belongs to
      // "configurator/control". A subfolder's tests count as foreign as well, since
      // "configurator/artivonx/ui" is not "configurator/artivonx".
      const auto tests = std::find(parts.begin(), parts.end(), "tests");
      if (tests == parts.end()) continue;
      std::string owner;
      for (auto p = parts.begin(); p != tests; ++p) owner += (owner.empty() ? "" : "/") + *p;
      if (owner != dir)
        out.push_back({cmakeLists, words[j].second, "include path into " + owner + "/tests: " + arg});
    }
  }
  return out;
}

// Starts at each mention of the type and walks its declarators: "TQueryPipeline a(1, 2), b;" gives
// a and b.
std::set<std::string> PipelineNames(const std::string& text) {
  std::set<std::string> names;
  const std::vector<TToken> t = Tokenize(text);
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].Kind != TToken::Ident || t[i].Text != "TQueryPipeline") continue;
    std::size_t j = i + 1;
    // The name must follow the type directly. A pointer, a reference or a construction in place
    // has punctuation there and adds no name.
    while (j < t.size() && t[j].Kind == TToken::Ident) {
      names.insert(t[j].Text);
      // skip a constructor's arguments up to the next declarator
      int depth = 0;
      ++j;
      for (; j < t.size(); ++j) {
        const std::string& p = t[j].Text;
        // Skips literals before their text is compared, so a string holding ";" or "," cannot end
        // a declarator.
        if (t[j].Kind != TToken::Punct) continue;
        if (p == "(" || p == "{") ++depth;
        else if (p == ")" || p == "}") --depth;
        // At depth 0 a comma or semicolon ends the declarator, while the commas between
        // constructor arguments sit deeper. A negative depth means the bracket around the
        // declaration has closed, as at the end of a parameter list.
        if (depth < 0 || (depth == 0 && (p == ";" || p == ","))) break;
      }
      if (j >= t.size() || t[j].Text != ",") break;
      ++j;
    }
  }
  return names;
}

bool IsWindowSource(const std::string& file) {
  static const std::regex ext(R"(\.(cpp|cc|cxx|h|hpp|hh|inc)$)");
  if (!std::regex_search(file, ext)) return false;
  const std::vector<std::string> parts = Split(file, '/');
  bool ui = false;
  // Stops before the last part, the file's name, so "ui.cpp" does not pass for a ui folder.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i] == "tests" || parts[i] == "bench" || parts[i] == "fuzz") return false;
    if (parts[i] == "ui") ui = true;
  }
  return ui;
}

// Walks the tokens with a stack of the open brackets, and asks of each literal that reads as SQL
// whether one of the enclosing calls may take it.
std::vector<TBreach> SqlInWindowSource(const std::string& file, const std::string& text,
                                       const std::set<std::string>& pipelineNames) {
  const std::vector<TToken> t = Tokenize(text);
  // One frame per open bracket: the name of the call or declarator it
  // belongs to, and whether it opens a body (a lambda's or a function's),
  // which ends the reach of the calls around it.
  struct TFrame {
    // The identifier right before the bracket, or empty if something else stands there, as with a
    // braced list among arguments.
    std::string Callee;
    bool Body;
  };
  std::vector<TFrame> frames;
  std::vector<TBreach> out;
  // Looks from the innermost bracket outwards. A braced list or a helper such as db::AddCondition(
  // does not hide the setter around it, but a body does: code in a lambda passed to SetSelectSQL
  // is judged on its own.
  auto permitted = [&] {
    for (auto f = frames.rbegin(); f != frames.rend(); ++f) {
      if (DatasetSetters().count(f->Callee) || pipelineNames.count(f->Callee)) return true;
      if (f->Body) return false;
    }
    return false;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    const TToken& k = t[i];
    if (k.Kind == TToken::Punct) {
      const std::string prev = i > 0 ? t[i - 1].Text : std::string();
      const bool prevIdent = i > 0 && t[i - 1].Kind == TToken::Ident;
      if (k.Text == "(" || k.Text == "{") {
        const bool body = k.Text == "{" && (prev == ")" || prev == "]" || prev == "mutable" || prev == "const" ||
                                            prev == "override" || prev == "noexcept" || prev == "->" ||
                                            prev == "else" || prev == "do" || prev == ";" || prev == "{" ||
                                            prev == "}");
        frames.push_back({prevIdent ? prev : std::string(), body});
      } else if ((k.Text == ")" || k.Text == "}") && !frames.empty()) {
        frames.pop_back();
      }
      continue;
    }
    if (k.Kind != TToken::String) continue;
    std::string joined = k.Text;
    std::size_t j = i + 1;
    while (j < t.size() && t[j].Kind == TToken::String) joined += t[j++].Text;
    if (std::regex_search(joined, SqlPattern()) && !permitted()) {
      std::string shown = joined.substr(0, 80);
      // A raw literal may hold line breaks; the report keeps to one line per breach.
      std::replace(shown.begin(), shown.end(), '\n', ' ');
      out.push_back({file, k.Line, "SQL in a window: \"" + shown + (joined.size() > 80 ? "…" : "") + "\""});
    }
    // Moves on to the last literal of the run, so its later parts are not judged a second time.
    i = j - 1;
  }
  return out;
}

// Compares in both directions: while reading the table it looks for named folders that are missing
// on disk, then it looks for each given folder in the rows collected.
std::vector<TBreach> LayoutTableGaps(const std::string& readme, const std::vector<std::string>& folders,
                                     const fs::path& root) {
  std::vector<TBreach> out;
  // rows of the table under "## Layout": first cell `top/` -> backticked names
  std::map<std::string, std::pair<std::set<std::string>, int>> rows;
  bool inLayout = false;
  int n = 0;
  static const std::regex ticked("`([^`]+)`");
  for (const std::string& raw : Split(readme, '\n')) {
    ++n;
    const std::string line = Trim(raw);
    // A heading of the second level opens or closes the section; "### " does not match and leaves
    // the state as it is.
    if (line.rfind("## ", 0) == 0) inLayout = line == "## Layout";
    if (!inLayout || line.empty() || line[0] != '|') continue;
    const std::vector<std::string> cells = Split(line.substr(1), '|');
    if (cells.size() < 2) continue;
    std::smatch m;
    // Kept in a variable because the match results point into this string and are read until the
    // end of the row.
    const std::string first = Trim(cells[0]);
    // The whole cell must be one name in backticks ending in a slash, which leaves out the table's
    // heading and its dashed line.
    if (!std::regex_match(first, m, std::regex("`([^`]+)/`"))) continue;
    auto& row = rows[m[1]];
    row.second = n;
    // Starts at the second bar, which must exist because the split gave at least two cells. Names
    // in all further columns count.
    const std::string rest = line.substr(line.find('|', 1));
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), ticked); it != std::sregex_iterator(); ++it) {
      std::string name = (*it)[1];
      row.first.insert(name);
      // Names without the final slash, such as `core/ui/X.h`, are noted but not looked up on disk.
      if (name.back() == '/' && !fs::is_directory(root / m[1].str() / name))
        out.push_back({"README.md", n, "the layout table names " + m[1].str() + "/" + name + ", which does not exist"});
    }
  }
  for (const std::string& folder : folders) {
    const auto slash = folder.find('/');
    // Without a slash, substr up to npos yields the whole name, so "viewer" is its own top folder.
    // "sales/core/ui" gives "sales" here and "core/ui" as the rest.
    const std::string top = folder.substr(0, slash);
    const auto row = rows.find(top);
    if (row == rows.end()) {
      out.push_back({folder + "/CMakeLists.txt", 1, "folder " + top + "/ has no row in README.md's layout table"});
      continue;
    }
    // A top folder is named by its row alone.
    if (slash == std::string::npos) continue;
    const std::string rest = folder.substr(slash + 1);
    if (!row->second.first.count(rest) && !row->second.first.count(rest + "/"))
      out.push_back({folder + "/CMakeLists.txt", 1,
                     "folder " + folder + " is not named (as `" + rest + "/`) in the " + top +
                         "/ row of README.md's layout table"});
  }
  return out;
}

std::vector<TBreach> CheckTree(const fs::path& root, const std::string& rule) {
  static const std::regex cxx(R"(\.(cpp|cc|cxx|c|h|hpp|hh|inc)$)");
  std::vector<std::string> files, folders;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
       it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    if (it->is_directory()) {
      // Keeps the iterator from descending, so nothing below a hidden or build folder reaches any
      // rule.
      if (p.filename().string().rfind('.', 0) == 0 || fs::exists(p / "CMakeCache.txt")) it.disable_recursion_pending();
      continue;
    }
    const std::string rel = p.lexically_relative(root).generic_string();
    files.push_back(rel);
    if (p.filename() == "CMakeLists.txt" && rel != "CMakeLists.txt")
      folders.push_back(p.parent_path().lexically_relative(root).generic_string());
  }
  // The order of directory iteration is unspecified; sorting makes the report the same on each
  // run.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  // Binary mode leaves line ends as they are on disk. A file that cannot be opened reads as empty
  // text.
  auto read = [&](const std::string& rel) {
    std::ifstream in(root / rel, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  std::vector<TBreach> out;
  auto append = [&](std::vector<TBreach> more) { out.insert(out.end(), more.begin(), more.end()); };
  if (rule == "relative-includes") {
    for (const std::string& f : files)
      if (std::regex_search(f, cxx)) append(RelativeIncludes(f, read(f)));
  } else if (rule == "test-include-paths") {
    for (const std::string& f : files)
      if (fs::path(f).filename() == "CMakeLists.txt") append(ForeignTestIncludePaths(f, read(f)));
  } else if (rule == "sql-in-windows") {
    // the pipelines a window declares stand in its folder's headers or in the file itself
    std::map<std::string, std::set<std::string>> pipelines;
    // Must finish before the check below: "F.cpp" sorts before "F.h", so in a single pass a member
    // pipeline declared in the header would still be unknown.
    for (const std::string& f : files)
      if (IsWindowSource(f)) {
        const std::set<std::string> names = PipelineNames(read(f));
        pipelines[fs::path(f).parent_path().generic_string()].insert(names.begin(), names.end());
      }
    for (const std::string& f : files)
      if (IsWindowSource(f)) append(SqlInWindowSource(f, read(f), pipelines[fs::path(f).parent_path().generic_string()]));
  } else if (rule == "layout-table") {
    append(LayoutTableGaps(read("README.md"), folders, root));
  } else {
    // An empty result would look like a rule that holds, so a misspelt name has to throw.
    throw std::invalid_argument("unknown house rule " + rule);
  }
  return out;
}

}  // namespace kelmoria::houserules
