/*
 * Keeps a step's events either as finished JSON or as a body that writes it on request, with one
 * list shared between copies of a run. Reading fills the list's JSON cache under its mutex. A push
 * first detaches from a shared list, or drops the cache of an unshared one, so references and
 * iterators from an earlier read must not be used after it.
 */
#include "rules/run/events.hpp"

#include <algorithm>

namespace jamboree::rules {

RunEvent::RunEvent(Json json) : json_(std::move(json)) {
  // A value that is not an object, or has no string `type`, leaves type_ empty.
  if (const auto it = json_.find("type"); it != json_.end() && it->is_string()) type_ = it->get<std::string>();
}

RunEvent::RunEvent(std::string type, std::shared_ptr<const EventBody> body)
    : type_(std::move(type)), body_(std::move(body)) {}

namespace {
struct WrittenLater final : EventBody {
  explicit WrittenLater(std::function<Json()> write) : write(std::move(write)) {}
  Json json() const override { return write(); }
  std::function<Json()> write;
};
}  // namespace

RunEvent RunEvent::later(std::string type, std::function<Json()> write) {
  return RunEvent(std::move(type), std::make_shared<WrittenLater>(std::move(write)));
}

bool operator==(const RunEvent& a, const RunEvent& b) {
  if (a.type_ != b.type_) return false;
  if (a.body_ && a.body_ == b.body_) return true;
  if (!a.body_ && !b.body_) return a.json_ == b.json_;
  // A kept event against a written one, or two separate bodies: kept sides write their JSON again
  // here.
  return a.json() == b.json();
}

EventList::EventList(std::vector<Json> events) {
  if (events.empty()) return;
  items_ = std::make_shared<Items>();
  items_->records.reserve(events.size());
  for (auto& e : events) items_->records.emplace_back(std::move(e));
}

const std::vector<RunEvent>& EventList::noRecords() {
  static const std::vector<RunEvent> none;
  return none;
}

const std::vector<Json>& EventList::items() const {
  static const std::vector<Json> none;
  if (!items_) return none;
  const Items& items = *items_;
  std::lock_guard<std::mutex> lock(items.writing);
  if (!items.written) {
    items.json.reserve(items.records.size());
    for (const auto& e : items.records) items.json.push_back(e.json());
    items.written = true;
  }
  return items.json;
}

void EventList::push_back(RunEvent event) {
  // The events to change are this copy's own: copied first when another copy shares them.
  if (!items_ || items_.use_count() > 1) {
    auto own = std::make_shared<Items>();
    // Only the records are copied; the new list starts unwritten, so its next read writes every
    // event again.
    if (items_) own->records = items_->records;
    items_ = std::move(own);
  } else if (items_->written) {
    items_->json.clear();  // this copy's own: written again when next read
    items_->written = false;
  }
  items_->records.push_back(std::move(event));
}

bool operator==(const EventList& a, const EventList& b) {
  // Also covers two lists without storage, where both pointers are null.
  if (a.items_ == b.items_) return true;
  const auto& x = a.records();
  const auto& y = b.records();
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
}

}  // namespace jamboree::rules
