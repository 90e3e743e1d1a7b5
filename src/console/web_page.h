// The browser page as screen and keyboard, for the WebAssembly build: the
// cell model goes to the page's grid of text cells, keys come from the page.
// Waiting for a key or a pause gives the page back (Asyncify), so the game
// keeps its blocking shape.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "console/devices.h"
#include "console/platform.h"
#include "console/screen.h"
#include "store/real_store.h"

namespace tickerhouse {

class WebPage : public Display, public Keyboard {
 public:
  // nullptr outside a browser page (under Node the game plays in plain mode).
  static std::unique_ptr<WebPage> Open();

  void BeforeAnswer(const Screen& s) override { Show(s, true); }
  void Present(const Screen& s) override { Show(s, false); }
  void AfterAnswer(const Screen& s, std::string_view) override { Show(s, false); }
  void ShowPage(const Screen& page) override { Show(page, true); }
  void Notice(std::string_view text) override;
  Key ReadKey() override;
  // A key already typed, without waiting: the pauses of whoever polls
  // give the page its turn.
  std::optional<Key> KeyWithin(double seconds) override;

 private:
  WebPage() = default;
  // `asking`: the player is to read this screen now (a prompt, a page), so
  // a screen reader is told what changed on it.
  void Show(const Screen& s, bool asking);

  bool notice_ = false;  // a notice stands over the screen until the next key

  std::uint32_t glyphs_[kScreenRows * kScreenCols] = {};
  std::uint8_t colours_[kScreenRows * kScreenCols] = {};
};

// The machine's clock, whose pauses give the page (or Node's event loop) its
// turn instead of holding the only thread.
class WebClock : public SystemClock {
 public:
  void Sleep(double seconds) override;
};

// The machine's store, whose folder syncs on the page also make the browser's
// storage durable: the files reach IndexedDB at every point where the game
// syncs a folder on disk, each sync one IndexedDB transaction. One game runs
// per browser, so a temporary of another start is a dead page's (the module's
// own process id is the same at every start).
class WebStore : public RealStore {
 public:
  WebStore();
  Status SyncFolder(const std::string& folder) override;
  long ProcessId() override { return id_; }
  bool ProcessRuns(long process) override;

 private:
  long id_ = 0;
};

// Files written since the last wait reach the browser's storage now. The page
// calls it at every wait and at the end; elsewhere it does nothing.
void SyncWebFiles();

}  // namespace tickerhouse
