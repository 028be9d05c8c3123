// The page's file offer, file chooser, reload and link for the settings menu.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>

#include "view/settings/save_transfer.hpp"

namespace {

std::map<int, std::function<void(std::string)>>& pendingChoices() {
  static std::map<int, std::function<void(std::string)>> pending;
  return pending;
}

}  // namespace

// A phone that can share the file hands it to the share sheet; a cancelled
// share ends there, any other failure falls back to a download whose link is
// released after 10 seconds.
EM_JS(void, jb_offer_save, (const char* name, const char* text), {
  const fileName = UTF8ToString(name);
  const blob = new Blob([UTF8ToString(text)], { type: 'application/json' });
  const download = () => {
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = fileName;
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  };
  const coarse = matchMedia('(pointer: coarse)').matches;
  const phone = coarse && Math.min(screen.width, screen.height) < 600;
  let file = null;
  try { file = new File([blob], fileName, { type: 'application/json' }); } catch (e) { file = null; }
  if (phone && file && navigator.canShare && navigator.canShare({ files: [file] })) {
    navigator.share({ files: [file], title: 'Cinderwick Jamboree save' }).catch((e) => {
      if (!(e && e.name === 'AbortError')) download();
    });
    return;
  }
  download();
});

EM_JS(void, jb_choose_save, (int request), {
  const input = document.createElement('input');
  input.type = 'file';
  input.accept = 'application/json,.json';
  input.style.display = 'none';
  input.addEventListener('change', () => {
    const file = input.files && input.files[0];
    input.remove();
    if (!file) return;
    const answer = (text) => {
      const size = lengthBytesUTF8(text) + 1;
      const buffer = Module['_malloc'](size);
      stringToUTF8(text, buffer, size);
      Module['_jamboree_save_chosen'](request, buffer);
    };
    // A file that cannot be read answers as empty text, which no save is.
    file.text().then(answer, () => answer(String()));
  });
  document.body.appendChild(input);
  input.click();
});

EM_JS(void, jb_reload_page, (), { location.reload(); });

EM_JS(void, jb_open_link, (const char* url), {
  const boot = globalThis.jamboreeBoot;
  const link = UTF8ToString(url);
  if (boot && typeof boot.hostOpenLink === 'function') boot.hostOpenLink(link);
  else window.open(link, '_blank', 'noopener');
});

extern "C" EMSCRIPTEN_KEEPALIVE void jamboree_save_chosen(int request, char* text) {
  std::string chosen = text ? text : "";
  std::free(text);
  auto& pending = pendingChoices();
  const auto it = pending.find(request);
  if (it == pending.end()) return;
  auto done = std::move(it->second);
  pending.erase(it);
  done(std::move(chosen));
}

namespace jamboree::view::save_transfer {

bool available() { return true; }
void offer(const std::string& fileName, const std::string& text) { jb_offer_save(fileName.c_str(), text.c_str()); }

void choose(std::function<void(std::string)> chosen) {
  static int request = 0;
  // Only the latest chooser answers: an earlier one left open is forgotten.
  pendingChoices().clear();
  pendingChoices()[++request] = std::move(chosen);
  jb_choose_save(request);
}

void reload() { jb_reload_page(); }
void openLink(const std::string& url) { jb_open_link(url.c_str()); }

}  // namespace jamboree::view::save_transfer
