// What the last rule step did, for the views: its events in order. Most are
// written as JSON when emitted; the bulkiest (a fired symbol's act with its
// ledger, the outlaw's turn) keep their own figures and are written as JSON
// only when something reads them, so a run nobody watches (the simulation)
// never writes them. Reading the list gives every event's JSON, written once
// for all the copies of the run that share the list.
//
//   run.events.push_back(Json{{"type", "busted"}});
//   run.events.push_back(RunEvent("act", std::make_shared<ActEvent>(act)));
//   run.events.push_back(RunEvent::later("hit", [o] { return Json{{"type", "hit"}, {"damage", o.damage}}; }));
//   for (const Json& e : run.events) ...           // the views: JSON
//   for (const RunEvent& e : run.events.records()) if (e.type() == "busted") ...
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace jamboree::rules {

using Json = nlohmann::json;

// An event kept as its own figures; writes its JSON when asked.
class EventBody {
 public:
  virtual ~EventBody() = default;
  virtual Json json() const = 0;
};

class RunEvent {
 public:
  RunEvent(Json json);  // NOLINT: an event written already reads as its JSON
  RunEvent(std::string type, std::shared_ptr<const EventBody> body);
  // An event whose JSON `write` gives when read; it holds copies of what it writes.
  static RunEvent later(std::string type, std::function<Json()> write);

  // The event's "type".
  const std::string& type() const { return type_; }
  // Its JSON: written now for a kept event.
  Json json() const { return body_ ? body_->json() : json_; }

  // Events are equal when their JSON is; a kept event is equal to itself without writing.
  friend bool operator==(const RunEvent& a, const RunEvent& b);

 private:
  std::string type_;
  Json json_;                              // when written already
  std::shared_ptr<const EventBody> body_;  // when kept
};

// The events of a step, shared by the copies of the run until one changes them.
class EventList {
 public:
  using value_type = Json;
  using size_type = std::size_t;
  using const_iterator = std::vector<Json>::const_iterator;
  using iterator = const_iterator;  // reading only: writes go through the methods below

  EventList() = default;
  EventList(std::vector<Json> events);  // NOLINT: a list reads as its events
  EventList(std::initializer_list<Json> events) : EventList(std::vector<Json>(events)) {}

  // The events as they were emitted, their types at hand without writing any JSON.
  const std::vector<RunEvent>& records() const { return items_ ? items_->records : noRecords(); }

  // The events' JSON, written on the first read.
  const std::vector<Json>& items() const;
  operator const std::vector<Json>&() const { return items(); }  // NOLINT
  const_iterator begin() const { return items().begin(); }
  const_iterator end() const { return items().end(); }
  const Json& operator[](size_type i) const { return items()[i]; }
  const Json& at(size_type i) const { return items().at(i); }
  const Json& front() const { return items().front(); }
  const Json& back() const { return items().back(); }

  size_type size() const { return items_ ? items_->records.size() : 0; }
  bool empty() const { return size() == 0; }

  void push_back(RunEvent event);
  void clear() { items_.reset(); }

  // Lists of equal events are equal; a shared list is equal without looking.
  friend bool operator==(const EventList& a, const EventList& b);

 private:
  struct Items {
    std::vector<RunEvent> records;
    mutable std::mutex writing;  // copies on other threads may read the list at once
    mutable bool written = false;
    mutable std::vector<Json> json;
  };
  static const std::vector<RunEvent>& noRecords();

  std::shared_ptr<Items> items_;
};

}  // namespace jamboree::rules
