// What a screen hands its prefabs: binding values (texts, numbers, flags,
// handlers, or an explicit none) and the handlers input calls.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace jamboree::decl {

// What a handler is called with: hover gets `on`, slide a `fraction` across
// the node, swipe a `direction` ("left" or "right"); tap and hold nothing.
struct Gesture {
  bool on = false;
  double fraction = 0;
  std::string direction;
};

// A handler. Shared, so descriptions copy cheaply and a node can keep the one
// it was given until a render replaces it.
using Handler = std::shared_ptr<const std::function<void(const Gesture&)>>;

Handler handler(std::function<void()> fn);                          // tap, hold
Handler hoverHandler(std::function<void(bool on)> fn);              // hover
Handler slideHandler(std::function<void(double fraction)> fn);      // slide
Handler swipeHandler(std::function<void(const std::string&)> fn);   // swipe

struct None {
  bool operator==(const None&) const = default;
};
inline constexpr None none{};

// A binding's value.
class Value {
 public:
  Value() = default;  // none
  Value(None) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(double n) : v_(n) {}
  Value(int n) : v_(static_cast<double>(n)) {}
  Value(bool b) : v_(b) {}
  Value(Handler h) : v_(std::move(h)) {}
  Value(std::function<void()> fn) : v_(handler(std::move(fn))) {}

  bool isNone() const { return std::holds_alternative<None>(v_); }
  bool isText() const { return std::holds_alternative<std::string>(v_); }
  bool isNumber() const { return std::holds_alternative<double>(v_); }
  bool isFlag() const { return std::holds_alternative<bool>(v_); }
  bool isHandler() const { return std::holds_alternative<Handler>(v_); }
  const std::string& text() const { return std::get<std::string>(v_); }
  double number() const { return std::get<double>(v_); }
  bool flag() const { return std::get<bool>(v_); }
  const Handler& fn() const { return std::get<Handler>(v_); }

  // As text: numbers in their shortest decimal form, flags "true"/"false",
  // none and handlers empty.
  std::string str() const;
  // Falsy: none, false, 0, the empty text and not-a-number.
  bool truthy() const;
  // Written for comparing trees: handlers are left out (all alike).
  void serialise(std::string& out) const;
  // Equal in data (handlers compare by identity).
  bool operator==(const Value& o) const { return v_ == o.v_; }

 private:
  std::variant<None, std::string, double, bool, Handler> v_;
};

using Bindings = std::map<std::string, Value, std::less<>>;
using Props = Bindings;  // a custom element's props

// `if` truthiness of a binding that may be absent (absent is falsy).
bool truthy(const Bindings& b, std::string_view name);

}  // namespace jamboree::decl
