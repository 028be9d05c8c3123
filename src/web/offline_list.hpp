// The offline file list (offline.json) and the pure decisions taken over it:
// which files a page keeps, in which order they come down, and which packs
// are worth fetching whole.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace jamboree::web {

struct ListedFile {
  std::string hash;  // first 8 bytes of the content's SHA-256, 16 lower-case hex digits
  double size = 0;   // bytes
};

struct PackPart {
  std::string path;
  double offset = 0, length = 0;
};

struct Pack {
  std::string path;
  double bytes = 0;
  std::vector<PackPart> files;
};

struct OfflineList {
  std::string version;  // the build's id
  std::string game;     // the game's version
  std::map<std::string, ListedFile> files;
  std::vector<std::string> shell;
  std::vector<Pack> packs;
};

// Reads offline.json; throws with "offline.json: {what}" when it does not read.
OfflineList parseOfflineList(const std::string& text);

// Download order: boot atlas pages, other atlas pages, music, baked sound
// sheets, then everything else (lower comes first).
int downloadPriority(const std::string& path);

// An atlas page: "assets/atlas-" plus letters, digits, "_" or "-", ending ".webp" or ".astc".
bool isAtlasPage(const std::string& path);

// The files a page keeps: every listed file but the list itself, leaving out
// atlas pages that are not in `artPages` (paths of the art set in use).
std::vector<std::string> wantedFiles(const OfflineList& list, const std::set<std::string>& artPages);

// A pack is fetched whole when all its files are wanted and at least four of
// them, together more than half of its bytes, are missing.
bool packWorthFetching(const Pack& pack, const std::set<std::string>& wanted, const std::set<std::string>& missing);

// One item of the download queue: a pack (its index) or a single file.
struct DownloadItem {
  std::string path;
  int pack = -1;  // index into the list's packs, -1 for a single file
  double bytes = 0;
};

// The queue: the packs worth fetching, then the missing files no chosen pack
// carries, in priority order (ties keep the list's path order).
std::vector<DownloadItem> downloadQueue(const OfflineList& list, const std::vector<std::string>& wanted,
                                        const std::set<std::string>& missing);

}  // namespace jamboree::web
