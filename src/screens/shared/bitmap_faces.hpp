// Bitmap digit fonts: prepared glyph sets ("0123456789+−±▲▼") for figures
// that change often, shared by every UI and the machine view. Requests are
// cached by their serialised form; none is built while its face is not
// loaded or once 48 exist (the text then draws as canvas text). The plain
// faces asked for are remembered in storage and built again at the next
// start, one every 40 ms, so the first fight does not stall on them.
//
//   BitmapFaces faces(storage, scheduler, [&] { return client.mounted(); });
//   options.bitmapFont = [&](const decl::BitmapRequest& r) { return faces.request(r); };
//   faces.warm();  // once the fonts are in
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decl/engine/ui.hpp"
#include "platform/platform.hpp"

namespace jamboree::screens {

inline constexpr const char* kBitmapGlyphs = "0123456789+\u2212\u00b1\u25b2\u25bc";
inline constexpr const char* kBitmapFacesKey = "bitmap-faces";

class BitmapFaces {
 public:
  static constexpr std::size_t kMaxFonts = 48;
  static constexpr double kWarmStepMs = 40;
  static constexpr int kWarmTries = 20;

  // `faceReady` says whether a family's face has loaded.
  BitmapFaces(platform::KeyValueStore& storage, platform::Scheduler& scheduler,
              std::function<bool(const std::string& family, int weight)> faceReady);
  ~BitmapFaces();

  std::optional<decl::BitmapChoice> request(const decl::BitmapRequest& r);
  // Builds the faces remembered from earlier runs, one every 40 ms.
  void warm();
  std::size_t size() const { return fonts_.size(); }
  // The serialised form a request is cached under.
  static std::string keyOf(const decl::BitmapRequest& r);
  static std::optional<decl::BitmapRequest> parseKey(const std::string& key);

 private:
  std::shared_ptr<render::BitmapFont> build(const decl::BitmapRequest& r, const std::string& key);
  void remember(const std::string& key);
  void warmNext(std::shared_ptr<std::vector<std::string>> queue, int tries);

  platform::KeyValueStore& storage_;
  platform::Scheduler& scheduler_;
  std::function<bool(const std::string&, int)> faceReady_;
  std::map<std::string, std::shared_ptr<render::BitmapFont>> fonts_;
  std::vector<std::string> remembered_;  // oldest first
  platform::TaskId timer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jamboree::screens
