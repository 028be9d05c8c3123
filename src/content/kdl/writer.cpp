// Number formatting and writing node trees back as KDL text.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kdl.hpp"

namespace kdl {

std::string formatNumber(double n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n < 0 ? "-Infinity" : "Infinity";
  // Negative zero also compares equal to 0, so it prints as "0" and not "-0".
  if (n == 0) return "0";
  char buf[40];
  // Whole numbers below 1e21 are written out in full, as people write them.
  if (std::fabs(n) < 1e21 && std::floor(n) == n) {
    // At most 21 digits plus a sign and the terminator, so 40 bytes are enough.
    std::snprintf(buf, sizeof buf, "%.0f", n);
    return buf;
  }
  // 17 significant digits are enough for a double to survive the round trip, so the loop ends with
  // an exact text even if no shorter one matched.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, n);
    if (std::strtod(buf, nullptr) == n) break;
  }
  // Tidy the exponent: 1e-07 -> 1e-7.
  std::string s = buf;
  // Skipping two characters passes the 'e' and its sign. The loop stops while one digit is left,
  // so an exponent is never emptied.
  size_t e = s.find('e');
  if (e != std::string::npos) {
    size_t digits = e + 2;
    while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
  }
  return s;
}

namespace {

// Decides whether a string can stand without quotes and still be read as the same string. The
// empty string and the keyword spellings need quotes.
bool isBareWord(const std::string& s) {
  if (s.empty()) return false;
  if (s == "true" || s == "false" || s == "null" || s == "inf" || s == "-inf" || s == "nan") return false;
  unsigned char c0 = s[0];
  if (c0 >= '0' && c0 <= '9') return false;
  // A sign or dot followed by a digit would read as a number, so "-5", ".5" and "+.5" are quoted,
  // while "-" and "-a" stay bare.
  if ((c0 == '+' || c0 == '-' || c0 == '.') && s.size() > 1) {
    unsigned char c1 = s[1];
    if (c1 >= '0' && c1 <= '9') return false;
    if (c0 != '.' && c1 == '.' && s.size() > 2 && s[2] >= '0' && s[2] <= '9') return false;
  }
  for (unsigned char c : s) {
    if (c <= 0x20 || c == 0x7F || std::strchr("\\/(){};[]=\"#", c)) return false;
    if (c >= 0x80) return false;  // quote anything non-ASCII rather than judge it
  }
  return true;
}

void writeString(std::string& out, const std::string& s) {
  if (isBareWord(s)) {
    out += s;
    return;
  }
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void writeValue(std::string& out, const Value& v) {
  if (v.type) {
    out += '(';
    writeString(out, *v.type);
    out += ')';
  }
  switch (v.kind) {
    case Value::Kind::String: writeString(out, v.string); break;
    case Value::Kind::Boolean: out += v.boolean ? "#true" : "#false"; break;
    case Value::Kind::Null: out += "#null"; break;
    // NaN and the infinities are caught before formatNumber, whose spellings for them lack the #
    // that KDL keywords carry.
    case Value::Kind::Number:
      if (std::isnan(v.number)) out += "#nan";
      else if (std::isinf(v.number)) out += v.number < 0 ? "#-inf" : "#inf";
      else out += formatNumber(v.number);
      break;
  }
}

// Writes one node per line, indented four spaces per depth, and calls itself for children. A node
// without children gets no braces.
void writeNodes(std::string& out, const std::vector<Node>& nodes, int depth) {
  for (const Node& n : nodes) {
    out.append(static_cast<size_t>(depth) * 4, ' ');
    if (n.type) {
      out += '(';
      writeString(out, *n.type);
      out += ')';
    }
    writeString(out, n.name);
    for (const Value& v : n.values) {
      out += ' ';
      writeValue(out, v);
    }
    for (const Property& p : n.properties) {
      out += ' ';
      writeString(out, p.key);
      out += '=';
      writeValue(out, p.value);
    }
    if (!n.children.empty()) {
      out += " {\n";
      writeNodes(out, n.children, depth + 1);
      out.append(static_cast<size_t>(depth) * 4, ' ');
      out += '}';
    }
    out += '\n';
  }
}

}  // namespace

std::string serialize(const std::vector<Node>& nodes) {
  std::string out;
  writeNodes(out, nodes, 0);
  return out;
}

}  // namespace kdl
