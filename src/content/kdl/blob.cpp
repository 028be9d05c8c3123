/*
 * Turns node trees into one byte string and back. encodeNodes walks the tree through the put
 * functions, which append to a shared buffer; decodeNodes has a Reader walk the bytes with a
 * single cursor and rebuild the nodes. The blob carries no field names or offsets, so both sides
 * must handle the same fields in the same order, and a change to one needs the matching change in
 * the other. Input that breaks the layout ends in an exception, not in a partial tree.
 */
#include "blob.hpp"

#include <cstdint>
#include <cstring>

namespace kdl {
namespace {

// Layout: varint counts and lengths, strings as bytes, numbers as the 8
// bytes of a little-endian double; a value starts with its kind and a flag
// for a type annotation.
void putVarint(std::string& out, uint64_t v) {
  // Seven bits go out per byte, lowest group first, with the top bit set while more follow: 300
  // becomes AC 02.
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

void putString(std::string& out, const std::string& s) {
  putVarint(out, s.size());
  out += s;
}

void putOptional(std::string& out, const std::optional<std::string>& s) {
  out += static_cast<char>(s ? 1 : 0);
  if (s) putString(out, *s);
}

void putValue(std::string& out, const Value& v) {
  // The kind is stored as its position in Value::Kind, so reordering that enum changes the meaning
  // of blobs already written.
  out += static_cast<char>(v.kind);
  putOptional(out, v.type);
  switch (v.kind) {
    case Value::Kind::String: putString(out, v.string); break;
    case Value::Kind::Number: {
      char bytes[8];
      std::memcpy(bytes, &v.number, 8);
      out.append(bytes, 8);
      break;
    }
    case Value::Kind::Boolean: out += static_cast<char>(v.boolean ? 1 : 0); break;
    case Value::Kind::Null: break;
  }
}

void putNodes(std::string& out, const std::vector<Node>& nodes) {
  putVarint(out, nodes.size());
  for (const Node& n : nodes) {
    putString(out, n.name);
    putOptional(out, n.type);
    putVarint(out, n.values.size());
    for (const Value& v : n.values) putValue(out, v);
    putVarint(out, n.properties.size());
    for (const Property& p : n.properties) {
      putString(out, p.key);
      putValue(out, p.value);
    }
    putNodes(out, n.children);
  }
}

class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}

  std::vector<Node> nodes(int depth = 0) {
    // Bounds the recursion, so that very deep input ends in an error and not in an exhausted
    // stack.
    if (depth > 256) bad();
    uint64_t count = varint();
    // A node takes at least five bytes, so a count above the blob's size must be wrong; it is
    // refused before reserve() asks for memory.
    if (count > b_.size()) bad();
    std::vector<Node> out;
    out.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
      Node n;
      n.name = string();
      n.type = optional();
      uint64_t values = varint();
      if (values > b_.size()) bad();
      n.values.reserve(values);
      for (uint64_t k = 0; k < values; ++k) n.values.push_back(value());
      uint64_t props = varint();
      if (props > b_.size()) bad();
      for (uint64_t k = 0; k < props; ++k) {
        std::string key = string();
        n.properties.push_back({std::move(key), value()});
      }
      n.children = nodes(depth + 1);
      out.push_back(std::move(n));
    }
    return out;
  }

  bool atEnd() const { return pos_ == b_.size(); }

 private:
  std::string_view b_;
  size_t pos_ = 0;

  [[noreturn]] static void bad() { throw std::runtime_error("document blob is damaged"); }

  unsigned char byte() {
    if (pos_ >= b_.size()) bad();
    return static_cast<unsigned char>(b_[pos_++]);
  }

  uint64_t varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      unsigned char c = byte();
      v |= static_cast<uint64_t>(c & 0x7F) << shift;
      if (!(c & 0x80)) return v;
    }
    bad();
  }

  std::string string() {
    uint64_t n = varint();
    // Compared with what is left, because pos_ + n could wrap around for a huge n.
    if (n > b_.size() - pos_) bad();
    std::string s(b_.substr(pos_, n));
    pos_ += n;
    return s;
  }

  std::optional<std::string> optional() {
    if (byte()) return string();
    return std::nullopt;
  }

  Value value() {
    Value v;
    unsigned char kind = byte();
    // Checked before the cast; this relies on Null staying the last kind.
    if (kind > static_cast<unsigned char>(Value::Kind::Null)) bad();
    v.kind = static_cast<Value::Kind>(kind);
    v.type = optional();
    switch (v.kind) {
      case Value::Kind::String: v.string = string(); break;
      case Value::Kind::Number:
        if (b_.size() - pos_ < 8) bad();
        std::memcpy(&v.number, b_.data() + pos_, 8);
        pos_ += 8;
        break;
      case Value::Kind::Boolean: v.boolean = byte() != 0; break;
      case Value::Kind::Null: break;
    }
    return v;
  }
};

}  // namespace

std::string encodeNodes(const std::vector<Node>& nodes) {
  std::string out;
  putNodes(out, nodes);
  return out;
}

std::vector<Node> decodeNodes(std::string_view blob) {
  Reader r(blob);
  std::vector<Node> nodes = r.nodes();
  // Leftover bytes mean the counts did not match the data, even if a tree came out.
  if (!r.atEnd()) throw std::runtime_error("document blob is damaged");
  return nodes;
}

}  // namespace kdl
