/*
 * Builds a screen of sample widgets from a small set of fields and redraws it after each tap or
 * hold, and times the UI engine on a separate card list. The constructor wires picture loading,
 * focus, the frame tick and the keys to the client; the destructor takes the tick and key hooks
 * away again. Handlers change the fields in Impl and call refresh, which builds the whole tree
 * anew and hands it to the UI. state reports those fields with the UI's counters as JSON, and
 * measureCardList works on its own layer without touching the gallery.
 */
#include "screens/gallery.hpp"

#include <set>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <chrono>
// Gives native builds the same call as Emscripten's clock, in milliseconds. The steady clock's
// starting point is arbitrary, so differences between two readings are what count.
static double emscripten_get_now() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
#endif

#include "content/registry.hpp"
#include "decl/css/tokens.hpp"
#include "decl/engine/card_list.hpp"
#include "decl/engine/focus.hpp"
#include "decl/engine/keys.hpp"
#include "platform/json_text.hpp"
#include "screens/shared/host.hpp"

extern const char* const kGallerySheet;

namespace jamboree::screens {

using decl::handler;
using decl::none;
using decl::Use;
using decl::use;

// Holds what the handlers change and the client objects the screen runs on. The screens member is
// declared before ui and focus, which are built on it, so it is destroyed after them.
struct Gallery::Impl {
  view::Client& client;
  decl::ScreenUis screens;
  std::unique_ptr<decl::ScreenUi> ui;
  std::unique_ptr<decl::FocusRing> focus;
  std::unique_ptr<BitmapFaces> faces;
  std::unique_ptr<view::Silhouettes> silhouettes;
  std::string status = "Tap, hold or swipe anything";
  std::string lastTap, lastHold;
  int taps = 0, holds = 0;
  // Pictures whose tiles show as picked, keyed by picture name; one starts picked so that the
  // state is visible at once.
  std::set<std::string> picked{"symbol-gold-nugget"};
  double meter = 0.62;
  // Returned by the clock when the tick is added; calling it takes the tick off again.
  std::function<void()> removeTick;

  explicit Impl(view::Client& c) : client(c) {}

  // Makes a handler that records the tap under the given name and redraws, so the new status line
  // appears. The name is copied into the handler, which runs long after this call has returned.
  decl::Handler tapped(const std::string& what) {
    return handler([this, what] {
      lastTap = what;
      ++taps;
      status = "Tapped " + what;
      refresh();
    });
  }
  decl::Handler held(const std::string& what) {
    // Holds keep their own name and count, so a test can tell a hold from a tap on the same
    // target.
    return handler([this, what] {
      lastHold = what;
      ++holds;
      status = "Held " + what;
      refresh();
    });
  }

  Use section(const std::string& title, const std::string& layout, std::vector<Use> items) {
    // The title doubles as the key, so two sections with the same title would share one.
    return use("gallery-section", {{"key", title}, {"title", title}, {"layout", layout}}, {{"items", std::move(items)}});
  }

  Use button(const std::string& label, const std::string& state) {
    // The label serves as the key, the caption and the name reported by a tap.
    return use("btn", {{"key", label}, {"label", label}, {"state", state}, {"tap", tapped(label)}});
  }

  Use tile(const std::string& pic, int count, int tier) {
    // The tier is part of the key, so the same picture can appear at two tiers:
    // "symbol-dynamite:1" and "symbol-dynamite:2". Picking goes by picture alone, so both would be
    // picked together.
    const std::string key = pic + ":" + std::to_string(tier);
    std::string state = picked.count(pic) ? "picked" : "";
    // The space goes in when there is already a word to part from: a picked tier 1 tile gets
    // "picked tier-1", an unpicked one "tier-1".
    if (tier > 0) state += (state.empty() ? "" : " ") + std::string("tier-") + std::to_string(tier);
    return use("tile", {{"key", key},
                        {"state", state},
                        {"pic", pic},
                        {"count", "\u00d7" + std::to_string(count)},
                        {"tap", handler([this, pic] {
                           // erase returns 0 when the picture was not in the set, so this one line
                           // toggles it. The tap is recorded here and not through tapped, because
                           // the set must change before refresh builds the tree.
                           if (!picked.erase(pic)) picked.insert(pic);
                           lastTap = pic;
                           ++taps;
                           status = "Tapped " + pic;
                           refresh();
                         })},
                        {"hover", none},
                        {"hold", held(pic)}});
  }

  // Describes the whole screen from the current fields. Taps and holds show up through the status
  // line and the picked tiles; most of the rest is fixed sample text, so screenshots stay
  // comparable.
  Use tree() {
    std::vector<Use> sections;
    sections.push_back(section("BUTTONS", "wrap",
                               {button("RIDE", "primary"), button("BACK", ""), button("FOLD", "danger"),
                                button("LOCKED", "off")}));
    sections.push_back(section("HEAD", "",
                               {use("head",
                                    {{"key", "head"},
                                     {"pic", "building-bank"},
                                     {"title", "THE BANK"},
                                     {"price", "Costs 25 coins"},
                                     {"sub", "Trade two symbols for one of a higher tier."}},
                                    {{"ledger", {}}})}));
    // Covers tiers 0, 1 and 2 and a two-digit count; the gold nugget starts out picked.
    sections.push_back(section("TILES", "wrap",
                               {tile("symbol-gold-nugget", 3, 0), tile("symbol-dynamite", 1, 1), tile("symbol-dust", 12, 2),
                                tile("ui-coin", 2, 0)}));
    sections.push_back(section(
        "CARDS", "",
        {use("card", {{"key", "silver-bullet"},
                      {"rarity", "rare charm"},
                      {"tap", tapped("silver bullet card")},
                      {"pic", "charm-silver-bullet"},
                      {"name", "SILVER BULLET"},
                      {"tag", "RARE CHARM"},
                      {"text", "Every <#ffcf3a>Gold</#ffcf3a> symbol on the line pays one coin more."},
                      {"flavor", "Nailed over the saloon door since '79."}})}));
    sections.push_back(section(
        "REWARD", "",
        {use("reward", {{"key", "reward"},
                        {"state", ""},
                        {"label", "BOUNTY"},
                        {"pic", "symbol-gold-nugget"},
                        {"rarity", "common tier-1"},
                        {"name", "MONEY BAG"},
                        {"tag", "COMMON"},
                        {"count", "YOU HOLD 3"},
                        {"text", "Pays 4 coins when it fires."},
                        {"flavor", "Heavier than it looks."}})}));
    // Shows a gain, a loss and a large total in turn, the total being the row that sets the best
    // mark.
    sections.push_back(section(
        "RECEIPT", "",
        {use("receipt-row", {{"key", "r1"}, {"state", "up"}, {"icon", ""}, {"label", "Bounty"}, {"best", ""},
                             {"tag", ""}, {"sum", ""}, {"note", ""}, {"value", "+120"}, {"unit", "ui-coin"}}),
         use("receipt-row", {{"key", "r2"}, {"state", "down"}, {"icon", ""}, {"label", "Spins"}, {"best", ""},
                             {"tag", "x3"}, {"sum", ""}, {"note", ""}, {"value", "\u221245"}, {"unit", "ui-coin"}}),
         use("receipt-row", {{"key", "r3"}, {"state", "total lg"}, {"icon", ""}, {"label", "Purse"}, {"best", true},
                             {"tag", ""}, {"sum", ""}, {"note", ""}, {"value", "1,275"}, {"unit", "ui-coin"}})}));
    sections.push_back(section(
        "HELP", "",
        {use("help", {{"key", "help"},
                      {"name", "CHARGE"},
                      {"tag", "LAMPS"},
                      {"text", "Every line of one suit lights a lamp; a full meter calls the herd."},
                      {"flavor", ""}})}));
    sections.push_back(section(
        "CHARM CHIPS", "line",
        {use("charm-chip", {{"key", "c1"}, {"state", "picked"}, {"tap", tapped("chip")}, {"hover", none},
                            {"hold", held("chip")}, {"pic", "charm-silver-bullet"}}),
         use("charm-chip", {{"key", "c2"}, {"state", "trophy"}, {"tap", tapped("trophy chip")}, {"hover", none},
                            {"hold", none}, {"pic", "medal-gold"}})}));
    sections.push_back(section(
        "LEDGER", "",
        {use("ledger-row", {{"key", "l1"}, {"state", ""}, {"mark", "ledger-1"}, {"name", "Purse"},
                            {"note", "after the bank"}, {"now", "140"}, {"was", "95"}, {"coin", true}},
             {{"cards", {use("ledger-card", {{"key", "g"}, {"pic", "symbol-gold-nugget"}, {"count", "\u00d72"}})}},
              {"machines", {}}})}));
    // Three reels of three slots each, with the middle slot of the last reel marked new.
    std::vector<Use> reels;
    for (int r = 0; r < 3; ++r) {
      std::vector<Use> slots;
      for (int s = 0; s < 3; ++s)
        slots.push_back(use("grow-slot", {{"state", r == 2 && s == 1 ? "new" : ""}, {"mark", ""}}));
      reels.push_back(use("grow-reel", {{"key", std::to_string(r)}}, {{"slots", slots}}));
    }
    sections.push_back(section("MACHINE", "line",
                               {use("grow-machine", {{"key", "m1"}, {"caption", "3 reels"}}, {{"reels", reels}}),
                                use("grow-arrow", {{"key", "arrow"}}),
                                use("grow-machine", {{"key", "m2"}, {"caption", "4 reels"}}, {{"reels", reels}})}));
    // The three meters show a plain fill, a full hatched and tinted one above a base of 0.35, and
    // a value that sits exactly on its base.
    sections.push_back(section(
        "METERS", "",
        {use("gallery-meter", {{"key", "m1"}, {"value", meter}, {"base", 0}, {"hatch", false}, {"look", none}}),
         use("gallery-meter", {{"key", "m2"}, {"value", 1}, {"base", 0.35}, {"hatch", true},
                               {"look", "tint: #ff4a3a"}}),
         use("gallery-meter", {{"key", "m3"}, {"value", 0.5}, {"base", 0.5}, {"hatch", false}, {"look", none}})}));
    sections.push_back(section("FLAME, RADAR, SHRINE", "wrap",
                               {use("gallery-flame", {{"key", "f"}, {"level", 3}, {"max", 5}}),
                                use("gallery-radar", {{"key", "r"}, {"mode", "stampede"}}),
                                use("gallery-radar", {{"key", "r?"}, {"mode", "random"}}),
                                use("gallery-shrine", {{"key", "s"}})}));
    sections.push_back(section(
        "TEXTS", "wrap",
        {use("gallery-text", {{"key", "figure"}, {"look", "figure"}, {"text", "+120"}}),
         use("gallery-text", {{"key", "faded"}, {"look", "figure faded"}, {"text", "\u2212""45"}}),
         use("gallery-text", {{"key", "glow"}, {"look", "glow faded"}, {"text", "WANTED"}}),
         use("gallery-text", {{"key", "outline"}, {"look", "outline"}, {"text", "INK"}}),
         use("gallery-text", {{"key", "marks"},
                              {"look", "marks"},
                              {"text", "Pays <#ffcf3a>4 coins</#ffcf3a> and <#ff4a3a>2 damage</#ff4a3a>"}})}));
    std::vector<Use> pictures;
    // The empty look is the plain picture; the prefix keeps its key from being empty.
    for (const char* look : {"", "shadow", "flat", "inked", "grey"})
      pictures.push_back(use("gallery-pic", {{"key", std::string("pic-") + look}, {"look", look}, {"pic", "townsfolk-rodeo-clown"}}));
    sections.push_back(section("PICTURES", "wrap", std::move(pictures)));
    // The shown text is the first of the two sentences in the full text, so the bubble appears as
    // it would partway through a line.
    sections.push_back(section(
        "SPEECH", "",
        {use("speech", {{"key", "speech"},
                        {"tap", tapped("speech")},
                        {"portrait", "townsfolk-rodeo-clown"},
                        {"speaker", "RODEO CLOWN"},
                        {"text", "Swipe a line across the reels, partner. Every symbol on it fires in order."},
                        {"shown", "Swipe a line across the reels, partner."},
                        {"guidance", ""},
                        {"hint", "NEXT"},
                        {"actionable", true}},
             {{"choices", {use("speech-choice", {{"key", "yes"}, {"tone", "primary"}, {"tap", tapped("yes")},
                                                 {"text", "Let's ride"}})}}})}));
    sections.push_back(section(
        "FOOTER", "",
        {use("footer", {{"key", "footer"}},
             {{"main", {button("CONTINUE", "primary")}}, {"row", {button("BAG", ""), button("MAP", "")}}})}));
    return use("gallery", {{"status", status}}, {{"sections", sections}});
  }

  // Needs ui to exist, so the constructor calls it after the ScreenUi is made. Handlers can run no
  // earlier than that, since they reach the UI through this very tree.
  void refresh() { ui->show(tree()); }
};

// The order matters here: the faces and silhouettes exist before the options take their pointers,
// and the UI exists before the first refresh. The tick and key hooks come last, when what they use
// has been built. The client is kept by reference and must outlive the gallery.
Gallery::Gallery(view::Client& client) : impl_(std::make_unique<Impl>(client)) {
  Impl& m = *impl_;
  // The callback asks the client whether it is still mounted. It captures the client's address and
  // not this object.
  m.faces = std::make_unique<BitmapFaces>(client.platform().storage(), client.platform().scheduler(),
                                          [c = &client](const std::string&, int) { return c->mounted(); });
  m.silhouettes = std::make_unique<view::Silhouettes>(client.renderer());
  decl::ScreenUiOptions options = screenUiOptions(client, false, m.faces.get(), m.silhouettes.get());
  // The gallery shows what it can while pictures are still being drawn: a
  // picture missing from the atlas is logged once and left blank here (the
  // game's screens stop on one).
  options.ui.texture = [c = &client, warned = std::make_shared<std::set<std::string>>()](const std::string& name) {
    try {
      return c->art().picture(name);
    } catch (const std::exception& e) {
      // insert reports true the first time a name is added, which limits the log to one line per
      // picture. The set sits behind a shared pointer, so copies of this function share it.
      if (warned->insert(name).second) c->logScene({"GALLERY", "MISSING PICTURE", name}, "UI");
      // A texture of zero size stands in, so the lookup returns a usable object and the rest of
      // the screen still draws.
      return std::make_shared<render::Texture>(0.0f, 0.0f);
    }
  };
  m.ui = std::make_unique<decl::ScreenUi>(m.screens, "gallery", "kdl:src\\screens\\gallery.kdl", kGallerySheet,
                                          client.layer(view::Layer::ui), options);
  decl::FocusOptions fo;
  view::Client* c = &client;
  fo.hitTest = [c](float x, float y) { return c->events().hitTest(x, y); };
  // The visible area is known in design units, so it goes through the stage's world transform
  // before the focus ring gets it. It is worked out on each call and so follows a resize.
  fo.screen = [c] {
    const auto v = c->design().visible();
    const render::Matrix m = c->stage().worldTransform();
    return m.applyRect(v);
  };
  // The ring works on the same screens object as the UI but draws into a different layer.
  m.focus = std::make_unique<decl::FocusRing>(m.screens, client.layer(view::Layer::top), fo);
  m.refresh();
  m.faces->warm();
  // The gallery's pictures live in the chrome, shared and map pages: the
  // client's own scene checks keep those (the title's would drop the map's).
  client.stateChanged({}, view::SceneState{"map", false, false, false, false, "map"}, false);
  // An empty error means success. The loop's activity is reset either way, after a failure as well
  // as after a load.
  client.art().loadSceneArt("map", client.design().wide(), false, [c](const std::string& error) {
    if (!error.empty()) c->logScene({"GALLERY", "ART", error}, "UI");
    c->loop().resetActivity();
  });
  // Runs on each clock tick: first the silhouettes, then the screens, then the focus ring, so the
  // ring's frame follows that tick's screen update. The return value passes on whether the screens
  // are still busy.
  m.removeTick = client.clock().add([this, c](double dt) {
    impl_->silhouettes->refresh();  // pages that loaded since
    auto t = impl_->screens.tick(dt);
    impl_->focus->frame(c->clock().time(), dt);
    // A focused target counts as looping even when no screen animation loops.
    if (t.looping || !impl_->focus->focused().empty()) c->clock().markLooped();
    return t.busy;
  });
  client.setKeyHandler([this](const platform::KeyEvent& e) {
    decl::handleScreenKey({*impl_->focus, impl_->screens, {}}, e);
  });
}

// Both hooks captured this, so they are taken off before impl_ is destroyed; a later tick or key
// press would otherwise reach freed memory.
Gallery::~Gallery() {
  impl_->client.setKeyHandler({});
  if (impl_->removeTick) impl_->removeTick();
}

// Builds the JSON by hand. Names go through jsonString for quoting and escaping, while numbers are
// written bare.
std::string Gallery::state() const {
  const Impl& m = *impl_;
  auto& ui = m.ui->ui();
  double scroll = 0;
  // The offset stays 0 when the node is not found or has no scroll data.
  if (decl::UiNode* s = ui.find({"gallery-scroll"}); s && s->scroll) scroll = s->scroll->y;
  const auto& st = ui.stats();
  std::string out = "{";
  out += "\"lastTap\":" + platform::jsonString(m.lastTap);
  out += ",\"lastHold\":" + platform::jsonString(m.lastHold);
  out += ",\"taps\":" + std::to_string(m.taps);
  out += ",\"holds\":" + std::to_string(m.holds);
  out += ",\"focus\":" + platform::jsonString(m.focus->focused());
  out += ",\"scroll\":" + std::to_string(scroll);
  out += ",\"layouts\":" + std::to_string(st.layouts);
  out += ",\"painted\":" + std::to_string(st.painted);
  out += ",\"earlyReturns\":" + std::to_string(st.earlyReturns);
  out += ",\"targets\":[";
  bool first = true;
  // Lists each current target with its id and box, so a test can aim the pointer without knowing
  // the layout.
  for (const decl::Target& t : impl_->screens.targets()) {
    // The comma goes before each entry but the first, so an empty list gives valid JSON too.
    out += first ? "" : ",";
    first = false;
    out += "{\"id\":" + platform::jsonString(t.id) + ",\"x\":" + std::to_string(t.box.x) +
           ",\"y\":" + std::to_string(t.box.y) + ",\"w\":" + std::to_string(t.box.width) +
           ",\"h\":" + std::to_string(t.box.height) + "}";
  }
  out += "]}";
  return out;
}

// Each run times a first render, then a render with one text changed, then a hundred ticks with no
// render between them. Times are summed over the runs and divided at the end, so runs must be at
// least 1. The node count and work counters are overwritten on each pass and come from the last
// run.
std::string measureCardList(view::Client& client, int runs) {
  static bool registered = false;
  // The static flag outlives the call, so the document is parsed and registered once however often
  // this is called.
  if (!registered) {
    kdl::Document d = kdl::parse(decl::kCardListDocument);
    content::registerDocument("kdl:bench\\list.kdl", content::DocumentEntry{d.output, d.errors});
    registered = true;
  }
  decl::UiOptions o = screenUiOptions(client).ui;
  o.texture = [c = &client](const std::string& name) {
    try {
      return c->art().picture(name);
    } catch (const std::exception&) {
      // Unlike the gallery's own lookup this one does not log, so the timed work is free of log
      // calls.
      return std::make_shared<render::Texture>(0.0f, 0.0f);  // a picture not yet drawn stays blank
    }
  };
  auto layer = std::make_shared<render::Node>();
  // The last part must match the name registered above, or the list document would not be found
  // under it.
  const std::string doc = std::string(kSharedDocument) + "kdl:bench\\list.kdl";
  const std::string sheet = std::string(css::sharedSheetText()) + decl::kCardListSheet;
  double first = 0, changed = 0, still = 0;
  int nodes = 0, stillLayouts = 0, stillPainted = 0, changedPainted = 0;
  for (int r = 0; r < runs; ++r) {
    // A new Ui for each run makes the first render start from nothing; one kept between runs would
    // have nodes to reuse.
    decl::Ui ui(layer, doc, sheet, o);
    double t0 = emscripten_get_now();
    ui.render(decl::cardList(40, -1, 0));
    first += emscripten_get_now() - t0;
    // Counts a node and everything below it. It is a std::function because the lambda has to call
    // itself by name.
    std::function<int(const decl::UiNode&)> count = [&](const decl::UiNode& n) {
      int c = 1;
      for (auto& ch : n.children) c += count(*ch);
      return c;
    };
    nodes = count(*ui.root());
    // Sixty ticks let one second of UI time pass, so that work started by the first render does
    // not run into the next measurement.
    for (int i = 0; i < 60; ++i) ui.tick(1.0 / 60);
    auto before = ui.stats();
    t0 = emscripten_get_now();
    // The last argument is r + 1 and so never 0, the value the first render used; the render has a
    // real change to find in each run.
    ui.render(decl::cardList(40, 7, r + 1));
    changed += emscripten_get_now() - t0;
    // stats counts up over the Ui's life, so the work of one step is the difference from the copy
    // taken before it.
    changedPainted = ui.stats().painted - before.painted;
    before = ui.stats();
    t0 = emscripten_get_now();
    for (int i = 0; i < 100; ++i) ui.tick(1.0 / 60);
    // Divided by the hundred ticks, this is the time of one tick. The two still counters below are
    // not divided and cover all hundred.
    still += (emscripten_get_now() - t0) / 100;
    stillLayouts = ui.stats().layouts - before.layouts;
    stillPainted = ui.stats().painted - before.painted;
  }
  std::string out = "{\"nodes\":" + std::to_string(nodes);
  out += ",\"firstMs\":" + std::to_string(first / runs);
  out += ",\"oneTextMs\":" + std::to_string(changed / runs);
  out += ",\"stillTickMs\":" + std::to_string(still / runs);
  out += ",\"oneTextPainted\":" + std::to_string(changedPainted);
  out += ",\"stillLayouts\":" + std::to_string(stillLayouts);
  out += ",\"stillPainted\":" + std::to_string(stillPainted) + "}";
  return out;
}

}  // namespace jamboree::screens
