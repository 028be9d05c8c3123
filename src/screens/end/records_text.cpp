/*
 * Turns the plain numbers a run is remembered by into display text and content entries.
 * Out-of-range input is pulled back to something that can be shown: a negative time, a month
 * outside the table or an outlaw index past either end.
 */
#include "screens/end/records_text.hpp"

#include <algorithm>
#include <cstdio>

namespace jamboree::screens {

namespace {
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthsUpper[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
}  // namespace

std::string playedText(std::int64_t ms) {
  // 3725000 ms is 3725 s and gives "1:02:05", while 65000 ms gives "1:05". Part seconds are
  // dropped and a negative time shows "0:00".
  const std::int64_t s = std::max<std::int64_t>(0, ms) / 1000;
  char buf[48];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600), static_cast<long long>(s / 60 % 60),
                  static_cast<long long>(s % 60));
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return buf;
}

std::tm localTime(std::int64_t ms) {
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm out{};
  // localtime_r fills the caller's own struct, so no shared static buffer is involved.
  localtime_r(&secs, &out);
  return out;
}

std::string whenText(const std::tm& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s %d, %d:%02d", kMonths[std::clamp(t.tm_mon, 0, 11)], t.tm_mday, t.tm_hour, t.tm_min);
  return buf;
}

std::string fineDateText(const std::tm& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %d %d, %d:%02d", kMonthsUpper[std::clamp(t.tm_mon, 0, 11)], t.tm_mday, t.tm_year + 1900,
                t.tm_hour, t.tm_min);
  return buf;
}

const content::Outlaw* outlawOf(const content::Content& content, int index) {
  if (content.outlaws.empty()) return nullptr;
  // With eight outlaws, index 9 gives the last one and -1 the first.
  const int last = static_cast<int>(content.outlaws.size()) - 1;
  return content.outlaws[static_cast<std::size_t>(std::clamp(index, 0, last))].get();
}

const content::Gunslinger* riderOf(const content::Content& content, const std::string& id) {
  if (const content::Gunslinger* g = content.gunslingers.find(id)) return g;
  return content.gunslingers.find("cowboy");
}

}  // namespace jamboree::screens
