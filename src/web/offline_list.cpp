/*
 * Turns the text of offline.json into an OfflineList and decides over it what to download.
 * parseOfflineList checks each value's type before reading it and throws at the first bad one, so
 * a caller gets a whole list or none. wantedFiles then picks the paths, and downloadQueue combines
 * them with the missing set, choosing packs through packWorthFetching and ordering the remaining
 * files by downloadPriority. The functions share no state and do no fetching themselves.
 */
#include "web/offline_list.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace jamboree::web {

namespace {

using Json = nlohmann::json;

[[noreturn]] void refuse(const std::string& what) { throw std::runtime_error("offline.json: " + what); }

// Upper-case digits are refused, so ids and hashes have one spelling and can be compared as plain
// text.
bool isHex16(const std::string& s) {
  return s.size() == 16 && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Zero passes; negative numbers and values that are not numbers are refused, with `where` naming
// the entry in the message.
double sizeOf(const Json& j, const std::string& where) {
  if (!j.is_number() || j.get<double>() < 0) refuse(where + " is not a size in bytes");
  return j.get<double>();
}

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

OfflineList parseOfflineList(const std::string& text) {
  // With exceptions switched off, broken JSON gives a discarded value, so bad syntax and a wrong
  // top-level type end in the same message.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) refuse("not a JSON object");
  OfflineList list;
  if (!j.contains("version") || !j["version"].is_string() || !isHex16(j["version"].get<std::string>()))
    refuse("`version` is not a build id of 16 hexadecimal digits");
  list.version = j["version"].get<std::string>();
  if (!j.contains("game") || !j["game"].is_string()) refuse("`game` is missing");
  list.game = j["game"].get<std::string>();
  if (!j.contains("files") || !j["files"].is_object()) refuse("`files` is missing");
  for (const auto& [path, entry] : j["files"].items()) {
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !isHex16(entry[0].get<std::string>()))
      refuse("`files` entry \"" + path + "\" is not [hash, size]");
    list.files[path] = {entry[0].get<std::string>(), sizeOf(entry[1], "the size of \"" + path + "\"")};
  }
  // `shell` and `packs` may be absent and then stay empty, but a present one of the wrong type is
  // refused.
  if (j.contains("shell")) {
    if (!j["shell"].is_array()) refuse("`shell` is not a list");
    for (const auto& p : j["shell"]) {
      if (!p.is_string()) refuse("`shell` holds a name that is not text");
      list.shell.push_back(p.get<std::string>());
    }
  }
  if (j.contains("packs")) {
    if (!j["packs"].is_array()) refuse("`packs` is not a list");
    for (const auto& p : j["packs"]) {
      if (!p.is_object() || !p.contains("path") || !p["path"].is_string() || !p.contains("files") || !p["files"].is_array())
        refuse("a pack needs `path`, `bytes` and `files`");
      Pack pack;
      pack.path = p["path"].get<std::string>();
      // A missing `bytes` turns into a null value here, which sizeOf refuses as not being a
      // number.
      pack.bytes = sizeOf(p.value("bytes", Json()), "the bytes of pack \"" + pack.path + "\"");
      for (const auto& f : p["files"]) {
        if (!f.is_array() || f.size() != 3 || !f[0].is_string()) refuse("pack \"" + pack.path + "\" has a part that is not [path, offset, length]");
        pack.files.push_back({f[0].get<std::string>(), sizeOf(f[1], "an offset in \"" + pack.path + "\""),
                              sizeOf(f[2], "a length in \"" + pack.path + "\"")});
      }
      list.packs.push_back(std::move(pack));
    }
  }
  return list;
}

int downloadPriority(const std::string& path) {
  // The boot prefix has to be tested first, because such a path also matches the wider atlas
  // prefix below and would get 1.
  if (startsWith(path, "assets/atlas-boot-")) return 0;
  if (startsWith(path, "assets/atlas-")) return 1;
  // The search starts at 6, just past "audio/", so only files directly in that folder match:
  // "audio/a.mp3" gives 2, while "audio/x/a.mp3" falls through to 4.
  if (startsWith(path, "audio/") && endsWith(path, ".mp3") && path.find('/', 6) == std::string::npos) return 2;
  if (startsWith(path, "audio/sfx-baked/")) return 3;
  return 4;
}

bool isAtlasPage(const std::string& path) {
  const std::string head = "assets/atlas-";
  if (!startsWith(path, head.c_str())) return false;
  std::string tail;
  if (endsWith(path, ".webp")) tail = ".webp";
  else if (endsWith(path, ".astc")) tail = ".astc";
  else return false;
  // At least one character must stand between prefix and ending: "assets/atlas-.webp" has exactly
  // 13 + 5 characters and is refused.
  if (path.size() <= head.size() + tail.size()) return false;
  const auto first = path.begin() + static_cast<std::ptrdiff_t>(head.size());
  const auto last = path.end() - static_cast<std::ptrdiff_t>(tail.size());
  return std::all_of(first, last, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::vector<std::string> wantedFiles(const OfflineList& list, const std::set<std::string>& artPages) {
  std::vector<std::string> out;
  for (const auto& [path, file] : list.files) {
    if (path == "offline.json") continue;
    if (isAtlasPage(path) && !artPages.contains(path)) continue;
    out.push_back(path);
  }
  return out;
}

bool packWorthFetching(const Pack& pack, const std::set<std::string>& wanted, const std::set<std::string>& missing) {
  int missingCount = 0;
  double missingBytes = 0;
  for (const auto& part : pack.files) {
    // One unwanted part rules out the whole pack, for example an atlas page that is not in the art
    // set in use.
    if (!wanted.contains(part.path)) return false;
    if (missing.contains(part.path)) {
      missingCount++;
      missingBytes += part.length;
    }
  }
  // For a pack of 1000 bytes, four missing parts of 150 make 600 and qualify; four of 125 make
  // exactly half and do not.
  return missingCount >= 4 && missingBytes > pack.bytes / 2;
}

std::vector<DownloadItem> downloadQueue(const OfflineList& list, const std::vector<std::string>& wanted,
                                        const std::set<std::string>& missing) {
  const std::set<std::string> wantedSet(wanted.begin(), wanted.end());
  std::vector<DownloadItem> queue;
  std::set<std::string> packed;
  for (std::size_t i = 0; i < list.packs.size(); i++) {
    const Pack& pack = list.packs[i];
    if (!packWorthFetching(pack, wantedSet, missing)) continue;
    // The item keeps the pack's index in the list, not its place in the queue, because the
    // downloader uses it to look up the pack and its byte count.
    queue.push_back({pack.path, static_cast<int>(i), pack.bytes});
    for (const auto& part : pack.files) packed.insert(part.path);
  }
  std::vector<DownloadItem> singles;
  for (const auto& path : wanted) {
    if (!missing.contains(path) || packed.contains(path)) continue;
    auto it = list.files.find(path);
    singles.push_back({path, -1, it == list.files.end() ? 0 : it->second.size});
  }
  // Only the single files are sorted, so chosen packs stay ahead of them even when a single has
  // priority 0.
  std::stable_sort(singles.begin(), singles.end(), [](const DownloadItem& a, const DownloadItem& b) {
    return downloadPriority(a.path) < downloadPriority(b.path);
  });
  queue.insert(queue.end(), singles.begin(), singles.end());
  return queue;
}

}  // namespace jamboree::web
