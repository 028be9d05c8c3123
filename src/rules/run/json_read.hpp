// Strict readers for stored JSON: each names the field it failed on.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace jamboree::rules::stored {

using Json = nlohmann::json;

// A stored value that fails its checks.
struct Invalid : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws Invalid, which loadStoredRun catches and turns into its reason. As it never returns,
// callers may use the value right after the test.
[[noreturn]] inline void fail(const std::string& what) { throw Invalid(what); }

// Accepts 3 and 3.0 alike. The limit lies just below 2^53, past which a double can no longer hold
// every whole number.
inline bool isWhole(const Json& v) {
  if (v.is_number_integer()) return true;
  if (!v.is_number_float()) return false;
  double d = v.get<double>();
  return std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15;
}

inline std::int64_t whole(const Json& v, const std::string& name, std::int64_t min,
                          std::int64_t max = std::numeric_limits<std::int64_t>::max()) {
  if (!isWhole(v)) fail(name + " is not a whole number");
  std::int64_t n;
  // Unsigned is tested first because is_number_integer is true for it as well, and a value above
  // the int64 maximum would wrap if read as signed.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) fail(name + " is out of range");
    n = static_cast<std::int64_t>(u);
  } else if (v.is_number_integer()) {
    n = v.get<std::int64_t>();
  } else {
    n = static_cast<std::int64_t>(v.get<double>());
  }
  if (n < min || n > max) fail(name + " is out of range");
  return n;
}

inline int integer(const Json& v, const std::string& name, std::int64_t min = std::numeric_limits<int>::min(),
                   std::int64_t max = std::numeric_limits<int>::max()) {
  // Narrowing the bounds to those of int makes the final cast lossless, whatever range the caller
  // asks for.
  if (min < std::numeric_limits<int>::min()) min = std::numeric_limits<int>::min();
  if (max > std::numeric_limits<int>::max()) max = std::numeric_limits<int>::max();
  return static_cast<int>(whole(v, name, min, max));
}

// Takes whole and fractional numbers, with both bounds inclusive.
inline double number(const Json& v, const std::string& name, double min = -1e300, double max = 1e300) {
  if (!v.is_number()) fail(name + " is not a number");
  double d = v.get<double>();
  if (!std::isfinite(d) || d < min || d > max) fail(name + " is out of range");
  return d;
}

inline bool boolean(const Json& v, const std::string& name) {
  if (!v.is_boolean()) fail(name + " is not true or false");
  return v.get<bool>();
}

inline std::string text(const Json& v, const std::string& name) {
  if (!v.is_string()) fail(name + " is not a string");
  return v.get<std::string>();
}

// Hands back the same value by reference, so it can feed a range-for as long as that value
// outlives the loop.
inline const Json& array(const Json& v, const std::string& name) {
  if (!v.is_array()) fail(name + " is not a list");
  return v;
}

inline const Json& object(const Json& v, const std::string& name) {
  if (!v.is_object()) fail(name + " is not an object");
  return v;
}

// A field of an object: nullptr when absent.
inline const Json* field(const Json& o, const char* key) {
  // A key holding null counts as present and gives a pointer to that null, so callers that accept
  // null must test for it.
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

inline const Json& required(const Json& o, const char* key, const std::string& where) {
  // where is joined straight to the key, so it must bring its own dot: "spinRound." gives
  // "spinRound.wedges is missing".
  const Json* v = field(o, key);
  if (!v) fail(where + key + " is missing");
  return *v;
}

// One bad item fails the list, and the message names the list, not the position.
inline std::vector<int> integers(const Json& v, const std::string& name, std::int64_t min, std::int64_t max) {
  std::vector<int> out;
  for (const auto& item : array(v, name)) out.push_back(integer(item, name, min, max));
  return out;
}

inline std::vector<std::string> texts(const Json& v, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& item : array(v, name)) out.push_back(text(item, name));
  return out;
}

// A whole number written as such (JSON keeps 1 and 1.0 apart).
inline Json numberJson(double d) {
  // 2.0 becomes 2 and 2.5 stays. Magnitudes from the limit up stay floating, so the cast cannot
  // overflow.
  if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) return Json(static_cast<std::int64_t>(d));
  return Json(d);
}

}  // namespace jamboree::rules::stored
