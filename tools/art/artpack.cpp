// artpack: the art pipeline. Reads art/pictures.kdl, rasterises every
// picture's source (an SVG under art/, or an icon from an installed icon set)
// at each art resolution, packs the pictures of each bundle into WebP atlas
// pages, adds motion-blurred "streak:" copies of the symbols, and writes the
// frames table the client compiles in (ART_ATLAS) plus the title page table
// the boot step prefetches from (JSON: {"1": {"narrow": [...], "wide": [...]}, ...}).
// Every page of a set the client can use at run time (1x and up) also gets an
// ASTC twin with the same name and the extension ".astc", in the block size
// the manifest gives for that set.
//
// It stops, naming them, on pictures the game asks for (content, screens,
// views) that the manifest lacks, on pictures without a source, and on icon
// sets whose licence differs from the manifest's or that the credits miss.
// Unchanged sources do no work; an unchanged page is not encoded again.
//
//   artpack --root <repo> --pages <dir for the .webp pages> --source <art_atlas.cpp>
//           [--title-pages <art-title-pages.json>] [--set-pages <art-set-pages.json>]
//           [--resolutions 0.5,1,2,3]
//   artpack --root <repo> --check <stamp>   (only: is every asked-for picture listed?)
//   artpack --root <repo> --icons <dir>     (only: the application's icons, art/icons.kdl)
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <webp/encode.h>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "asked_for.hpp"
#include "astc_page.hpp"
#include "palette_png.hpp"
#include "woff_font.hpp"
#include "content/kdl/kdl.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxPage = 2048;  // every WebGL2 device takes textures this large
constexpr int kPad = 2;         // transparent gap between pictures; its inner pixel repeats the edge

struct Picture {
  std::string name;
  double width = 0, height = 0;  // design pixels
  std::string bundle;
  std::string icon;   // "set:name"
  std::string color;  // replaces currentColor in monochrome icons
  fs::path file;      // an SVG under art/
  bool streak = false;
  double maxRes = 0;  // its pages never go sharper than this (0: the set's own)
  int astcW = 0, astcH = 0;  // the block of its pages' twins (0: the set's own)
  std::vector<double> slice;  // nine-slice insets in design pixels: left, top, right, bottom
};

// Where pictures come from, and under which licence.
struct Source {
  std::string id;  // an @iconify-json set, or "own"
  std::string name, licence;
};

// One art set: its resolution and the ASTC block its twins use (0: no twins).
struct Resolution {
  double res = 1;
  int astcW = 0, astcH = 0;
};

struct Manifest {
  std::vector<Picture> pictures;
  std::vector<Source> sources;
  std::vector<Resolution> resolutions;
};

// Premultiplied RGBA pixels.
struct Image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << message << "\n";
  std::exit(1);
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) fail("artpack: cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeIfChanged(const fs::path& p, const std::string& text) {
  if (fs::exists(p) && readFile(p) == text) return;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << text;
  if (!out) fail("artpack: cannot write " + p.string());
}

std::string resKey(double r) {
  std::ostringstream s;
  s << r;
  return s.str();
}

std::uint64_t fnv1a(const std::uint8_t* data, std::size_t n) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < n; i++) {
    h ^= data[i];
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex10(std::uint64_t h) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return std::string(buf).substr(0, 10);
}

Manifest readManifest(const fs::path& root) {
  auto path = root / "art" / "pictures.kdl";
  auto doc = kdl::parse(readFile(path));
  if (!doc.errors.empty()) {
    auto& e = doc.errors.front();
    fail(path.string() + ":" + std::to_string(e.token.startLine.value_or(0)) + ": " + e.message);
  }
  Manifest m;
  std::vector<Picture>& out = m.pictures;
  std::set<std::string> seen;
  for (auto& n : doc.output) {
    auto text = [&](const char* key) -> std::string {
      auto* v = n.property(key);
      return v && v->isString() ? v->string : "";
    };
    if (n.name == "source") {
      if (n.values.empty() || !n.values[0].isString() || text("name").empty() || text("licence").empty())
        fail(path.string() + ": write `source \"set\" name=\"...\" licence=\"...\"`");
      m.sources.push_back({n.values[0].string, text("name"), text("licence")});
      continue;
    }
    if (n.name == "resolution") {
      if (n.values.empty() || !n.values[0].isNumber() || n.values[0].number <= 0)
        fail(path.string() + ": write `resolution 2 astc=\"6x6\"` (a resolution above 0)");
      Resolution r{n.values[0].number, 0, 0};
      std::string astc = text("astc");
      if (!astc.empty() && (std::sscanf(astc.c_str(), "%dx%d", &r.astcW, &r.astcH) != 2 ||
                            !jamboree::art::astcBlockSupported(r.astcW, r.astcH)))
        fail(path.string() + ": resolution " + resKey(r.res) + " has astc=\"" + astc +
             "\"; use a block size such as 4x4, 6x6 or 8x8");
      m.resolutions.push_back(r);
      continue;
    }
    if (n.name != "picture")
      fail(path.string() + ": unknown node `" + n.name + "`; write `picture \"name\" ...`, `source` or `resolution`");
    if (n.values.empty() || !n.values[0].isString()) fail(path.string() + ": a picture needs its name");
    Picture p;
    p.name = n.values[0].string;
    if (!seen.insert(p.name).second) fail(path.string() + ": picture \"" + p.name + "\" is listed twice");
    auto num = [&](const char* key) -> double {
      auto* v = n.property(key);
      return v && v->isNumber() ? v->number : 0;
    };
    auto str = [&](const char* key) -> std::string {
      auto* v = n.property(key);
      return v && v->isString() ? v->string : "";
    };
    p.width = num("width") ? num("width") : num("size");
    p.height = num("height") ? num("height") : num("size");
    if (p.width <= 0 || p.height <= 0)
      fail(path.string() + ": picture \"" + p.name + "\" needs size= (or width= and height=) in design pixels");
    p.bundle = str("bundle");
    static const std::set<std::string> bundles{"chrome", "shared", "title", "title-wide", "fight", "fight-wide", "map"};
    if (!bundles.count(p.bundle))
      fail(path.string() + ": picture \"" + p.name + "\" has bundle \"" + p.bundle +
           "\"; bundles are chrome, shared, title, title-wide, fight, fight-wide and map");
    p.icon = str("icon");
    p.color = str("color");
    p.streak = p.name.rfind("symbol-", 0) == 0;
    p.maxRes = num("max-res");
    if (auto* v = n.property("slice")) {
      // slice=16 (all four sides) or slice="28 20" (sides, top and bottom) or slice="l t r b"
      std::vector<double> in;
      if (v->isNumber()) in = {v->number};
      else if (v->isString()) {
        std::stringstream ss(v->string);
        for (double d; ss >> d;) in.push_back(d);
      }
      if (in.size() == 1) in = {in[0], in[0], in[0], in[0]};
      if (in.size() == 2) in = {in[0], in[1], in[0], in[1]};
      if (in.size() != 4 || in[0] + in[2] >= p.width || in[1] + in[3] >= p.height ||
          std::any_of(in.begin(), in.end(), [](double d) { return d < 0; }))
        fail(path.string() + ": picture \"" + p.name +
             "\" has a slice= that does not fit it; write slice=16, slice=\"28 20\" or slice=\"left top right bottom\"");
      p.slice = in;
    }
    if (!str("astc").empty() && (std::sscanf(str("astc").c_str(), "%dx%d", &p.astcW, &p.astcH) != 2 ||
                                 !jamboree::art::astcBlockSupported(p.astcW, p.astcH)))
      fail(path.string() + ": picture \"" + p.name + "\" has astc=\"" + str("astc") + "\"; use a block size such as 6x6 or 8x8");
    out.push_back(p);
  }
  if (m.resolutions.empty()) m.resolutions = {{1, 4, 4}, {2, 4, 4}, {3, 4, 4}, {0.5, 0, 0}};
  return m;
}

// Stops naming every picture the game asks for that the manifest lacks.
void checkAskedFor(const fs::path& root, const std::vector<Picture>& pictures) {
  std::set<std::string> listed;
  for (auto& p : pictures) listed.insert(p.name);
  std::map<std::string, std::string> asked;
  try {
    asked = jamboree::art::askedForPictures(root);
  } catch (const std::exception& e) {
    fail(std::string("art: ") + e.what());
  }
  std::string list;
  int count = 0;
  for (auto& [name, where] : asked)
    if (!listed.count(name)) {
      list += (list.empty() ? "" : ", ") + name + " (" + where + ")";
      count++;
    }
  if (count)
    fail("art: " + std::to_string(count) + " pictures are asked for but not in art/pictures.kdl: " + list +
         "; add a picture line with its source for each");
}

// Finds each picture's source; fails listing every picture that has none.
void findSources(const fs::path& root, std::vector<Picture>& pictures) {
  std::map<std::string, fs::path> files;
  if (fs::exists(root / "art"))
    for (auto& e : fs::recursive_directory_iterator(root / "art"))
      if (e.is_regular_file() && e.path().extension() == ".svg") files[e.path().stem().string()] = e.path();
  std::vector<std::string> missing;
  for (auto& p : pictures) {
    if (!p.icon.empty()) continue;
    auto it = files.find(p.name);
    if (it == files.end()) missing.push_back(p.name);
    else p.file = it->second;
  }
  if (!missing.empty()) {
    std::string list;
    for (auto& m : missing) list += (list.empty() ? "" : ", ") + m;
    fail("art: " + std::to_string(missing.size()) + " pictures have no source: " + list +
         "; add art/<folder>/<name>.svg or an icon= to art/pictures.kdl");
  }
}

// The installed icon sets, read once.
struct IconSets {
  fs::path root;
  std::map<std::string, nlohmann::json> sets, infos;

  nlohmann::json& set(const std::string& id, const std::string& who) {
    if (!sets.count(id)) {
      auto file = root / "node_modules" / "@iconify-json" / id / "icons.json";
      if (!fs::exists(file)) fail("art: " + who + ": no icon set \"" + id + "\" (install @iconify-json/" + id + ")");
      sets[id] = nlohmann::json::parse(readFile(file));
    }
    return sets[id];
  }

  // The set's licence as its package states it ("MIT", "CC BY 3.0").
  std::string licence(const std::string& id) {
    if (!infos.count(id)) {
      auto file = root / "node_modules" / "@iconify-json" / id / "info.json";
      infos[id] = fs::exists(file) ? nlohmann::json::parse(readFile(file)) : nlohmann::json::object();
    }
    auto& info = infos[id];
    return info.contains("license") ? info["license"].value("title", "") : "";
  }

  // "set:name" as the icon's SVG body and its view box; color replaces currentColor.
  std::string svg(const std::string& icon, const std::string& color, const std::string& who, double x = 0,
                  double y = 0, double w = 0, double h = 0, bool nested = false) {
    auto colon = icon.find(':');
    if (colon == std::string::npos) fail("art: " + who + " has icon \"" + icon + "\"; write set:name");
    std::string id = icon.substr(0, colon), name = icon.substr(colon + 1);
    auto& s = set(id, who);
    std::string key = name;
    if (!s["icons"].contains(key) && s.contains("aliases") && s["aliases"].contains(key))
      key = s["aliases"][key]["parent"].get<std::string>();
    if (!s["icons"].contains(key)) fail("art: " + who + ": the set \"" + id + "\" has no icon \"" + name + "\"");
    auto& i = s["icons"][key];
    double iw = i.value("width", s.value("width", 16.0)), ih = i.value("height", s.value("height", 16.0));
    double left = i.value("left", s.value("left", 0.0)), top = i.value("top", s.value("top", 0.0));
    std::string body = i["body"].get<std::string>();
    auto paint = [&](std::string b, const std::string& c) {
      for (std::size_t at; (at = b.find("currentColor")) != std::string::npos;) b.replace(at, 12, c);
      return b;
    };
    if (!color.empty()) {
      // A one-colour icon painted in a palette colour gets an ink outline, so
      // it reads on light reels and dark panels alike.
      double stroke = std::max(iw, ih) * 0.07, pad = stroke * 0.6;
      body = "<g stroke=\"#1e0f0a\" stroke-width=\"" + std::to_string(stroke) +
             "\" stroke-linejoin=\"round\">" + paint(body, "#1e0f0a") + "</g>" + paint(body, color);
      left -= pad;
      top -= pad;
      iw += 2 * pad;
      ih += 2 * pad;
    } else {
      body = paint(body, "#1e0f0a");
    }
    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << left << " " << top << " " << iw << " " << ih
        << "\" ";
    if (nested) out << "x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << h << "\"";
    else out << "width=\"" << iw << "\" height=\"" << ih << "\"";
    out << ">" << body << "</svg>";
    return out.str();
  }
};

std::string attribute(const std::string& tag, const std::string& key) {
  std::regex re("\\s" + key + "=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(tag, m, re) ? m[1].str() : "";
}

// Our own drawings may place an icon: <use href="icon:set:name" x y width height color/>
// becomes the icon's drawing nested at that box. Returns the sets placed.
std::string placeIcons(std::string svg, IconSets& icons, const std::string& who, std::set<std::string>& used) {
  static const std::regex use("<use\\s[^>]*href=\"icon:[^\"]+\"[^>]*/>");
  std::string out;
  std::smatch m;
  while (std::regex_search(svg, m, use)) {
    std::string tag = m[0];
    std::string icon = attribute(tag, "href").substr(5);
    used.insert(icon.substr(0, icon.find(':')));
    auto num = [&](const char* k) { auto v = attribute(tag, k); return v.empty() ? 0.0 : std::stod(v); };
    out += m.prefix().str() +
           icons.svg(icon, attribute(tag, "color"), who, num("x"), num("y"), num("width"), num("height"), true);
    svg = m.suffix().str();
  }
  return out + svg;
}

// Every source a picture uses must be in the manifest with the licence its
// package states, and named in the credits with that licence.
void checkLicences(const fs::path& root, const std::vector<Source>& sources, const std::set<std::string>& used,
                   IconSets& icons) {
  std::map<std::string, const Source*> byId;
  for (auto& s : sources) byId[s.id] = &s;
  std::string credits = fs::exists(root / "content" / "credits.kdl") ? readFile(root / "content" / "credits.kdl") : "";
  for (auto& id : used) {
    if (!byId.count(id))
      fail("art: pictures use \"" + id + "\" but art/pictures.kdl has no `source \"" + id +
           "\" name=... licence=...`; add it");
    const Source& s = *byId[id];
    if (id == "own") continue;
    std::string stated = icons.licence(id);
    if (stated != s.licence)
      fail("art: source \"" + id + "\" says licence \"" + s.licence + "\" but its package says \"" + stated +
           "\"; correct art/pictures.kdl");
    if (!credits.empty()) {
      std::regex line("line what=\"" + s.name + "\"[^\\n]*note=\"" + s.licence + "[^\"]*\"");
      if (!std::regex_search(credits, line))
        fail("art: the credits do not name " + s.name + " (" + s.licence + "); add to content/credits.kdl: line what=\"" +
             s.name + "\" by=\"...\" note=\"" + s.licence + "\"");
    }
  }
}

Image rasterise(const std::string& svg, int w, int h, const std::string& what) {
  GError* err = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
  if (!handle) fail("art: " + what + " is not a readable SVG: " + (err ? err->message : "unknown error"));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
  if (!rsvg_handle_render_document(handle, cr, &viewport, &err))
    fail("art: " + what + " could not be drawn: " + (err ? err->message : "unknown error"));
  cairo_surface_flush(surface);
  Image img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  const std::uint8_t* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      std::uint32_t v;
      std::memcpy(&v, data + y * stride + x * 4, 4);  // 0xAARRGGBB, premultiplied
      auto* o = &img.px[(static_cast<std::size_t>(y) * w + x) * 4];
      o[0] = (v >> 16) & 255;
      o[1] = (v >> 8) & 255;
      o[2] = v & 255;
      o[3] = v >> 24;
    }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return img;
}

// A vertical motion blur: what a symbol looks like on a spinning reel.
Image streak(const Image& src) {
  Image out = src;
  int r = std::max(1, src.h / 6);
  for (int x = 0; x < src.w; x++)
    for (int y = 0; y < src.h; y++) {
      int sum[4] = {0, 0, 0, 0}, n = 0;
      for (int k = -r; k <= r; k++) {
        int yy = std::clamp(y + k, 0, src.h - 1);
        auto* p = &src.px[(static_cast<std::size_t>(yy) * src.w + x) * 4];
        for (int c = 0; c < 4; c++) sum[c] += p[c];
        n++;
      }
      auto* o = &out.px[(static_cast<std::size_t>(y) * src.w + x) * 4];
      for (int c = 0; c < 4; c++) o[c] = static_cast<std::uint8_t>(sum[c] / n);
    }
  return out;
}

struct Placed {
  std::string name;
  const Image* image;
  int page = 0, x = 0, y = 0;
};

struct Page {
  std::string bundle;
  int w = 0, h = 0;
  std::vector<Placed> items;
  std::string file;
};

// Packs one bundle's images into as few pages as it takes.
std::vector<Page> pack(const std::string& bundle, std::vector<Placed> items) {
  std::vector<Page> pages;
  std::sort(items.begin(), items.end(), [](auto& a, auto& b) {
    return a.image->h != b.image->h ? a.image->h > b.image->h : a.name < b.name;
  });
  while (!items.empty()) {
    std::vector<stbrp_rect> rects(items.size());
    for (std::size_t i = 0; i < items.size(); i++) {
      rects[i].id = static_cast<int>(i);
      rects[i].w = items[i].image->w + 2 * kPad;
      rects[i].h = items[i].image->h + 2 * kPad;
      if (rects[i].w > kMaxPage || rects[i].h > kMaxPage)
        fail("art: picture \"" + items[i].name + "\" is too large for a page at this resolution");
    }
    std::vector<stbrp_node> nodes(kMaxPage);
    stbrp_context ctx;
    stbrp_init_target(&ctx, kMaxPage, kMaxPage, nodes.data(), static_cast<int>(nodes.size()));
    stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()));
    Page page;
    page.bundle = bundle;
    std::vector<Placed> rest;
    for (auto& r : rects) {
      auto& item = items[static_cast<std::size_t>(r.id)];
      if (!r.was_packed) {
        rest.push_back(item);
        continue;
      }
      item.x = r.x + kPad;
      item.y = r.y + kPad;
      page.w = std::max(page.w, r.x + r.w);
      page.h = std::max(page.h, r.y + r.h);
      page.items.push_back(item);
    }
    if (page.items.empty()) fail("art: could not pack bundle " + bundle);
    // Whole 4x4 blocks, so a compressed twin of the page can be made.
    page.w = (page.w + 3) / 4 * 4;
    page.h = (page.h + 3) / 4 * 4;
    pages.push_back(std::move(page));
    items = std::move(rest);
  }
  return pages;
}

// The page's pixels, premultiplied (what the GPU wants).
std::vector<std::uint8_t> compose(const Page& page) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(page.w) * page.h * 4, 0);
  auto at = [&](int x, int y) { return &px[(static_cast<std::size_t>(y) * page.w + x) * 4]; };
  for (auto& it : page.items) {
    const Image& img = *it.image;
    // The picture, then its edge repeated one pixel out so filtering never pulls in a neighbour.
    for (int y = -1; y <= img.h; y++)
      for (int x = -1; x <= img.w; x++) {
        int sx = std::clamp(x, 0, img.w - 1), sy = std::clamp(y, 0, img.h - 1);
        std::memcpy(at(it.x + x, it.y + y), &img.px[(static_cast<std::size_t>(sy) * img.w + sx) * 4], 4);
      }
  }
  return px;
}

// WebP stores straight alpha.
// Lossy WebP quality by art set: a page drawn for a denser screen shows each
// of its pixels smaller, so it hides the same coding noise at a lower quality.
// That keeps the offline copy of the 3x set under 10 MB.
int webpQuality(double res) {
  if (res >= 3) return 60;
  if (res >= 2) return 80;
  return 90;
}

// Edges stay exact up to 2x; at 3x an edge's coverage falls in 12 levels, a
// step no eye finds on a pixel a third the size, and its pages lose a quarter.
int webpAlphaQuality(double res) { return res >= 3 ? 50 : 100; }

// The slowest, smallest method: pages are encoded once and kept by name.
std::vector<std::uint8_t> encodeWebp(const std::vector<std::uint8_t>& rgba, int w, int h, int quality, int alphaQuality) {
  WebPConfig config;
  if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, static_cast<float>(quality))) return {};
  config.method = 6;
  config.alpha_quality = alphaQuality;
  WebPPicture pic;
  if (!WebPPictureInit(&pic)) return {};
  pic.width = w;
  pic.height = h;
  pic.use_argb = 1;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  pic.writer = WebPMemoryWrite;
  pic.custom_ptr = &writer;
  bool ok = WebPPictureImportRGBA(&pic, rgba.data(), w * 4) && WebPEncode(&config, &pic);
  std::vector<std::uint8_t> out;
  if (ok) out.assign(writer.mem, writer.mem + writer.size);
  WebPPictureFree(&pic);
  WebPMemoryWriterClear(&writer);
  return out;
}

std::vector<std::uint8_t> unpremultiply(std::vector<std::uint8_t> px) {
  for (std::size_t i = 0; i < px.size(); i += 4) {
    int a = px[i + 3];
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; c++) px[i + c] = static_cast<std::uint8_t>(std::min(255, (px[i + c] * 255 + a / 2) / a));
  }
  return px;
}

// The application's icons and share picture (art/icons.kdl): each an SVG of
// ours under art/ drawn to a PNG file of the given size. Text in them is set
// in the game's own faces, from the page's font files.
int writeIcons(const fs::path& root, const fs::path& outDir) {
  auto path = root / "art" / "icons.kdl";
  auto doc = kdl::parse(readFile(path));
  if (!doc.errors.empty())
    fail(path.string() + ":" + std::to_string(doc.errors.front().token.startLine.value_or(0)) + ": " +
         doc.errors.front().message);
  // The text renderer reads its fonts from the system's configuration, as
  // the environment names it, and takes plain font files only: unwrap the
  // page's faces into a folder of their own and name it in a configuration.
  fs::path fontDir = fs::temp_directory_path() / ("artpack-fonts-" + std::to_string(getpid()));
  fs::create_directories(fontDir);
  fs::path faces = root / "node_modules" / "@fontsource";
  if (fs::exists(faces))
    for (auto& e : fs::recursive_directory_iterator(faces))
      if (e.is_regular_file() && e.path().extension() == ".woff" &&
          std::regex_search(e.path().filename().string(), std::regex("-latin-[0-9]+-normal\\.woff$"))) {
        try {
          writeIfChanged(fontDir / (e.path().stem().string() + ".ttf"), jamboree::art::sfntFromWoff(readFile(e.path())));
        } catch (const jamboree::art::WoffError& bad) {
          fail("art: the font " + e.path().string() + " cannot be read: " + bad.what());
        }
      }
  std::ofstream(fontDir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                           "<fontconfig><include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include><dir>"
                                        << fs::absolute(fontDir).string() << "</dir></fontconfig>\n";
  setenv("FONTCONFIG_FILE", (fontDir / "fonts.conf").c_str(), 1);
  IconSets icons{root, {}, {}};
  std::set<std::string> used{"own"};
  std::vector<Source> sources = readManifest(root).sources;
  int written = 0;
  for (auto& n : doc.output) {
    auto* from = n.property("from");
    auto number = [&](const char* key) {
      auto* v = n.property(key);
      return v && v->isNumber() ? static_cast<int>(v->number) : 0;
    };
    int w = number("width") ? number("width") : number("size"), h = number("height") ? number("height") : number("size");
    if (n.name != "icon" || n.values.empty() || !n.values[0].isString() || !from || !from->isString() || w <= 0 ||
        h <= 0 || w > 4096 || h > 4096)
      fail(path.string() + ": write `icon \"file.png\" from=\"drawing\" size=64` (or width= and height=)");
    std::string file = n.values[0].string;
    if (file.find("..") != std::string::npos || file.front() == '/')
      fail(path.string() + ": icon \"" + file + "\" must stay inside the build directory");
    fs::path svgFile;
    for (auto& e : fs::recursive_directory_iterator(root / "art"))
      if (e.is_regular_file() && e.path().filename() == from->string + ".svg") svgFile = e.path();
    if (svgFile.empty()) fail(path.string() + ": icon \"" + file + "\" draws from art/**/" + from->string + ".svg, which is missing");
    std::string who = "icon \"" + file + "\"";
    std::string svg = placeIcons(readFile(svgFile), icons, who, used);
    GError* err = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
    if (!handle) fail("art: " + who + " is not a readable SVG: " + (err ? err->message : "unknown error"));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    if (!rsvg_handle_render_document(handle, cr, &viewport, &err))
      fail("art: " + who + " could not be drawn: " + (err ? err->message : "unknown error"));
    std::string png;
    cairo_surface_write_to_png_stream(surface, [](void* out, const unsigned char* data, unsigned int size) {
      static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), size);
      return CAIRO_STATUS_SUCCESS;
    }, &png);
    // Every icon is in the offline copy: a palette PNG where that is smaller.
    cairo_surface_flush(surface);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    const unsigned char* px = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        std::uint32_t v;
        std::memcpy(&v, px + static_cast<std::size_t>(y) * stride + x * 4, 4);
        const std::uint32_t a = v >> 24;
        std::uint8_t* o = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        for (int k = 0; k < 3; k++) {
          const std::uint32_t c = (v >> (16 - 8 * k)) & 0xff;
          o[k] = a ? static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)) : 0;
        }
        o[3] = static_cast<std::uint8_t>(a);
      }
    std::string indexed = jamboree::art::palettePng(rgba, w, h);
    if (indexed.size() < png.size()) png = std::move(indexed);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    fs::create_directories((outDir / file).parent_path());
    writeIfChanged(outDir / file, png);
    written++;
  }
  checkLicences(root, sources, used, icons);
  fs::remove_all(fontDir);
  std::cout << "art: " << written << " icons\n";
  return 0;
}

void writeBytes(const fs::path& p, const std::uint8_t* data, std::size_t size) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!f) fail("artpack: cannot write " + p.string());
}

std::string cppString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  fs::path root = ".", pagesDir, source, titlePages, setPages, checked, iconsDir;
  std::vector<double> only;  // --resolutions: a subset of the manifest's sets
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--root") root = argv[i + 1];
    else if (a == "--pages") pagesDir = argv[i + 1];
    else if (a == "--source") source = argv[i + 1];
    else if (a == "--title-pages") titlePages = argv[i + 1];
    else if (a == "--set-pages") setPages = argv[i + 1];
    else if (a == "--check") checked = argv[i + 1];
    else if (a == "--icons") iconsDir = argv[i + 1];
    else if (a == "--resolutions") {
      std::stringstream ss(argv[i + 1]);
      for (std::string t; std::getline(ss, t, ',');) only.push_back(std::stod(t));
    } else fail("artpack: unknown option " + a);
  }
  if (!checked.empty()) {
    // Only the check that every picture the game asks for is listed; touches the file when it passes.
    checkAskedFor(root, readManifest(root).pictures);
    std::ofstream(checked, std::ios::trunc) << "checked\n";
    return 0;
  }
  if (!iconsDir.empty()) return writeIcons(root, iconsDir);
  if (pagesDir.empty() || source.empty())
    fail("usage: artpack --root DIR --pages DIR --source FILE.cpp [--title-pages FILE.json] | --root DIR --check STAMP");

  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  auto manifest = readManifest(root);
  auto& pictures = manifest.pictures;
  std::vector<Resolution> resolutions;
  for (auto& r : manifest.resolutions)
    if (only.empty() || std::find(only.begin(), only.end(), r.res) != only.end()) resolutions.push_back(r);
  for (double r : only)
    if (std::none_of(resolutions.begin(), resolutions.end(), [&](auto& x) { return x.res == r; }))
      resolutions.push_back({r, r >= 1 ? 4 : 0, r >= 1 ? 4 : 0});

  checkAskedFor(root, pictures);
  findSources(root, pictures);
  IconSets icons{root, {}, {}};
  std::set<std::string> used;
  std::map<std::string, std::string> svgs;
  for (auto& p : pictures) {
    std::string who = "picture \"" + p.name + "\"";
    if (p.icon.empty()) {
      used.insert("own");
      svgs[p.name] = placeIcons(readFile(p.file), icons, who, used);
    } else {
      used.insert(p.icon.substr(0, p.icon.find(':')));
      svgs[p.name] = icons.svg(p.icon, p.color, who);
    }
  }
  checkLicences(root, manifest.sources, used, icons);

  // Unchanged sources: nothing to do.
  std::string stampText = "artpack 4\n" + readFile(root / "art" / "pictures.kdl");
  for (auto& r : resolutions)
    stampText += resKey(r.res) + ":" + std::to_string(r.astcW) + "x" + std::to_string(r.astcH) + " q" +
                 std::to_string(webpQuality(r.res)) + "/" + std::to_string(webpAlphaQuality(r.res)) + "\n";
  for (auto& [name, svg] : svgs) stampText += name + "\n" + svg + "\n";
  std::string stamp = hex10(fnv1a(reinterpret_cast<const std::uint8_t*>(stampText.data()), stampText.size()));
  fs::path stampFile = pagesDir / ".artpack-stamp";
  if (fs::exists(stampFile) && readFile(stampFile) == stamp && fs::exists(source) &&
      (titlePages.empty() || fs::exists(titlePages)) && (setPages.empty() || fs::exists(setPages))) {
    std::cout << "art: " << pictures.size() << " pictures, unchanged\n";
    return 0;
  }
  fs::create_directories(pagesDir);

  std::ostringstream cpp;
  cpp << "// Generated by tools/art/artpack from art/pictures.kdl; do not edit.\n"
      << "#include \"view/atlas.hpp\"\n\nnamespace jamboree::view {\n\n"
      << "const ArtAtlas* compiledArtAtlas() {\n  static const ArtAtlas atlas = [] {\n    ArtAtlas a;\n    a.names = {";
  for (std::size_t i = 0; i < pictures.size(); i++) cpp << (i ? ", " : "") << cppString(pictures[i].name);
  cpp << "};\n";
  for (auto& p : pictures)
    if (!p.slice.empty())
      cpp << "    a.slices[" << cppString(p.name) << "] = {" << p.slice[0] << ", " << p.slice[1] << ", " << p.slice[2]
          << ", " << p.slice[3] << "};\n";
  nlohmann::json title = nlohmann::json::object();
  nlohmann::json everySet = nlohmann::json::object();  // every page of each set, for the offline copy's size check
  std::set<std::string> keep;  // the page files of this build
  std::size_t encoded = 0, reused = 0;

  static const std::vector<std::string> order{"chrome", "title", "shared", "title-wide", "fight", "fight-wide", "map"};
  static const std::set<std::string> bootBundles{"chrome", "title", "shared"};
  for (const Resolution& set : resolutions) {
    double res = set.res;
    auto pageRes = [&](const Picture& p) { return p.maxRes > 0 ? std::min(res, p.maxRes) : res; };
    std::map<std::string, Image> images;  // by frame name
    for (auto& p : pictures) {
      double r = pageRes(p);
      int w = std::max(1, static_cast<int>(std::lround(p.width * r)));
      int h = std::max(1, static_cast<int>(std::lround(p.height * r)));
      images[p.name] = rasterise(svgs[p.name], w, h, "picture \"" + p.name + "\"");
      if (p.streak) images["streak:" + p.name] = streak(images[p.name]);
    }
    // A bundle's pictures go onto pages by their page resolution and twin block size.
    struct Group {
      double res;
      int astcW, astcH;
      bool operator<(const Group& o) const {
        return std::tie(o.res, astcW, astcH) < std::tie(res, o.astcW, o.astcH);  // sharpest first
      }
    };
    auto groupOf = [&](const Picture& p) {
      return p.astcW ? Group{pageRes(p), p.astcW, p.astcH} : Group{pageRes(p), set.astcW, set.astcH};
    };
    struct Packed {
      Page page;
      Group group;
    };
    std::vector<Packed> pages;
    for (auto& bundle : order) {
      std::set<Group> groups;
      for (auto& p : pictures)
        if (p.bundle == bundle) groups.insert(groupOf(p));
      for (auto& g : groups) {
        std::vector<Placed> items;
        for (auto& p : pictures) {
          auto pg = groupOf(p);
          if (p.bundle != bundle || pg.res != g.res || pg.astcW != g.astcW || pg.astcH != g.astcH) continue;
          items.push_back({p.name, &images[p.name]});
          if (p.streak) items.push_back({"streak:" + p.name, &images["streak:" + p.name]});
        }
        for (auto& pg : pack(bundle, std::move(items))) pages.push_back({std::move(pg), g});
      }
    }
    std::string key = resKey(res);
    cpp << "    {\n      ArtSet s;\n";
    nlohmann::json narrow = nlohmann::json::array(), wide = nlohmann::json::array();
    nlohmann::json setFiles = nlohmann::json::array(), setTwins = nlohmann::json::array();
    // The frames as a table read by one loop: a thousand map insertions written
    // out one by one would cost the client some 100 KB of code.
    std::ostringstream frameRows;
    for (std::size_t i = 0; i < pages.size(); i++) {
      auto& pg = pages[i].page;
      double pres = pages[i].group.res;
      int astcW = pages[i].group.astcW, astcH = pages[i].group.astcH;
      auto premultiplied = compose(pg);
      bool twin = res >= 1 && set.astcW > 0;
      std::string kind = bootBundles.count(pg.bundle) ? "boot" : "later";
      int quality = webpQuality(pres), alphaQuality = webpAlphaQuality(pres);
      // The name follows the pixels and how they are coded, so a new quality is a new page.
      std::uint64_t h = fnv1a(premultiplied.data(), premultiplied.size()) ^
                        (static_cast<std::uint64_t>(pres * 1000) << 8) ^
                        (static_cast<std::uint64_t>(quality * 101 + alphaQuality) << 24) ^
                        (twin ? static_cast<std::uint64_t>(astcW * 16 + astcH) << 40 : 0);
      std::string stem = "atlas-" + kind + "-" + hex10(h);
      pg.file = stem + ".webp";
      std::string twinFile = twin ? stem + ".astc" : "";
      keep.insert(pg.file);
      if (twin) keep.insert(twinFile);
      // The page's name is its pixels: a page that is already there is the same page.
      if (fs::exists(pagesDir / pg.file) && (!twin || fs::exists(pagesDir / twinFile))) {
        reused++;
      } else {
        encoded++;
        auto straight = unpremultiply(premultiplied);
        auto webp = encodeWebp(straight, pg.w, pg.h, quality, alphaQuality);
        if (webp.empty()) fail("art: WebP encoding failed for a page of " + pg.bundle);
        writeBytes(pagesDir / pg.file, webp.data(), webp.size());
        if (twin) {
          try {
            auto astc = jamboree::art::encodeAstcPage(premultiplied, pg.w, pg.h, threads, astcW, astcH);
            writeBytes(pagesDir / twinFile, astc.data(), astc.size());
          } catch (const std::exception& e) {
            fail("art: the ASTC twin of a page of " + pg.bundle + " failed: " + e.what());
          }
        }
      }
      cpp << "      s.pages.push_back({" << cppString(pg.file) << ", " << cppString(twinFile) << ", " << pres << ", "
          << (kind == "boot" ? "true" : "false") << ", " << cppString(pg.bundle) << ", " << pg.w << ", " << pg.h
          << "});\n";
      for (auto& it : pg.items)
        frameRows << "        {" << cppString(it.name) << ", " << i << ", " << it.x << ", " << it.y << ", " << it.image->w
                  << ", " << it.image->h << "},\n";
      setFiles.push_back(pg.file);
      if (twin) setTwins.push_back(twinFile);
      if (pg.bundle == "chrome" || pg.bundle == "title") narrow.push_back(pg.file);
      if (pg.bundle == "title-wide") wide.push_back(pg.file);
    }
    nlohmann::json wideAll = narrow;
    for (auto& w : wide) wideAll.push_back(w);
    title[key] = {{"narrow", narrow}, {"wide", wideAll}};
    everySet[key] = {{"pages", setFiles}, {"twins", setTwins}};
    if (!frameRows.str().empty())
      cpp << "      static const struct { const char* name; int page, x, y, w, h; } frames[] = {\n"
          << frameRows.str() << "      };\n"
          << "      for (const auto& f : frames) s.frames[f.name] = {f.page, f.x, f.y, f.w, f.h};\n";
    cpp << "      a.sets[" << cppString(key) << "] = std::move(s);\n    }\n";
  }
  cpp << "    return a;\n  }();\n  return &atlas;\n}\n\n}  // namespace jamboree::view\n";

  // Old pages go: a page's name changes whenever its pictures do.
  for (auto& e : fs::directory_iterator(pagesDir)) {
    auto n = e.path().filename().string();
    auto ext = e.path().extension();
    if ((n.rfind("atlas-boot-", 0) == 0 || n.rfind("atlas-later-", 0) == 0) && (ext == ".webp" || ext == ".astc") &&
        !keep.count(n))
      fs::remove(e.path());
  }
  writeIfChanged(source, cpp.str());
  if (!titlePages.empty()) writeIfChanged(titlePages, title.dump(2) + "\n");
  if (!setPages.empty()) writeIfChanged(setPages, everySet.dump(2) + "\n");
  writeIfChanged(stampFile, stamp);
  std::cout << "art: " << pictures.size() << " pictures in " << resolutions.size() << " sets, " << encoded
            << " pages encoded, " << reused << " unchanged\n";
  return 0;
}
