/*
 * Turns easing text into a small curve description and evaluates that curve for a given progress.
 * parseEasing maps keywords to fixed control points and checks function arguments, throwing when
 * it can't read them, so ease() works on the fields without checking them again. isEasingToken is
 * a looser test for picking words out of a list: a word it accepts can still fail in parseEasing.
 */
#include "decl/css/easing.hpp"

#include <cmath>
#include <string>

#include "decl/css/error.hpp"
#include "decl/css/text.hpp"
#include "decl/css/value.hpp"

namespace jamboree::css {

namespace {

Easing bezier(double x1, double y1, double x2, double y2) {
  Easing e;
  e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
  return e;
}

// One coordinate of a curve that runs from 0 to 1: the start point's term is zero and the end
// point's is t³. The same function serves x and y.
double cubic(double p1, double p2, double t) {
  double u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

[[noreturn]] void unknown(std::string_view text) { throw SheetError("unknown easing: " + std::string(text)); }

// The numbers inside "name(a, b, ...)".
std::vector<std::string_view> arguments(std::string_view text, std::size_t open) {
  // Callers have already found a `(`, so the text isn't empty and back() is valid.
  if (text.back() != ')') unknown(text);
  std::vector<std::string_view> out;
  for (auto part : splitTopLevel(text.substr(open + 1, text.size() - open - 2), ',')) out.push_back(trim(part));
  return out;
}

}  // namespace

bool isEasingToken(std::string_view t) {
  return t == "linear" || t == "ease" || t == "ease-in" || t == "ease-out" || t == "ease-in-out" ||
         (t.find('(') != std::string_view::npos && t.back() == ')');
}

Easing parseEasing(std::string_view raw) {
  std::string_view text = trim(raw);
  if (text == "linear") {
    Easing e;
    e.kind = Easing::Kind::Linear;
    return e;
  }
  if (text == "ease") return Easing();
  if (text == "ease-in") return bezier(.42, 0, 1, 1);
  if (text == "ease-out") return bezier(0, 0, .58, 1);
  if (text == "ease-in-out") return bezier(.42, 0, .58, 1);
  auto open = text.find('(');
  if (open == std::string_view::npos) unknown(text);
  std::string_view name = trim(text.substr(0, open));
  auto args = arguments(text, open);
  if (name == "cubic-bezier") {
    if (args.size() != 4) unknown(text);
    double n[4];
    for (int i = 0; i < 4; i++) {
      n[i] = leadingNumber(args[i]);
      if (std::isnan(n[i])) unknown(text);
    }
    // The x control points stay within 0..1 so the curve is a function of x.
    if (n[0] < 0 || n[0] > 1 || n[2] < 0 || n[2] > 1) unknown(text);
    return bezier(n[0], n[1], n[2], n[3]);
  }
  if (name == "steps") {
    if (args.empty() || args.size() > 2) unknown(text);
    double n = leadingNumber(args[0]);
    // Written as !(n >= 1) so that NaN fails too; the upper bound keeps the cast to int in range.
    if (!(n >= 1) || n != std::floor(n) || n > 1e6) unknown(text);
    Easing e;
    e.kind = Easing::Kind::Steps;
    e.steps = static_cast<int>(n);
    if (args.size() == 2) {
      if (args[1] == "start") e.stepStart = true;
      else if (args[1] != "end") unknown(text);
    }
    return e;
  }
  unknown(text);
}

double ease(const Easing& e, double t) {
  // NaN also lands on 0 here, because the comparison is negated.
  if (!(t > 0)) t = 0;
  if (t > 1) t = 1;
  switch (e.kind) {
    case Easing::Kind::Linear: return t;
    case Easing::Kind::Steps: {
      double n = e.steps;
      // With 4 steps and t = 0.3, t * n is 1.2: `end` gives 0.25 and `start` gives 0.5.
      double stepped = e.stepStart ? std::ceil(t * n) / n : std::floor(t * n) / n;
      return stepped > 1 ? 1 : stepped;
    }
    case Easing::Kind::Bezier: break;
  }
  if (t == 0 || t == 1) return t;
  // Find the curve parameter whose x is t by bisection, then read its y.
  double lo = 0, hi = 1;
  // x never falls along the curve, so each halving keeps the answer between lo and hi.
  for (int i = 0; i < 24; i++) {
    double mid = (lo + hi) / 2;
    if (cubic(e.x1, e.x2, mid) < t) lo = mid;
    else hi = mid;
  }
  return cubic(e.y1, e.y2, (lo + hi) / 2);
}

}  // namespace jamboree::css
