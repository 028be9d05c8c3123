// Easing curves for transitions and animations: linear, the named cubic
// Béziers, cubic-bezier(x1, y1, x2, y2) and steps(n[, start|end]).
#pragma once
#include <string_view>

namespace jamboree::css {

struct Easing {
  enum class Kind { Linear, Bezier, Steps } kind = Kind::Bezier;
  double x1 = .25, y1 = .1, x2 = .25, y2 = 1;  // `ease`, the default
  int steps = 1;
  bool stepStart = false;  // steps(n, start) rounds up, end (the default) down
};

// True when the token names an easing (known or not: a word that ends in a
// parenthesised list counts, so a misspelt function is still an easing).
bool isEasingToken(std::string_view token);
// Throws SheetError "unknown easing: {name}".
Easing parseEasing(std::string_view text);
// Progress t in 0..1 eased; a Bézier by 24 bisection steps on x, then y.
double ease(const Easing& easing, double t);

}  // namespace jamboree::css
