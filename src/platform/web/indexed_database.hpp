// The web backend's object database (IndexedDB) and gzip (the browser's
// compression streams). Each IndexedDatabase is one connection; its answers
// come back from the browser through database.js.
#pragma once
#include <cstdint>

#include "platform/compression.hpp"
#include "platform/object_database.hpp"

namespace jamboree::platform::web {

class IndexedDatabase final : public ObjectDatabase {
 public:
  IndexedDatabase();
  ~IndexedDatabase() override;
  IndexedDatabase(const IndexedDatabase&) = delete;
  IndexedDatabase& operator=(const IndexedDatabase&) = delete;

  void open(const std::string& name, int version, std::vector<std::string> stores,
            std::function<void(DbOpened)> done) override;
  bool isOpen() const override { return open_; }
  void close() override;
  void onClosed(std::function<void(const std::string&)> fn) override { onClosed_ = std::move(fn); }
  void write(DbBatch batch, std::function<void(DbStatus)> done) override;
  void get(const std::string& store, const std::string& key,
           std::function<void(DbResult<std::optional<Bytes>>)> done) override;
  void getAll(const std::string& store, std::function<void(DbResult<std::vector<DbRecord>>)> done) override;
  void keys(const std::string& store, std::function<void(DbResult<std::vector<std::string>>)> done) override;
  void count(const std::string& store, std::function<void(DbResult<std::size_t>)> done) override;

  // For the answers from the browser.
  void answeredOpen(unsigned req, bool opened);
  void closedByBrowser(const std::string& reason);

 private:
  // Answers req with the reason it cannot run when the connection is not open.
  bool refuse(unsigned req);
  int handle_;
  unsigned latestOpen_ = 0;
  bool open_ = false;
  std::string closedReason_;
  std::function<void(const std::string&)> onClosed_;
};

class StreamCompression final : public Compression {
 public:
  bool available() const override;
  void compress(std::vector<std::uint8_t> bytes, std::function<void(GzipResult)> done) override;
  void decompress(std::vector<std::uint8_t> bytes, std::function<void(GzipResult)> done) override;
};

}  // namespace jamboree::platform::web
