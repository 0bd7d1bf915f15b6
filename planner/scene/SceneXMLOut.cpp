/*
 * Saves scene elements either into a pugixml tree or straight into a string as raw XML. The
 * appending calls forward to pugixml when the node has no writer. Otherwise they go through Enter,
 * which matches the node's depth and serial against the stack of open elements and closes whatever
 * was opened deeper. Root comes first and Finish last, because an element on the stack gets its
 * end tag only when it leaves it.
 */
#include "SceneXMLOut.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace kelmoria {

namespace {
// Characters pugixml writes as references: in text the control
// characters but tab and line breaks, & < >; in attributes all control
// characters, & < ".
constexpr std::uint8_t kText = 1, kAttribute = 2;
constexpr std::array<std::uint8_t, 256> EscapeTable() {
  std::array<std::uint8_t, 256> t{};
  // Tab and line breaks are marked for attributes only: a tab stays as it is in text but becomes
  // &#09; in an attribute value.
  for (int c = 0; c < 32; ++c) t[c] = (c == '\t' || c == '\n' || c == '\r') ? kAttribute : kText | kAttribute;
  t['&'] = t['<'] = kText | kAttribute;
  t['>'] = kText;
  t['"'] = kAttribute;
  return t;
}
constexpr auto kEscape = EscapeTable();

// True when the text holds a character written as a reference, looked for
// eight bytes at a time (a hit only makes a block be looked at by byte).
bool NeedsEscape(std::string_view Text, std::uint8_t Mask) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  // Sets the high bit of each byte that is zero. The borrow can also mark a 0x01 byte above a true
  // zero, so a hit is only a hint, but a result of 0 proves that no byte is zero.
  const auto zeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
  const std::uint64_t last = Mask == kAttribute ? ones * '"' : ones * '>';
  std::size_t i = 0;
  for (; i + 8 <= Text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, Text.data() + i, 8);
    // The first term finds bytes below 0x20; the & ~w keeps UTF-8 bytes from 0x80 up out of it.
    // XOR with a repeated character turns its matches into zero bytes for zeroByte.
    const std::uint64_t maybe =
        ((w - ones * 0x20) & ~w & highs) | zeroByte(w ^ (ones * '&')) | zeroByte(w ^ (ones * '<')) | zeroByte(w ^ last);
    if (!maybe) continue;
    for (std::size_t k = i; k < i + 8; ++k)
      if (kEscape[static_cast<unsigned char>(Text[k])] & Mask) return true;
  }
  for (; i < Text.size(); ++i)
    if (kEscape[static_cast<unsigned char>(Text[i])] & Mask) return true;
  return false;
}

// Appends what pugixml's print writes for a node, to the same string.
struct TAppender : pugi::xml_writer {
  std::string& out;
  explicit TAppender(std::string& o) : out(o) {}
  void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
};
}  // namespace

TXMLOut TXMLOut::append_child(const char* Name) const {
  if (!writer_) return pugi::xml_node(node_).append_child(Name);
  // The parent's start tag must get its '>' before Open writes the child's '<'.
  writer_->EndStartTag(writer_->Enter(*this));
  return writer_->Open(Name);
}

void TXMLOut::append_attribute(const char* Name, std::string_view Value) const {
  if (!writer_) {
    pugi::xml_node(node_).append_attribute(Name).set_value(Value.data(), Value.size());
    return;
  }
  auto& e = writer_->Enter(*this);
  // Once '>' is written, an attribute would land in the element's content, so a late one throws.
  if (!e.startOpen) throw std::logic_error("XML attribute after the element's content");
  std::string& out = writer_->out_;
  out += ' ';
  out += Name;
  out += "=\"";
  writer_->Escaped(Value, true);
  out += '"';
}

void TXMLOut::append_text(std::string_view Text) const {
  if (!writer_) {
    pugi::xml_node(node_).append_child(pugi::node_pcdata).set_value(Text.data(), Text.size());
    return;
  }
  writer_->EndStartTag(writer_->Enter(*this));
  writer_->Escaped(Text, false);
}

TXMLOut TXMLOut::append_value(const char* Name, std::string_view Text) const {
  if (!writer_) {
    auto n = pugi::xml_node(node_).append_child(Name);
    if (!Text.empty()) n.append_child(pugi::node_pcdata).set_value(Text.data(), Text.size());
    return n;
  }
  writer_->EndStartTag(writer_->Enter(*this));
  std::string& out = writer_->out_;
  const std::size_t size = std::strlen(Name);
  // The common short value in one piece.
  char piece[256];
  // The 5 counts the characters < > < / >: name "x" with text "12" takes 2 * 1 + 2 + 5 = 9 bytes,
  // as in <x>12</x>. A text with a NUL needs escaping, so it takes the longer way, where Escaped
  // cuts it.
  if (!Text.empty() && 2 * size + Text.size() + 5 <= sizeof piece && !NeedsEscape(Text, kText)) {
    char* p = piece;
    *p++ = '<';
    p = std::copy_n(Name, size, p);
    *p++ = '>';
    p = std::copy_n(Text.data(), Text.size(), p);
    *p++ = '<';
    *p++ = '/';
    p = std::copy_n(Name, size, p);
    *p++ = '>';
    out.append(piece, static_cast<std::size_t>(p - piece));
    return {writer_, depth_ + 1, ++writer_->serial_};
  }
  out += '<';
  out.append(Name, size);
  if (Text.empty()) {
    out += "/>";
  } else {
    out += '>';
    writer_->Escaped(Text, false);
    out += "</";
    out.append(Name, size);
    out += '>';
  }
  // A node of no open element: a save that goes on writing to it is refused.
  return {writer_, depth_ + 1, ++writer_->serial_};
}

void TXMLOut::WriteTree(pugi::xml_node Holder) const {
  for (auto a : Holder.attributes()) append_attribute(a.name(), a.value());
  // Without children the start tag stays open, so the element can still take attributes or end as
  // "/>".
  if (!Holder.first_child()) return;
  writer_->EndStartTag(writer_->Enter(*this));
  TAppender to(writer_->out_);
  for (auto c : Holder.children()) c.print(to, "", pugi::format_raw);
}

TXMLOut TXMLTextWriter::Root(const char* Name) {
  if (!open_.empty()) throw std::logic_error("XML document has a root already");
  out_ += "<?xml version=\"1.0\"?>";
  return Open(Name);
}

void TXMLTextWriter::Finish() {
  while (!open_.empty()) CloseTop();
}

TXMLOut TXMLTextWriter::Open(const char* Name) {
  out_ += '<';
  // The name is kept as an offset, not a pointer, because the string may move its buffer as it
  // grows.
  const std::size_t at = out_.size();
  out_ += Name;
  open_.push_back({at, out_.size() - at, ++serial_, true});
  return {this, static_cast<std::uint32_t>(open_.size() - 1), serial_};
}

TXMLTextWriter::TOpen& TXMLTextWriter::Enter(const TXMLOut& Node) {
  // Depth alone is not enough: a second child sits at the same depth as the closed first one, and
  // only the serial tells them apart.
  if (Node.depth_ >= open_.size() || open_[Node.depth_].serial != Node.serial_)
    throw std::logic_error("XML element written to after it was closed");
  while (open_.size() > Node.depth_ + 1) CloseTop();
  return open_.back();
}

void TXMLTextWriter::CloseTop() {
  // Copied, since pop_back ends the life of the stack entry.
  const TOpen e = open_.back();
  open_.pop_back();
  if (e.startOpen) {
    out_ += "/>";
    return;
  }
  out_ += "</";
  // The name is copied from the start tag already in the output, so the text before this point
  // must not be changed or shortened while elements are open.
  out_.append(out_, e.nameAt, e.nameSize);
  out_ += '>';
}

void TXMLTextWriter::EndStartTag(TOpen& Element) {
  if (!Element.startOpen) return;
  out_ += '>';
  Element.startOpen = false;
}

void TXMLTextWriter::Escaped(std::string_view Text, bool Attribute) {
  const std::uint8_t mask = Attribute ? kAttribute : kText;
  if (!NeedsEscape(Text, mask)) {
    out_.append(Text);
    return;
  }
  // Start of the stretch not yet copied; characters that need no reference are appended in whole
  // runs.
  std::size_t run = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const auto c = static_cast<unsigned char>(Text[i]);
    if (!(kEscape[c] & mask)) continue;
    out_.append(Text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case 0: return;  // pugixml keeps C strings: a value ends at its first NUL
      case '&': out_ += "&amp;"; break;
      case '<': out_ += "&lt;"; break;
      case '>': out_ += "&gt;"; break;
      case '"': out_ += "&quot;"; break;
      default: {
        // Two digits are enough, as only control characters below 32 get here: 9 gives &#09; and
        // 31 gives &#31;.
        const char ref[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
        out_.append(ref, sizeof ref);
      }
    }
  }
  out_.append(Text.data() + run, Text.size() - run);
}

}  // namespace kelmoria
