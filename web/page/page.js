// The page around the game: it shows the game's 80 x 25 screen as text, hands
// it the keys, and keeps the record files in the browser's storage. The game
// itself is the WebAssembly module (tickerhouse.js), the same program as in a
// terminal.
'use strict';

(function () {
  const kRows = 25;
  const kCols = 80;
  // What a key is to the game; the numbers are shared with web_page.cpp.
  const kKeyChar = 0;
  const kKeyBackspace = 1;
  const kKeyEscape = 2;
  const kKeyEnter = 3;
  const kKeyHelp = 4;
  const kKeyChart = 5;
  const kKeyPageDown = 6;
  const kKeyPageUp = 7;
  // Where the record files live, in the module's file system, kept in
  // IndexedDB.
  const kDataDir = '/data';
  // The tables, the book, and the day's save with its index history.
  const kRecordFiles = ['TICKR4.TXT', 'TICKR428.TXT', 'TICKR456.TXT', 'TICKR4.TK4', 'TICKR4.SAV',
    'TICKR4.SAV.idx'];
  // An uploaded file larger than this is no record file of the game.
  const kMostUploadBytes = 1 << 20;
  const kNewGameFlag = 'tickerhouse-new-game';
  // What the bar said just before the page started again, said again after.
  const kSaidFlag = 'tickerhouse-said';
  const kNotKept = 'The record files are kept only until this page closes: ';

  const page = {
    keys: [],         // keys typed and not yet taken by the game
    waiting: null,    // the game's wait for a key, when it waits
    held: 0,          // while above 0 the game gets no key (files being replaced)
    fs: null,
    storage: false,   // the files reach IndexedDB
    reading: false,   // the files are being read in from IndexedDB
    dirty: false,     // files changed since the last sync
    syncing: null,
    running: false,
    shownRows: [],
    spokenRows: [],
    cursor: null,     // where the game's cursor stands ({ row, col }), if it shows
    touch: false,     // a touch screen: touch keys, the width fitted
    cell: null,       // the cell's shape in the page's font
    rest: null,       // the timer that lets the key area rest
    rowHeight: 20,    // px
  };

  // ---- the screen ----

  let screenElement;
  let readerElement;
  let cursorElement;
  let spokenElement;
  let keyArea;
  const rowElements = [];
  const readerRows = [];

  // The block elements of code page 437 (full, lower, left, right and upper
  // half) are drawn as boxes of the cell's own size rather than as glyphs, so
  // that a chart's bars join as in a terminal whatever the font; the glyph
  // stays as text (for copying), unpainted.
  const kBlocks = { 0x2588: 'full', 0x2584: 'lower', 0x258c: 'left', 0x2590: 'right', 0x2580: 'upper' };

  function BuildScreen() {
    screenElement = document.getElementById('screen');
    readerElement = document.getElementById('reader');
    for (let r = 0; r < kRows; r++) {
      const row = document.createElement('div');
      row.className = 'row';
      row.setAttribute('aria-hidden', 'true');
      row.textContent = ' '.repeat(kCols);
      screenElement.appendChild(row);
      rowElements.push(row);
      page.shownRows.push('');
      // A screen reader reads the screen from its own copy, one text a row
      // (the screen itself is a span for each colour).
      const spoken = document.createElement('div');
      readerElement.appendChild(spoken);
      readerRows.push(spoken);
    }
    keyArea = document.getElementById('keys');
    screenElement.appendChild(keyArea);
    cursorElement = document.createElement('div');
    cursorElement.id = 'cursor';
    // No cursor until the game places one (not while loading, nor on a page
    // that does not run the game).
    cursorElement.className = 'hidden';
    cursorElement.setAttribute('aria-hidden', 'true');
    screenElement.appendChild(cursorElement);
    spokenElement = document.createElement('div');
    spokenElement.className = 'spoken';
    spokenElement.setAttribute('aria-live', 'polite');
    document.body.appendChild(spokenElement);
  }

  // One row's cells as spans: a span for each run of one colour and one kind
  // (text, or one of the blocks).
  function DrawRow(element, glyphs, colours, start) {
    element.textContent = '';
    let c = 0;
    while (c < kCols) {
      const colour = colours[start + c];
      const block = kBlocks[glyphs[start + c]];
      let text = '';
      let end = c;
      while (end < kCols && colours[start + end] === colour && kBlocks[glyphs[start + end]] === block) {
        text += String.fromCodePoint(glyphs[start + end]);
        end++;
      }
      const span = document.createElement('span');
      span.className = 'c' + (colour & 15) + (colour >= 16 ? ' blink' : '') + (block ? ' block ' + block : '');
      if (block) span.style.width = (end - c) + 'ch';
      span.textContent = text;
      element.appendChild(span);
      c = end;
    }
  }

  // Shows one frame: a glyph (Unicode) and a colour (0..31) for each cell.
  // A row is rebuilt only when it changed.
  function Show(glyphs, colours, row, col, asking) {
    for (let r = 0; r < kRows; r++) {
      let key = '';
      for (let c = 0; c < kCols; c++) {
        const i = r * kCols + c;
        key += String.fromCodePoint(glyphs[i]) + String.fromCharCode(65 + colours[i]);
      }
      if (key === page.shownRows[r]) continue;
      page.shownRows[r] = key;
      DrawRow(rowElements[r], glyphs, colours, r * kCols);
      readerRows[r].textContent = RowText(r);
    }
    page.cursor = row >= 1 && row <= kRows && col >= 1 && col <= kCols ? { row, col } : null;
    PlaceCursor();
    Blink();
    if (asking) {
      Speak();
      KeepCursorInView();
    }
  }

  function PlaceCursor() {
    cursorElement.classList.toggle('hidden', page.cursor === null);
    if (page.cursor === null) return;
    // An input method shows what is being composed beside the cursor.
    cursorElement.style.left = (page.cursor.col - 1) + 'ch';
    cursorElement.style.top = (page.cursor.row - 1) * page.rowHeight + 'px';
    keyArea.style.left = cursorElement.style.left;
    keyArea.style.top = cursorElement.style.top;
  }

  // Once the game has ended well, its last frame (the closing prompt, its
  // answer scrolled in) is no longer the game's: the screen says it is over,
  // as a terminal goes back to its shell. Another end leaves the frame with
  // whatever the game said last.
  function ShowEnd(status) {
    page.cursor = null;
    PlaceCursor();
    Blink();
    if (status !== 0) return;
    const lines = { 11: 'The game is over.', 13: '"New game" starts another.' };
    for (let r = 0; r < kRows; r++) {
      const text = lines[r] || '';
      const pad = Math.floor((kCols - text.length) / 2);
      rowElements[r].textContent = (' '.repeat(pad) + text).padEnd(kCols);
      readerRows[r].textContent = text;
      page.shownRows[r] = '';
    }
    Speak();
  }

  // Tells a screen reader the rows that changed since it was last told,
  // once the game asks (so typed keys are not read out again and again).
  function Speak() {
    const changed = [];
    for (let r = 0; r < kRows; r++) {
      const text = RowText(r);
      if (text !== page.spokenRows[r] && text !== '') changed.push(text.trim());
      page.spokenRows[r] = text;
    }
    if (changed.length > 0) spokenElement.textContent = changed.join('\n');
  }

  function RowText(r) {
    return rowElements[r].textContent.replace(/\s+$/, '');
  }

  // ---- blinking ----

  // The cursor and blinking text blink together, in one phase: each by an
  // animation of its opacity in two steps, which the browser's compositor
  // runs alone (no style recalculation, no work on the page's thread while
  // the game waits). Asked for less motion, nothing blinks (blinking text
  // stays lit).
  const kBlinkPeriod = 1070;  // ms, a PC's blink
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

  function Blink() {
    const blinking = [...screenElement.querySelectorAll('.blink')];
    if (page.cursor !== null) blinking.push(cursorElement);
    const still = reducedMotion.matches;
    for (const element of blinking) {
      const running = element.getAnimations().length > 0;
      if (still && running) for (const animation of element.getAnimations()) animation.cancel();
      if (still || running || typeof element.animate !== 'function') continue;
      const animation = element.animate([{ opacity: 1 }, { opacity: 0 }],
        { duration: kBlinkPeriod, iterations: Infinity, easing: 'steps(2, jump-none)' });
      animation.startTime = 0;  // in phase with every other
    }
  }

  // ---- fitting ----

  // The cell's shape in the page's font: its width and its natural height
  // (the font's own line, which its block and line glyphs fill) per pixel
  // of font size.
  function MeasureCell() {
    const size = 100;
    const probe = document.createElement('div');
    probe.style.cssText = 'position: absolute; visibility: hidden; line-height: normal; font-size: ' + size + 'px';
    probe.textContent = 'M'.repeat(kCols);
    screenElement.appendChild(probe);
    const box = probe.getBoundingClientRect();
    probe.remove();
    return { width: box.width / kCols / size, height: box.height / size };
  }

  // On a touch screen the text takes the whole width (the frame scrolls, and
  // follows the cursor), since a touch keyboard takes half the height; at a
  // desk it fits the window whole. Rows are whole pixels high, and a pixel
  // less than the font's line, so that glyphs meet or overlap across rows.
  function Fit() {
    const frame = document.getElementById('frame');
    if (!page.cell) page.cell = MeasureCell();
    const spare = 8;
    const byWidth = (frame.clientWidth - spare) / (kCols * page.cell.width);
    const byHeight = (frame.clientHeight - spare) / (kRows * page.cell.height);
    const size = Math.max(4, Math.floor((page.touch ? byWidth : Math.min(byWidth, byHeight)) * 10) / 10);
    page.rowHeight = Math.max(1, Math.floor(size * page.cell.height));
    screenElement.style.fontSize = size + 'px';
    screenElement.style.setProperty('--row', page.rowHeight + 'px');
    // Whole pixels from the page's top and left, so that no row boundary
    // falls inside a pixel.
    const width = screenElement.offsetWidth;
    const height = kRows * page.rowHeight;
    const box = frame.getBoundingClientRect();
    const left = Math.max(0, Math.floor((frame.clientWidth - width) / 2));
    const top = Math.max(0, Math.floor((frame.clientHeight - height) / 2));
    screenElement.style.left = Math.round(box.left + left) - box.left + 'px';
    screenElement.style.top = Math.round(box.top + top) - box.top + 'px';
    // Said in portrait on a touch screen (shown by the style sheet there).
    document.getElementById('turn').style.top = top + height + page.rowHeight + 'px';
    PlaceCursor();
    KeepCursorInView();
  }

  // With a touch keyboard up, the cursor's row stays where it can be seen.
  function KeepCursorInView() {
    if (!page.touch || page.cursor === null) return;
    const frame = document.getElementById('frame');
    const view = window.visualViewport;
    const viewTop = Math.max(frame.getBoundingClientRect().top, view ? view.offsetTop : 0);
    const viewBottom = view ? view.offsetTop + view.height : window.innerHeight;
    const row = rowElements[page.cursor.row - 1].getBoundingClientRect();
    if (row.bottom > viewBottom) frame.scrollTop += row.bottom - viewBottom + page.rowHeight;
    else if (row.top < viewTop) frame.scrollTop -= viewTop - row.top + page.rowHeight;
  }

  // A message outside the game's screen, over it until the next key (null
  // takes it away).
  function Notice(text) {
    const notice = document.getElementById('notice');
    notice.hidden = text === null;
    notice.textContent = text === null ? '' : text + ' (any key goes on)';
  }

  // ---- keys ----

  function Deliver() {
    if (page.held > 0 || page.waiting === null || page.keys.length === 0) return;
    const resolve = page.waiting;
    page.waiting = null;
    screenElement.dataset.idle = '0';
    resolve(page.keys.shift());
  }

  function Type(kind, codePoint) {
    page.keys.push((kind << 24) | (codePoint || 0));
    Deliver();
  }

  function TypeText(text) {
    for (const ch of text) {
      if (ch === '\n' || ch === '\r') Type(kKeyEnter);
      else Type(kKeyChar, ch.codePointAt(0));
    }
  }

  // A key already typed, or -1 (a computer's turn drops what the person
  // types, but for the help and chart keys).
  function TakeKey() {
    if (page.held > 0 || page.keys.length === 0) return -1;
    return page.keys.shift();
  }

  // The game waits for its next key.
  function NextKey() {
    return new Promise((resolve) => {
      page.waiting = resolve;
      Deliver();
      // Tells a watcher (and a test) that the game waits for the player.
      if (page.waiting !== null) screenElement.dataset.idle = '1';
    });
  }

  const kNamedKeys = {
    Enter: kKeyEnter,
    Backspace: kKeyBackspace,
    ArrowLeft: kKeyBackspace,
    Escape: kKeyEscape,
    F1: kKeyHelp,
    F2: kKeyChart,
    PageDown: kKeyPageDown,
    PageUp: kKeyPageUp,
    // As in the terminal, where some terminals keep F1 for themselves. Shift
    // and Tab still moves out of the game to the bar.
    Tab: kKeyHelp,
  };

  // The text area's caret (unseen: the game draws its own cursor) blinks as
  // long as it may be typed in, at the cost of work on every blink. At a
  // desk, after a while without a key, the area rests read-only, with no
  // caret, and the next key wakes it before it is taken. A touch screen's
  // keyboard needs it awake.
  const kRestAfter = 10000;  // ms, as a desktop's cursor stops blinking

  function Awake() {
    keyArea.readOnly = false;
    clearTimeout(page.rest);
    if (!page.touch) page.rest = setTimeout(() => { keyArea.readOnly = true; }, kRestAfter);
  }

  function OnKeyDown(e) {
    const target = e.target;
    // The bar's buttons keep their own keys.
    if (InBar(target)) return;
    // Ctrl, Alt and Cmd keys stay the browser's (copy, paste, close...).
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    // A character being composed (an input method, a touch keyboard)
    // arrives whole as text input below.
    if (e.isComposing || e.keyCode === 229) return;
    const named = kNamedKeys[e.key];
    if (named !== undefined && !(e.key === 'Tab' && e.shiftKey)) {
      e.preventDefault();
      Type(named);
      return;
    }
    if ([...e.key].length === 1) {
      e.preventDefault();
      Type(kKeyChar, e.key.codePointAt(0));
    }
    // Anything else (Shift, Tab, a dead key) is left to the browser.
  }

  // Text that comes as input rather than as keys: a touch keyboard, an
  // input method, a character typed by a means that is not a key.
  function OnTextInput(e) {
    const area = e.target;
    if (e.isComposing) return;
    if (e.inputType === 'deleteContentBackward') Type(kKeyBackspace);
    else if (e.inputType === 'insertLineBreak') Type(kKeyEnter);
    else if (area.value) TypeText(area.value);
    area.value = '';
  }

  function OnCompositionEnd(e) {
    const area = e.target;
    if (area.value) TypeText(area.value);
    area.value = '';
  }

  function OnPaste(e) {
    const text = e.clipboardData ? e.clipboardData.getData('text') : '';
    if (!text) return;
    e.preventDefault();
    TypeText(text.replace(/\r\n?/g, '\n'));
  }

  // ---- files ----

  function Say(text, problem) {
    const status = document.getElementById('status');
    status.textContent = text;
    status.classList.toggle('problem', !!problem);
  }

  function InData(path) {
    return typeof path === 'string' && path.startsWith(kDataDir + '/');
  }

  // A lasting warning about the record files, beside the bar's messages:
  // it stands until the page closes, whatever is said after it.
  function Warn(text) {
    const warning = document.getElementById('warning');
    warning.textContent = text;
    warning.hidden = false;
  }

  function HasIndexedDB() {
    try {
      return typeof indexedDB !== 'undefined' && indexedDB !== null;
    } catch (e) {
      return false;  // a page that may not see its storage at all
    }
  }

  // A lock file means "a game runs now"; kept in the browser's storage it
  // would outlive the tab (a closed tab never removes it), so lock files are
  // never stored, never read in, and one stored by an older page goes at the
  // next store.
  const kLockFile = /(\.lock|\.LCK)$/;
  function KeepLocksOut(IDBFS) {
    const withoutLocks = (set) => {
      for (const path of Object.keys(set.entries)) if (kLockFile.test(path)) delete set.entries[path];
      return set;
    };
    const local = IDBFS.getLocalSet;
    IDBFS.getLocalSet = (mount, callback) =>
      local(mount, (err, set) => callback(err, err ? set : withoutLocks(set)));
    const remote = IDBFS.getRemoteSet;
    IDBFS.getRemoteSet = (mount, callback) =>
      remote(mount, (err, set) => callback(err, err || !page.reading ? set : withoutLocks(set)));
  }

  // Asks the browser to keep the record files under storage pressure too
  // (it may say no; they are then kept as long as the browser keeps them).
  function AskToKeepFiles() {
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persisted().then((kept) => kept || navigator.storage.persist()).catch(() => {});
  }

  // Called by the loader before the game starts: the data folder is
  // IndexedDB's, read in before the game runs. Without IndexedDB, or when it
  // cannot be opened, the folder is the page's memory alone, and the game
  // plays all the same.
  function Mount(FS, IDBFS, start) {
    page.fs = FS;
    FS.mkdir(kDataDir);
    // Every change under the data folder marks the files for the next sync.
    const write = FS.write;
    FS.write = function (stream) {
      if (stream && InData(stream.path)) page.dirty = true;
      return write.apply(this, arguments);
    };
    const unlink = FS.unlink;
    FS.unlink = function (path) {
      if (InData(path)) page.dirty = true;
      return unlink.apply(this, arguments);
    };
    const rename = FS.rename;
    FS.rename = function (from, to) {
      if (InData(from) || InData(to)) page.dirty = true;
      let replaced = null;
      try {
        replaced = FS.lookupPath(to).node;
      } catch (e) {
        // nothing there yet
      }
      const result = rename.apply(this, arguments);
      // This emscripten's rename keeps the file it replaced in its table of
      // names, where a lookup would find it again once the new file is
      // removed (a save removed at the end of a game would come back).
      if (replaced !== null && replaced !== FS.lookupPath(to).node) FS.hashRemoveNode(replaced);
      return result;
    };
    if (!HasIndexedDB()) {
      Warn(kNotKept + 'this browser gives the page no storage.');
      return;
    }
    KeepLocksOut(IDBFS);
    FS.mount(IDBFS, {}, kDataDir);
    start.hold('tickerhouse-files');
    page.reading = true;
    const read = (err) => {
      page.reading = false;
      if (err) {
        // The game's own fsync would ask the storage again at every save,
        // and fail: the folder becomes plain memory.
        FS.unmount(kDataDir);
        Warn(kNotKept + 'the browser storage cannot be opened (' + (err.message || err) + ').');
      } else {
        page.storage = true;
        AskToKeepFiles();
      }
      start.release('tickerhouse-files');
    };
    try {
      FS.syncfs(true, read);
    } catch (e) {
      read(e);
    }
  }

  // Writes the changed files to IndexedDB (in one transaction, so a file
  // replaced by a rename is there whole, old or new). The game calls it at
  // every wait, before it takes a key or pauses.
  function Sync() {
    if (!page.storage || !page.dirty) return page.syncing || Promise.resolve();
    const previous = page.syncing || Promise.resolve();
    page.dirty = false;
    page.syncing = previous.then(() => new Promise((resolve) => {
      page.fs.syncfs(false, (err) => {
        if (err) {
          page.dirty = true;
          Warn('The record files could not be kept in the browser storage: ' + (err.message || err) +
               '. Download them before the page closes.');
        }
        resolve();
      });
    }));
    const mine = page.syncing;
    return mine.then(() => {
      if (page.syncing === mine) page.syncing = null;
    });
  }

  function RecordFilesPresent() {
    const present = [];
    for (const name of kRecordFiles) {
      try {
        present.push({ name: name, data: page.fs.readFile(kDataDir + '/' + name) });
      } catch (e) {
        // not there
      }
    }
    return present;
  }

  const kCrcTable = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function Crc32(data) {
    let crc = 0xffffffff;
    for (let i = 0; i < data.length; i++) crc = kCrcTable[(crc ^ data[i]) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
  }

  // A zip archive of the files, stored as they are (no compression), so any
  // unzip gives back the very bytes the game wrote.
  function ZipOf(files) {
    const now = new Date();
    const time = (now.getHours() << 11) | (now.getMinutes() << 5) | (now.getSeconds() >> 1);
    const date = ((now.getFullYear() - 1980) << 9) | ((now.getMonth() + 1) << 5) | now.getDate();
    const parts = [];
    const central = [];
    let offset = 0;
    for (const file of files) {
      const name = new TextEncoder().encode(file.name);
      const crc = Crc32(file.data);
      const local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, 0x04034b50, true);
      local.setUint16(4, 10, true);
      local.setUint16(10, time, true);
      local.setUint16(12, date, true);
      local.setUint32(14, crc, true);
      local.setUint32(18, file.data.length, true);
      local.setUint32(22, file.data.length, true);
      local.setUint16(26, name.length, true);
      parts.push(local.buffer, name, file.data);
      const entry = new DataView(new ArrayBuffer(46));
      entry.setUint32(0, 0x02014b50, true);
      entry.setUint16(4, 20, true);
      entry.setUint16(6, 10, true);
      entry.setUint16(12, time, true);
      entry.setUint16(14, date, true);
      entry.setUint32(16, crc, true);
      entry.setUint32(20, file.data.length, true);
      entry.setUint32(24, file.data.length, true);
      entry.setUint16(28, name.length, true);
      entry.setUint32(42, offset, true);
      central.push(entry.buffer, name);
      offset += 30 + name.length + file.data.length;
    }
    let centralSize = 0;
    for (const part of central) centralSize += part.byteLength;
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, centralSize, true);
    end.setUint32(16, offset, true);
    return new Blob(parts.concat(central, [end.buffer]), { type: 'application/zip' });
  }

  // The entries of a zip archive whose names are record files of the game:
  // stored ones, and deflated ones where the browser can inflate.
  async function RecordFilesInZip(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;
    for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); i--) {
      if (view.getUint32(i, true) === 0x06054b50) {
        end = i;
        break;
      }
    }
    if (end < 0) throw new Error('not a zip archive');
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    const found = [];
    for (let n = 0; n < count; n++) {
      if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50) throw new Error('a damaged zip archive');
      const method = view.getUint16(at + 10, true);
      const packed = view.getUint32(at + 20, true);
      const size = view.getUint32(at + 24, true);
      const nameLength = view.getUint16(at + 28, true);
      const extra = view.getUint16(at + 30, true);
      const comment = view.getUint16(at + 32, true);
      const local = view.getUint32(at + 42, true);
      const path = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
      at += 46 + nameLength + extra + comment;
      const name = RecordName(path);
      if (name === null || size > kMostUploadBytes) continue;
      if (local + 30 > bytes.length) throw new Error('a damaged zip archive');
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      const data = bytes.subarray(start, start + packed);
      if (method === 0) {
        found.push({ name: name, data: data.slice() });
      } else if (method === 8 && typeof DecompressionStream === 'function') {
        found.push({ name: name, data: await Inflate(data, name) });
      } else {
        throw new Error(name + ' is packed in a way this browser cannot unpack');
      }
    }
    return found;
  }

  // A deflated entry, inflated no further than a record file can be: an
  // entry that runs on past that (whatever size it declares) is refused
  // before it can take the tab's memory.
  async function Inflate(packed, name) {
    const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const pieces = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > kMostUploadBytes) {
        reader.cancel().catch(() => {});
        throw new Error(name + ' unpacks to more than ' + (kMostUploadBytes >> 20) + ' MB, which no record file is');
      }
      pieces.push(value);
    }
    const data = new Uint8Array(size);
    let at = 0;
    for (const piece of pieces) {
      data.set(piece, at);
      at += piece.length;
    }
    return data;
  }

  // The record file a name stands for (any folder, any letter case), or null.
  function RecordName(path) {
    const base = path.split(/[\\/]/).pop().toUpperCase();
    return kRecordFiles.find((name) => name.toUpperCase() === base) || null;
  }

  // Why the record files cannot be had now, or null when they can.
  function FilesAway() {
    if (page.refused) return 'The game is open in another tab or window of this browser: its record files are there.';
    if (!page.fs) return 'The record files are not read in yet.';
    return null;
  }

  function Download() {
    if (FilesAway() !== null) {
      Say(FilesAway(), true);
      return;
    }
    const files = RecordFilesPresent();
    if (files.length === 0) {
      Say('There are no record files yet: they are written when a game ends (the save at the start of each day).');
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(ZipOf(files));
    link.download = 'tickerhouse-records.zip';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    Say('Downloaded ' + files.map((f) => f.name).join(', ') + ' in tickerhouse-records.zip.');
  }

  async function Upload(fileList) {
    if (fileList.length === 0) return;
    if (FilesAway() !== null) {
      Say(FilesAway(), true);
      return;
    }
    // The page starts again on the uploaded files, which only the browser's
    // storage carries over.
    if (!page.storage) {
      Say('Nothing was uploaded: the page has no browser storage to keep the files in.', true);
      return;
    }
    const files = [];
    const skipped = [];
    try {
      for (const file of fileList) {
        if (/\.zip$/i.test(file.name)) {
          files.push(...await RecordFilesInZip(new Uint8Array(await file.arrayBuffer())));
          continue;
        }
        const name = RecordName(file.name);
        if (name === null || file.size > kMostUploadBytes) {
          skipped.push(file.name);
          continue;
        }
        files.push({ name: name, data: new Uint8Array(await file.arrayBuffer()) });
      }
    } catch (e) {
      Say('Nothing was uploaded: ' + e.message + '.', true);
      return;
    }
    if (files.length === 0) {
      Say('Nothing was uploaded: the record files are ' + kRecordFiles.join(', ') + '.', true);
      return;
    }
    if (page.running && !window.confirm('The game starts again with the uploaded files; a game ' +
        'under way goes on from its save at the start of the day. Upload?')) {
      return;
    }
    // Each file is replaced whole, as the game replaces its own: written
    // beside, then renamed over the old one.
    page.held++;
    try {
      for (const file of files) {
        const path = kDataDir + '/' + file.name;
        page.fs.writeFile(path + '.upload', file.data);
        page.fs.rename(path + '.upload', path);
      }
      page.dirty = true;
      await Sync();
    } finally {
      page.held--;
    }
    // Said once the page has started again, where it can be read.
    window.sessionStorage.setItem(kSaidFlag, 'Uploaded ' + files.map((f) => f.name).join(', ') +
        (skipped.length ? '; skipped ' + skipped.join(', ') : '') + '.');
    window.location.reload();
  }

  function NewGame() {
    if (page.running && !window.confirm('Start a new game? The game under way stays saved until the new game\'s first day.')) {
      return;
    }
    window.sessionStorage.setItem(kNewGameFlag, '1');
    window.location.reload();
  }

  // ---- the bar ----

  // The bar's controls, in their order: a button and what it does, or a
  // file chooser and what it does with the files chosen. A new control is
  // one more entry.
  const kBarControls = [
    { id: 'new-game', label: 'New game', click: () => NewGame() },
    { id: 'download', label: 'Download record files', click: () => Download() },
    { id: 'upload', label: 'Upload record files', files: (chosen) => Upload(chosen) },
  ];

  // The keys a touch keyboard lacks, as buttons (shown on a touch screen).
  const kTouchKeys = [
    { label: 'Help', title: 'Help (F1)', key: kKeyHelp },
    { label: 'Chart', title: 'Market chart (F2)', key: kKeyChart },
    { label: 'Esc', title: 'Clear the answer; close a page', key: kKeyEscape },
    { label: '\u232b', title: 'Backspace', key: kKeyBackspace },
    { label: 'Enter', title: 'Enter', key: kKeyEnter },
  ];

  // How many of the last seats computer traders play, chosen in the bar for
  // the next game (a resumed one too); ?computers=K in the address wins.
  const kComputersKey = 'tickerhouse-computers';
  function ComputersChosen(query) {
    const asked = query.get('computers');
    if (asked !== null && /^[0-6]$/.test(asked)) return Number(asked);
    let kept = null;
    try {
      kept = window.localStorage.getItem(kComputersKey);
    } catch (e) {
      kept = null;  // storage refused: none
    }
    return kept !== null && /^[0-6]$/.test(kept) ? Number(kept) : 0;
  }

  function BuildComputersChoice(controls) {
    const label = document.createElement('label');
    label.className = 'choice';
    label.textContent = 'Computers ';
    const select = document.createElement('select');
    select.id = 'computers';
    select.title = 'Computer traders in the last seats, from the next game on';
    for (let k = 0; k <= 6; ++k) {
      const option = document.createElement('option');
      option.value = String(k);
      option.textContent = String(k);
      select.appendChild(option);
    }
    select.value = String(ComputersChosen(new URLSearchParams(window.location.search)));
    select.addEventListener('change', () => {
      try {
        window.localStorage.setItem(kComputersKey, select.value);
      } catch (e) {
        // Storage refused: the choice holds for the address alone.
      }
      Say(select.value === '0' ? 'The next game has no computer traders.'
        : 'The next game has ' + select.value + ' computer trader' +
          (select.value === '1' ? '' : 's') + ' in the last seats.');
    });
    label.appendChild(select);
    controls.appendChild(label);
  }

  function BuildBar(takeKeys) {
    const controls = document.getElementById('controls');
    for (const control of kBarControls) {
      let element;
      if (control.files) {
        // A label around a hidden file input is the one way to a file
        // chooser that every browser opens from a click.
        element = document.createElement('label');
        element.className = 'button';
        element.textContent = control.label;
        const input = document.createElement('input');
        input.type = 'file';
        input.multiple = true;
        input.id = control.id;
        input.addEventListener('change', () => {
          const chosen = Array.from(input.files);
          input.value = '';
          control.files(chosen);
        });
        element.appendChild(input);
      } else {
        element = document.createElement('button');
        element.type = 'button';
        element.id = control.id;
        element.textContent = control.label;
        element.addEventListener('click', control.click);
      }
      // The keys go back to the game after a click.
      element.addEventListener('click', () => setTimeout(takeKeys, 0));
      controls.appendChild(element);
    }
    BuildComputersChoice(controls);
    const touchKeys = document.getElementById('touch-keys');
    for (const key of kTouchKeys) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'key';
      button.textContent = key.label;
      button.title = key.title;
      button.setAttribute('aria-label', key.title);
      // Pressed, it leaves the keys where they were, so that a touch
      // keyboard stays up.
      button.addEventListener('mousedown', (e) => e.preventDefault());
      button.addEventListener('click', () => {
        Type(key.key);
        takeKeys();
      });
      touchKeys.appendChild(button);
    }
  }

  // A tap anywhere but the bar gives the keys to the game (and brings up a
  // touch keyboard); a touch that moves (a pan, a pinch) does not, nor a
  // click that ends a selection.
  function TakeKeysOnTap(takeKeys) {
    let touch = null;
    document.addEventListener('touchstart', (e) => {
      const t = e.touches[0];
      touch = e.touches.length === 1 ? { x: t.clientX, y: t.clientY } : null;
    }, { passive: true });
    document.addEventListener('touchmove', (e) => {
      const t = e.touches[0];
      if (touch !== null && (e.touches.length > 1 || Math.hypot(t.clientX - touch.x, t.clientY - touch.y) > 10)) touch = null;
    }, { passive: true });
    document.addEventListener('touchend', (e) => {
      const tapped = touch !== null && e.touches.length === 0 && !InBar(e.target);
      touch = null;
      if (tapped) takeKeys();
    });
    document.addEventListener('click', (e) => {
      const selection = window.getSelection();
      if (!InBar(e.target) && (selection === null || selection.isCollapsed)) takeKeys();
    });
  }

  function InBar(target) {
    return target instanceof Element && target.closest('#bar') !== null;
  }

  // A touch screen gets the touch keys and the width-filling fit.
  function WatchTouch() {
    const coarse = window.matchMedia('(pointer: coarse)');
    const update = () => {
      page.touch = coarse.matches;
      document.body.classList.toggle('touch', page.touch);
      if (keyArea) Awake();
      Fit();
    };
    coarse.addEventListener('change', update);
    update();
  }

  // ---- loading ----

  // The module's size, filled in by the build (0 when the page is not built).
  const kModuleBytes = Number('@MODULE_BYTES@') || 0;

  // Fetches and compiles the module as it arrives, saying on the bar how
  // much of it has come, in the bytes the line carries (compressed, as the
  // host sends it): its share of the module so far times what the host said
  // it sends.
  async function LoadModule(imports) {
    const response = await fetch('tickerhouse.wasm', { credentials: 'same-origin' });
    if (!response.ok) throw new Error('the module: ' + response.status);
    const sent = Number(response.headers.get('Content-Length')) || 0;
    const kb = (bytes) => Math.round(bytes / 1024);
    let arrived = 0;
    let said = -1;
    const progress = (bytes) => {
      arrived += bytes;
      const carried = sent && kModuleBytes ? Math.min(sent, arrived / kModuleBytes * sent) : arrived;
      // What the page said before it started again stands instead.
      if (kb(carried) === said || page.said) return;
      said = kb(carried);
      Say('Loading the game: ' + said + (sent ? ' of ' + kb(sent) : '') + ' KB');
    };
    if (!WebAssembly.instantiateStreaming || !response.body || typeof TransformStream !== 'function') {
      const bytes = await response.arrayBuffer();
      progress(bytes.byteLength);
      return WebAssembly.instantiate(bytes, imports);
    }
    const counted = response.body.pipeThrough(new TransformStream({
      transform(chunk, controller) {
        progress(chunk.length);
        controller.enqueue(chunk);
      },
    }));
    return WebAssembly.instantiateStreaming(new Response(counted, { headers: { 'Content-Type': 'application/wasm' } }), imports);
  }

  // After one visit the page loads and plays offline (sw.js). A browser
  // takes a service worker only from https or localhost; elsewhere the page
  // simply loads from the network each time.
  function KeepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline copy: ' + e.message));
  }

  // ---- start ----

  // The game's exit() ends the module by throwing its status out of the
  // last wait; that is the end of the game, not a fault.
  function IsExit(reason) {
    return reason !== null && typeof reason === 'object' && reason.name === 'ExitStatus';
  }

  function Start() {
    window.addEventListener('unhandledrejection', (e) => {
      if (IsExit(e.reason)) e.preventDefault();
    });
    window.addEventListener('error', (e) => {
      if (IsExit(e.error)) e.preventDefault();
    });
    BuildScreen();
    const takeKeys = () => {
      Awake();
      keyArea.focus({ preventScroll: true });
    };
    BuildBar(takeKeys);
    WatchTouch();
    // The frame changes with the window, and with the bar (a long message
    // wraps it to two lines).
    new ResizeObserver(() => Fit()).observe(document.getElementById('frame'));
    if (window.visualViewport) window.visualViewport.addEventListener('resize', KeepCursorInView);
    reducedMotion.addEventListener('change', Blink);
    // Woken before anything takes the key, so that it reaches an area that
    // can be typed in.
    document.addEventListener('keydown', Awake, true);
    document.addEventListener('keydown', OnKeyDown);
    document.addEventListener('paste', OnPaste);
    // The keys go to a text area out of sight, so that every way of typing
    // reaches the game: keys, input methods, and the keyboard that a tap
    // brings up on a touch screen. A mouse on the screen is left to select.
    keyArea.addEventListener('input', OnTextInput);
    keyArea.addEventListener('compositionend', OnCompositionEnd);
    TakeKeysOnTap(takeKeys);
    takeKeys();

    const args = ['--data-dir', kDataDir];
    // ?seed=N replays a game; ?no-delay skips the pauses (as on the command line).
    const query = new URLSearchParams(window.location.search);
    const seed = query.get('seed');
    if (seed !== null && /^[0-9]{1,10}$/.test(seed)) args.push('--seed', seed);
    if (query.has('no-delay')) args.push('--no-delay');
    // Computer traders for the last seats: ?computers=K, else the bar's choice.
    const computers = ComputersChosen(query);
    if (computers > 0) args.push('--computers', String(computers));
    if (window.sessionStorage.getItem(kNewGameFlag)) {
      window.sessionStorage.removeItem(kNewGameFlag);
      args.push('--new');
    }
    const said = window.sessionStorage.getItem(kSaidFlag);
    window.sessionStorage.removeItem(kSaidFlag);
    page.said = said !== null;
    Say(said || 'Loading...');
    page.running = true;
    const game = {
      arguments: args,
      tickerhousePage: {
        mount: Mount,
        show: Show,
        notice: Notice,
        nextKey: NextKey,
        takeKey: TakeKey,
        sync: Sync,
      },
      print: (text) => console.log(text),
      printErr: (text) => {
        console.warn(text);
        // What a terminal's player reads on standard error: a result a
        // game before left, now entered, is news rather than a fault.
        const told = /^tickerhouse: (.)(.*)$/.exec(text);
        if (told) Say(told[1].toUpperCase() + told[2] + '.', !/^entered the results/.test(told[1] + told[2]));
      },
      // What was said before the page started again stays until the next message.
      onRuntimeInitialized: () => {
        if (!said) Say('');
        // Only now, so that the worker's copy does not share the line with
        // the first load.
        KeepForOffline();
      },
      onExit: (status) => {
        page.running = false;
        Sync();
        ShowEnd(status);
        if (status === 0) Say('The game is over. "New game" starts another.');
        else if (status === 4) Say('The game is over, but a record file could not be saved.', true);
        else Say('The game ended (status ' + status + ').', true);
        document.body.dataset.ended = String(status);
      },
      onAbort: (what) => {
        page.running = false;
        Say('The game stopped: ' + what, true);
        document.body.dataset.ended = 'abort';
      },
    };
    const failed = () => {
      page.running = false;
      document.body.dataset.ended = 'abort';
      Say(window.location.protocol === 'file:'
        ? 'The game cannot load from a file opened in the browser: serve the page from a web server (tools/web, or any static server).'
        : 'The game could not be loaded; reload the page to try again.', true);
    };
    // The module is fetched by the page (the head's preload has begun it),
    // so that the loading line can count it.
    game.instantiateWasm = (imports, receive) => {
      LoadModule(imports).then((loaded) => receive(loaded.instance, loaded.module), failed);
      return {};
    };
    const run = () => window.Tickerhouse(game).catch(failed);
    // One game at a time in this browser: two pages on the same files would
    // each write back their own view of them, and the last would win.
    if (!navigator.locks) {
      run();
      return;
    }
    navigator.locks.request('tickerhouse-game', { ifAvailable: true }, (lock) => {
      if (lock === null) {
        page.running = false;
        page.refused = true;
        Say('Tickerhouse is open in another tab or window of this browser: play there, or close it and reload this page.', true);
        return undefined;
      }
      run();
      return new Promise(() => {});  // held until the page goes
    });
  }

  window.startTickerhouse = Start;
})();
