/*
 * Escapes file names, splits delimited text and reads version strings out of program files. The
 * three public splitters share one scanner and differ only in the mode they pass. The version
 * reader maps the file, searches it for a start pattern and parses the NUL-terminated strings
 * behind it, trying the next match when a block is incomplete. Nothing is kept between calls; the
 * views into the mapping stay inside GetFileVersionStrings, whose result holds copies.
 */
#include "zqUtils.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bitset>
#include <cstring>

#include "TextCodec.h"
#include "VersionBlock.h"

namespace kelmoria {

namespace {

// A set of the character codes 0 to 255.
class CharSet {
 public:
  explicit CharSet(std::string_view members) {
    for (std::size_t pos = 0; pos < members.size();) {
      const TUtf8Char c = DecodeUtf8(members, pos);
      if (c.valid) Add(c.value);
      pos += c.length;
    }
  }
  void Add(char32_t c) {
    if (c < 256) m_bits.set(c);
  }
  // An undecodable byte carries its byte value, so without the valid test a stray byte 228 would
  // count as "ä".
  bool Contains(const TUtf8Char& c) const { return c.valid && c.value < 256 && m_bits.test(c.value); }

 private:
  std::bitset<256> m_bits;
};

enum class ExtractMode { Quoted, QuotedAll, Unquoted };

// Each round skips white space, walks to the next separator or line end outside quotes and appends
// the text between. With ";" as separator and a blank as white space, "a; b;;c" gives "a", "b", ""
// and "c". Strings is appended to, not cleared.
int ExtractStrings(ExtractMode mode, std::string_view separators, std::string_view whiteSpace, std::string_view content,
                   std::vector<std::string>& strings) {
  // The text ends at a NUL character, as the C string it once was.
  content = content.substr(0, content.find('\0'));
  if (content.empty()) return 0;

  CharSet white(whiteSpace);
  // Line ends are white space and stops at once: in a text with CR LF the field ends at the CR and
  // the LF is skipped, so no empty field appears between two lines.
  white.Add('\n');
  white.Add('\r');
  CharSet stop(separators);
  // The quotes are in this set only so that the scan notices them; they open a quoted part and do
  // not end a field.
  for (char32_t c : {U'\n', U'\r', U'"', U'\''}) stop.Add(c);

  int added = 0;
  std::size_t pos = 0;
  for (;;) {
    while (pos < content.size()) {
      const TUtf8Char c = DecodeUtf8(content, pos);
      if (!white.Contains(c)) break;
      pos += c.length;
    }
    const std::size_t start = pos;
    char32_t openQuote = 0;
    std::size_t stopLength = 0;
    while (pos < content.size()) {
      const TUtf8Char c = DecodeUtf8(content, pos);
      if (openQuote != 0) {
        if (c.value == openQuote) openQuote = 0;
      } else if (stop.Contains(c)) {
        if (c.value == '"' || c.value == '\'') {
          openQuote = c.value;
        } else {
          stopLength = c.length;
          break;
        }
      }
      pos += c.length;
    }
    const bool atEnd = pos >= content.size();
    std::string_view field = content.substr(start, pos - start);
    // Not being at the end means that a stop was hit, so even an empty field counts. At the end an
    // empty field is added in QuotedAll only; an empty text has already returned 0 in every mode.
    if (!field.empty() || !atEnd || mode == ExtractMode::QuotedAll) {
      // The size test keeps a lone double quote from being taken for both ends of a pair.
      if (mode == ExtractMode::Unquoted && field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = field.substr(1, field.size() - 2);
      strings.emplace_back(field);
      ++added;
    }
    if (atEnd) break;
    pos += stopLength;
  }
  return added;
}

// ---- version block

class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // mmap refuses a length of zero. Any failure here leaves the view empty, and a successful
    // mapping outlives the descriptor, which is closed either way.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        m_data = static_cast<const char*>(p);
        m_size = static_cast<std::size_t>(st.st_size);
        ::madvise(p, m_size, MADV_SEQUENTIAL);
      }
    }
    ::close(fd);
  }
  ~MappedFile() {
    if (m_data) ::munmap(const_cast<char*>(m_data), m_size);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view View() const { return {m_data, m_size}; }

 private:
  const char* m_data = nullptr;
  std::size_t m_size = 0;
};

// Marker and the translation key that must follow it. Joined here at run
// time so this reader's own code never holds the pattern it looks for.
std::string BlockStart() {
  std::string s = KELMORIA_VERSION_MARKER_HEAD;
  s += KELMORIA_VERSION_MARKER_TAIL;
  s += '\0';
  s += KELMORIA_VERSION_TRANSLATION_KEY;
  s += '\0';
  return s;
}

// The NUL-terminated text at pos of block; false when the block ends first.
bool NextString(std::string_view block, std::size_t& pos, std::string_view& out) {
  const std::size_t end = block.find('\0', pos);
  if (end == std::string_view::npos) return false;
  out = block.substr(pos, end - pos);
  pos = end + 1;
  return true;
}

// Folds ASCII letters only, whatever the locale; a key "OriginalFilename" thus fills
// OriginalFileName.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Reads the pairs of one block (block starts right after the translation
// key); false when the block is not complete, so the search goes on.
bool ReadBlock(std::string_view block, zqFileInfoRecord& info) {
  std::size_t pos = 0;
  std::string_view translations;
  if (!NextString(block, pos, translations)) return false;
  // Only the first listed translation counts; strings of the others fail the prefix test below.
  const std::string_view translation = translations.substr(0, translations.find(' '));
  const std::string prefix = std::string(KELMORIA_VERSION_STRING_PREFIX) + std::string(translation) + "\\";

  const std::array<std::pair<std::string_view, std::string*>, 6> fields{{
      {"CompanyName", &info.CompanyName},
      {"OriginalFileName", &info.OriginalFileName},
      {"FileVersion", &info.FileVersion},
      {"LegalCopyright", &info.LegalCopyright},
      {"ProductName", &info.ProductName},
      {"ProductVersion", &info.ProductVersion},
  }};
  for (;;) {
    std::string_view key, value;
    if (!NextString(block, pos, key)) return false;
    // An empty key ends the list and has no value behind it, so it is tested before a value is
    // read.
    if (key.empty()) break;
    if (!NextString(block, pos, value)) return false;
    // The value is read before this test, so that pos already stands on the next key when an entry
    // is skipped.
    if (translation.empty() || key.substr(0, prefix.size()) != prefix) continue;
    const std::string_view name = key.substr(prefix.size());
    for (const auto& [fieldName, field] : fields)
      if (EqualsIgnoreCase(name, fieldName)) *field = value;
  }
  return true;
}

}  // namespace

bool IsReservedDeviceName(std::string_view Name) {
  static constexpr std::array<std::string_view, 22> kNames = {
      "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
      "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  if (Name.size() < 3 || Name.size() > 4) return false;
  std::string upper(Name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (std::string_view name : kNames)
    if (upper == name) return true;
  return false;
}

std::string EncodeAllChars(std::string_view Text) {
  std::string result;
  result.reserve(Text.size() * 4);
  for (std::size_t pos = 0; pos < Text.size();) {
    const TUtf8Char c = DecodeUtf8(Text, pos);
    result += '%';
    result += std::to_string(static_cast<std::uint32_t>(c.value));
    pos += c.length;
  }
  return result;
}

// "a:b" becomes "a%58b". Reserved names hold none of the nine characters, so such a name is still
// unchanged in result when it is tested: "con" becomes "%99%111%110".
std::string EncodeFileName(std::string_view Text) {
  // All nine are ASCII, and UTF-8 never uses ASCII bytes inside a longer
  // character, so a byte-wise pass leaves every other character as it is.
  static constexpr std::string_view kNotAllowed = "\"*/:<>?\\|";
  std::string result;
  result.reserve(Text.size());
  for (char c : Text) {
    if (kNotAllowed.find(c) != std::string_view::npos) {
      result += '%';
      result += std::to_string(static_cast<unsigned char>(c));
    } else {
      result += c;
    }
  }
  if (IsReservedDeviceName(result)) return EncodeAllChars(result);
  return result;
}

int ExtractStringsQuoted(std::string_view Separators, std::string_view WhiteSpace, std::string_view Content,
                         std::vector<std::string>& Strings) {
  return ExtractStrings(ExtractMode::Quoted, Separators, WhiteSpace, Content, Strings);
}

int ExtractStringsQuotedAll(std::string_view Separators, std::string_view WhiteSpace, std::string_view Content,
                            std::vector<std::string>& Strings) {
  return ExtractStrings(ExtractMode::QuotedAll, Separators, WhiteSpace, Content, Strings);
}

int ExtractStringsUnquoted(std::string_view Separators, std::string_view WhiteSpace, std::string_view Content,
                           std::vector<std::string>& Strings) {
  return ExtractStrings(ExtractMode::Unquoted, Separators, WhiteSpace, Content, Strings);
}

zqFileInfoRecord GetFileVersionStrings(const std::string& FileName) {
  const MappedFile file(FileName);
  const std::string_view data = file.View();
  const std::string start = BlockStart();

  zqFileInfoRecord info;
  std::size_t from = 0;
  while (from + start.size() <= data.size()) {
    const void* hit = ::memmem(data.data() + from, data.size() - from, start.data(), start.size());
    if (!hit) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - data.data());
    const std::size_t body = at + start.size();
    // The window ends at the block maximum, so a false hit cannot send ReadBlock through the rest
    // of the file.
    if (ReadBlock(data.substr(body, kKelmoriaVersionBlockMax), info)) return info;
    // A failed ReadBlock may already have filled some fields.
    info = {};
    // One byte on, not past the whole match, so a block that starts inside the rejected stretch is
    // still found.
    from = at + 1;
  }
  return info;
}

}  // namespace kelmoria
