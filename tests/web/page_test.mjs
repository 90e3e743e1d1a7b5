// The page in headless Chromium, against the native program: what the page
// shows at a prompt must be what the native program's screen log holds for
// the same seed and answers (glyphs, colours, cursor), and the record files
// it keeps must be the native program's, byte for byte.
//
// usage: node page_test.mjs SCENARIO NATIVE PAGE_FOLDER
//   SCENARIO: title | game | reload | tables | help
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

// Without its packages (npm ci in tests/web) the test skips.
const browserModule = await import('./browser.mjs').catch(() => null);
const { ChromiumPath, Launch, Serve } = browserModule || {};

const [scenario, native, pageFolder] = process.argv.slice(2);
const kSkip = 77;
const kWait = 30000;
const kPalette = [
  '0,0,0', '0,0,170', '0,170,0', '0,170,170', '170,0,0', '170,0,170', '170,85,0', '170,170,170',
  '85,85,85', '85,85,255', '85,255,85', '85,255,255', '255,85,85', '255,85,255', '255,255,85',
  '255,255,255',
];
const kRecordFiles = ['TICKR4.TXT', 'TICKR428.TXT', 'TICKR456.TXT', 'TICKR4.TK4', 'TICKR4.SAV'];

function Scratch(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'tickerhouse-' + name + '-'));
}

// ---- the native program ----

// Plays the native program in plain mode with these answers; gives its exit
// status, its screen log's snapshots and its record files.
function Native(folder, args, answers) {
  const log = path.join(folder, 'LOG');
  fs.rmSync(log, { force: true });
  const run = spawnSync(native, args.concat(['--plain', '--no-delay', '--data-dir', folder,
    '--screen-log', log]), { input: answers.map((a) => a + '\n').join('') });
  return { status: run.status, snapshots: Snapshots(fs.readFileSync(log, 'utf8')), files: Files(folder) };
}

function Snapshots(text) {
  const lines = text.split('\n');
  const snapshots = [];
  for (let i = 0; i < lines.length; i++) {
    const head = /^@ (\d+) (\d+) (\d+) (\d+)$/.exec(lines[i]);
    if (!head) continue;
    const glyphs = lines.slice(i + 1, i + 26).map((l) => [...l]);
    const colours = lines.slice(i + 26, i + 51).map((l) => [...l]);
    snapshots.push({ row: +head[2], col: +head[3], glyphs, colours });
  }
  return snapshots;
}

function Files(folder) {
  const files = {};
  for (const name of kRecordFiles) {
    const file = path.join(folder, name);
    if (fs.existsSync(file)) files[name] = fs.readFileSync(file);
  }
  return files;
}

// ---- the page ----

let lastPage = null;  // shown when a scenario fails

async function Open(browser, url, errors, beforeLoad) {
  const page = await browser.newPage();
  lastPage = page;
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', (d) => d.accept());
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(url);
  await Idle(page);
  return page;
}

// Until the game waits for a key with none left to take.
async function Idle(page) {
  await page.waitForFunction(() => document.getElementById('screen').dataset.idle === '1' ||
    document.body.dataset.ended !== undefined, { timeout: kWait });
}

// The screen as the page shows it: 25 rows of 80 glyphs, the colour of each
// (from the style the browser computed) and the cursor.
async function Shown(page) {
  return page.evaluate((palette) => {
    const rows = [...document.querySelectorAll('#screen .row')].map((row) => {
      const glyphs = [];
      const colours = [];
      for (const span of row.children) {
        const rgb = getComputedStyle(span).color.replace(/[^0-9,]/g, '');
        const colour = palette.indexOf(rgb) + (span.classList.contains('blink') ? 16 : 0);
        for (const ch of span.textContent) {
          glyphs.push(ch);
          colours.push(colour);
        }
      }
      return { glyphs, colours };
    });
    // The cursor stands (col - 1) cells from the left, (row - 1) rows down.
    const cursor = document.getElementById('cursor');
    const screen = document.getElementById('screen').getBoundingClientRect();
    const place = cursor.getBoundingClientRect();
    const row = document.querySelector('#screen .row').getBoundingClientRect();
    return {
      glyphs: rows.map((r) => r.glyphs),
      colours: rows.map((r) => r.colours),
      row: Math.floor((place.top - screen.top) / row.height) + 1,
      col: Math.round((place.left - screen.left) / (row.width / 80)) + 1,
      text: document.getElementById('screen').innerText,
    };
  }, kPalette);
}

// The page's screen must be the snapshot's: every cell, its colour where it
// shows a glyph (black text is a blank on the page, as in a terminal), and
// the cursor.
function SameScreen(shown, snapshot, what) {
  for (let r = 0; r < 25; r++) {
    assert.equal(shown.glyphs[r].length, 80, `${what}: row ${r + 1} has ${shown.glyphs[r].length} cells`);
    for (let c = 0; c < 80; c++) {
      const colourCode = snapshot.colours[r][c];
      const colour = colourCode === '.' ? -1 : parseInt(colourCode, 32);
      const black = colour >= 0 && (colour & 15) === 0;
      const glyph = black ? ' ' : snapshot.glyphs[r][c];
      assert.equal(shown.glyphs[r][c], glyph, `${what}: row ${r + 1} column ${c + 1} shows ` +
        `"${shown.glyphs[r][c]}", not "${glyph}"\n  page:   ${shown.glyphs[r].join('')}\n  native: ${snapshot.glyphs[r].join('')}`);
      if (colour >= 0 && !black) {
        assert.equal(shown.colours[r][c], colour, `${what}: row ${r + 1} column ${c + 1} in colour ${shown.colours[r][c]}, not ${colour}`);
      }
    }
  }
  assert.deepEqual([shown.row, shown.col], [snapshot.row, snapshot.col], `${what}: the cursor`);
}

async function Answer(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await Idle(page);
}

// The prompt the game waits at: the cursor's row up to the cursor.
function Prompt(shown) {
  return shown.glyphs[shown.row - 1].slice(0, shown.col - 1).join('').trim();
}

// Answers each prompt by what the page shows, as a player would: the names
// given, a purchase on the first turn, "Y" to stop when the screen matches
// `stopWhen` (the first chance, day 12, unless told), and `resume` to a
// saved game's offer. Stops after `until` answers, at the closing prompt, or
// unanswered at the first stop question when `toStop`. Gives the answers,
// with the screen each answered (`screens`) and the closing screen
// (`closing`).
async function Play(page, { names = ['Ann'], until = Infinity, resume = 'Y', answers = [], stopWhen = /./, bought = false, toStop = false } = {}) {
  const state = { named: 0, bought };
  answers.screens = answers.screens || [];
  while (answers.length < until) {
    if (await page.evaluate(() => document.body.dataset.ended !== undefined)) break;
    const shown = await Shown(page);
    const prompt = Prompt(shown);
    if (toStop && IsStopQuestion(shown)) break;
    let answer = '';
    if (prompt.startsWith('How many players')) answer = String(names.length);
    else if (prompt.startsWith("Human Player's Name")) answer = names[state.named++ % names.length];
    else if (prompt.startsWith('Trade in which shares')) answer = state.bought ? '0' : '1';
    else if (prompt.startsWith('Buy how many')) {
      answer = '5';
      state.bought = true;
    } else if (prompt.startsWith('Sell how many')) answer = '0';
    else if (prompt.startsWith('Yes (Y) or No (N)')) {
      if (shown.text.includes('can be continued')) answer = resume;
      else answer = stopWhen.test(shown.text) ? 'Y' : 'N';
    }
    const finish = prompt.startsWith('Press [RETURN] to finish');
    if (finish) answers.closing = shown;  // as the native screen log has it
    answers.screens.push(shown);
    answers.push(answer);
    await Answer(page, answer);
    if (finish) break;
  }
  return answers;
}

// The question whether the players stop now (not a saved game's offer).
function IsStopQuestion(shown) {
  return Prompt(shown).startsWith('Yes (Y) or No (N)') && !shown.text.includes('can be continued');
}

async function Ended(page, status) {
  await page.waitForFunction(() => document.body.dataset.ended !== undefined, { timeout: kWait });
  assert.equal(await page.evaluate(() => document.body.dataset.ended), String(status), 'the exit status');
}

// Downloads the record files; gives name -> bytes of the zip's entries.
async function Download(page, folder) {
  for (const name of fs.readdirSync(folder)) fs.rmSync(path.join(folder, name));
  await page.click('#download');
  const zip = path.join(folder, 'tickerhouse-records.zip');
  const start = Date.now();
  while (!fs.existsSync(zip) || fs.readdirSync(folder).some((n) => n.endsWith('.crdownload'))) {
    if (Date.now() - start > kWait) throw new Error('no download');
    await new Promise((r) => setTimeout(r, 50));
  }
  return Unzip(fs.readFileSync(zip));
}

// The entries of a stored (uncompressed) zip, through its central directory.
function Unzip(bytes) {
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  assert.ok(end >= 0, 'the download is a zip archive');
  const count = bytes.readUInt16LE(end + 10);
  let at = bytes.readUInt32LE(end + 16);
  const files = {};
  for (let n = 0; n < count; n++) {
    assert.equal(bytes.readUInt32LE(at), 0x02014b50);
    assert.equal(bytes.readUInt16LE(at + 10), 0, 'entries are stored as they are');
    const size = bytes.readUInt32LE(at + 24);
    const nameLength = bytes.readUInt16LE(at + 28);
    const local = bytes.readUInt32LE(at + 42);
    const name = bytes.subarray(at + 46, at + 46 + nameLength).toString();
    const start = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    files[name] = bytes.subarray(start, start + size);
    at += 46 + nameLength + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
  }
  return files;
}

function SameFiles(page, native, what) {
  assert.deepEqual(Object.keys(page).sort(), Object.keys(native).sort(), `${what}: which files`);
  for (const name of Object.keys(native)) {
    assert.ok(Buffer.compare(Buffer.from(page[name]), native[name]) === 0, `${what}: ${name} differs`);
  }
}

// The names of the files the page keeps in IndexedDB.
async function StoredNames(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const keys = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => {
        open.result.close();
        resolve(keys.result);
      };
      keys.onerror = () => reject(keys.error);
    };
  }));
}

// The files the page keeps in IndexedDB, by name: what a reload finds.
async function StoredFiles(page) {
  const stored = await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const files = {};
      const cursor = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (at === null) {
          open.result.close();
          resolve(files);
          return;
        }
        if (at.value.contents) files[at.key.replace(/^\/data\//, '')] = Array.from(at.value.contents);
        at.continue();
      };
      cursor.onerror = () => reject(cursor.error);
    };
  }));
  return Object.fromEntries(Object.entries(stored).map(([name, data]) => [name, Buffer.from(data)]));
}

// How often a name stands in a high score table.
function TimesIn(table, name) {
  return Buffer.from(table).toString('latin1').split('\n').filter((line) => line.trim() === name).length;
}

// A zip archive of one deflated entry, declaring `declared` bytes.
function DeflatedZip(name, data, declared) {
  const packed = zlib.deflateRawSync(data);
  const nameBytes = Buffer.from(name);
  const local = Buffer.alloc(30);
  local.writeUInt32LE(0x04034b50, 0);
  local.writeUInt16LE(20, 4);
  local.writeUInt16LE(8, 8);
  local.writeUInt32LE(packed.length, 18);
  local.writeUInt32LE(declared, 22);
  local.writeUInt16LE(nameBytes.length, 26);
  const central = Buffer.alloc(46);
  central.writeUInt32LE(0x02014b50, 0);
  central.writeUInt16LE(20, 4);
  central.writeUInt16LE(20, 6);
  central.writeUInt16LE(8, 10);
  central.writeUInt32LE(packed.length, 20);
  central.writeUInt32LE(declared, 24);
  central.writeUInt16LE(nameBytes.length, 28);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(1, 8);
  end.writeUInt16LE(1, 10);
  end.writeUInt32LE(46 + nameBytes.length, 12);
  end.writeUInt32LE(30 + nameBytes.length + packed.length, 16);
  return Buffer.concat([local, nameBytes, packed, central, nameBytes, end]);
}

// ---- scenarios ----

// The title screen: text, stripe colours and cursor as the native program
// draws them; real text that reads as the screen's lines; 80 x 25 at any
// window size.
async function Title(browser, url) {
  const errors = [];
  const page = await Open(browser, url + '?seed=7&no-delay', errors);
  const shown = await Shown(page);
  const reference = Native(Scratch('native'), ['--seed', '7'], []).snapshots[0];
  SameScreen(shown, reference, 'the title screen');
  const stripeColours = new Set(shown.colours[0].concat(shown.colours[1]));
  assert.ok(stripeColours.size >= 2, 'the stripes are in colours');
  assert.match(shown.text, /Tickerhouse +v 4\.12/, 'the title is text in the page');
  assert.match(shown.text, /How many players \(1-6\):/);

  for (const [width, height] of [[1280, 800], [640, 900], [1600, 400]]) {
    await page.setViewport({ width, height });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    });
    assert.ok(box.left >= 0 && box.right <= width && box.bottom <= height, `the screen fits ${width} x ${height}: ${JSON.stringify(box)}`);
    assert.ok(box.width >= width * 0.9 || box.bottom >= height * 0.85, `the screen fills ${width} x ${height}`);
    const cells = await page.evaluate(() => {
      const rows = document.querySelectorAll('#screen .row');
      return { rows: rows.length, width: rows[0].getBoundingClientRect().width, height: rows[0].getBoundingClientRect().height };
    });
    assert.equal(cells.rows, 25);
    const cellShape = (cells.width / 80) / cells.height;
    assert.ok(cellShape > 0.4 && cellShape < 0.7, `cells keep their shape at ${width} x ${height}: ${cellShape}`);
  }
  // A screen reader hears the screen with its prompt once; typed keys are
  // not read out again.
  const spoken = await page.$eval('.spoken', (e) => e.textContent);
  assert.match(spoken, /Tickerhouse +v 4\.12/);
  assert.match(spoken, /How many players \(1-6\):$/);

  // A tap on a touch screen gives the keys (and the touch keyboard) to the
  // game; text that comes as input rather than keys reaches it too.
  await page.setViewport({ width: 800, height: 600, hasTouch: true, isMobile: true });
  await page.evaluate(() => document.activeElement.blur());
  await page.touchscreen.tap(400, 300);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
  await page.keyboard.sendCharacter('1');
  await page.keyboard.press('Enter');
  await Idle(page);
  await page.keyboard.sendCharacter('Zoë');
  await Idle(page);
  assert.match(await page.$eval('.spoken', (e) => e.textContent), /Name.*:$/, 'typing is not spoken');
  await page.keyboard.press('Enter');
  await Idle(page);
  assert.match((await Shown(page)).text, /Zoë you have £100\.00/);
  assert.match(await page.$eval('.spoken', (e) => e.textContent), /Zoë you have £100\.00\nTrade in which shares/);

  // A second page of the game in this browser does not start a second game.
  const second = await browser.newPage();
  await second.goto(url + '?seed=7&no-delay');
  await second.waitForFunction(() => /another tab/.test(document.getElementById('status').textContent));
  assert.equal((await second.$eval('#screen', (e) => e.innerText)).trim(), '');
  assert.equal(await second.$eval('#cursor', (e) => getComputedStyle(e).display), 'none', 'no cursor on the second page');
  // Its Download says why it gives nothing.
  await second.evaluate(() => { document.getElementById('status').textContent = ''; });
  await second.click('#download');
  assert.match(await second.$eval('#status', (e) => e.textContent), /another tab.*record files are there/);
  await second.close();

  // New game, with a game saved on day 1: the title again, and no offer.
  await Promise.all([page.waitForNavigation(), page.click('#new-game')]);
  await Idle(page);
  const fresh = await Shown(page);
  assert.match(fresh.text, /How many players/);
  assert.doesNotMatch(fresh.text, /can be continued/);
  assert.deepEqual(errors, []);
}

// A short game played by keys, typing mistakes and all, to its results and
// closing screen: the page ends where the native program ends, with the same
// screen, and a download whose files are the native program's; the native
// program then reads them (its tables show the browser's player).
async function Game(browser, url, downloads) {
  const errors = [];
  const page = await Open(browser, url + '?seed=41&no-delay', errors);
  const first = await Shown(page);
  // Typing and editing keys: "x" is erased by Backspace, "qq" by Left and
  // Backspace, "zzz" by Esc; then the answer.
  await page.keyboard.type('x');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('qq');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('zzz');
  await page.keyboard.press('Escape');
  await Answer(page, '1');
  // On to day 28, whose stop question comes under a blinking line.
  const answers = ['1'];
  answers.screens = [first];
  await Play(page, { names: ['Ann £'], answers, stopWhen: /STOP NOW/ });
  await Ended(page, 0);
  const folder = Scratch('native');
  const reference = Native(folder, ['--seed', '41'], answers);
  assert.equal(reference.status, 0);
  assert.equal(answers.screens.length, reference.snapshots.length, 'as many prompts as the native game');
  answers.screens.forEach((shown, k) => SameScreen(shown, reference.snapshots[k], `screen ${k + 1}`));
  const blinking = answers.screens.some((shown) => shown.colours.some((row) => row.some((c) => c >= 16)));
  assert.ok(blinking, 'a blinking line was shown');
  assert.ok(reference.files['TICKR428.TXT'], 'the day-28 table was written');
  const files = await Download(page, downloads);
  SameFiles(files, reference.files, 'the download');
  // The last frame says the game is over, not the closing prompt it answered.
  const last = await Shown(page);
  assert.match(last.text, /The game is over\./);
  assert.doesNotMatch(last.text, /RETURN/);

  // The native program takes the downloaded files as its own: a game by
  // "Cy" on them writes what it writes after the native game by "Ann £".
  const fromBrowser = Scratch('from-browser');
  for (const [name, data] of Object.entries(files)) fs.writeFileSync(path.join(fromBrowser, name), data);
  const cyAnswers = answers.map((a) => (a === 'Ann £' ? 'Cy' : a));
  const onBrowserFiles = Native(fromBrowser, ['--seed', '41'], cyAnswers);
  const onNativeFiles = Native(folder, ['--seed', '41'], cyAnswers);
  assert.equal(onBrowserFiles.status, 0);
  SameFiles(onBrowserFiles.files, onNativeFiles.files, 'the next native game');
  assert.match(onBrowserFiles.files['TICKR4.TXT'].toString(), /Ann £[^]*Cy|Cy[^]*Ann £/, 'both games in the table');
  assert.deepEqual(errors, []);
}

// A reload in the middle of a day offers the saved game; "Y" continues it,
// screen for screen as the native program continues it, to the same records.
async function Reload(browser, url) {
  const errors = [];
  // The page asks the browser to keep its storage (here, a browser that has
  // not yet been asked).
  let page = await Open(browser, url + '?seed=23&no-delay', errors, () => {
    window.keepAsked = 0;
    navigator.storage.persisted = () => Promise.resolve(false);
    navigator.storage.persist = () => {
      window.keepAsked++;
      return Promise.resolve(true);
    };
  });
  assert.equal(await page.evaluate(() => window.keepAsked), 1, 'the page asks to keep its storage');
  const names = ['Ann', 'Bob'];
  // Day 1: the players' names and Ann's purchase; the reload comes at Bob's
  // first prompt of day 1.
  const before = await Play(page, { names, until: 5 });
  assert.deepEqual([...before], ['2', 'Ann', 'Bob', '1', '5']);
  await page.reload();
  await Idle(page);
  const offer = await Shown(page);
  assert.match(offer.text, /A game saved on day 1 can be continued\./);
  // The running game's lock file was never stored: a closed tab cannot leave it.
  const stored = await StoredNames(page);
  assert.ok(stored.some((n) => n.endsWith('/TICKR4.SAV')), `the save is stored: ${stored}`);
  assert.deepEqual(stored.filter((n) => /lock|LCK/i.test(n)), [], 'no lock file in the storage');
  const folder = Scratch('native');
  const cut = Native(folder, ['--seed', '23'], before);
  assert.equal(cut.status, 1, 'the native game cut off at the same prompt');
  let reference = Native(folder, ['--seed', '23'], ['Y']);
  SameScreen(offer, reference.snapshots[0], 'the offer of the saved game');
  await Answer(page, 'Y');
  SameScreen(await Shown(page), reference.snapshots[1], 'the day continued');
  // The day starts again (the save is made at its start), and the game goes
  // on to its results.
  const after = await Play(page, { names, answers: ['Y'] });
  await Ended(page, 0);
  fs.rmSync(path.join(folder, 'LOG'));
  const native = Scratch('native-whole');
  Native(native, ['--seed', '23'], before);
  reference = Native(native, ['--seed', '23'], after);
  assert.equal(reference.status, 0);
  SameScreen(after.closing, reference.snapshots[reference.snapshots.length - 1], 'the closing screen');
  assert.deepEqual(errors, []);
}

// The tables and the book stay in the browser across reloads; uploaded
// record files replace them, and the next game reads them.
async function Tables(browser, url, downloads) {
  const errors = [];
  const page = await Open(browser, url + '?seed=3&no-delay', errors);
  let answers = await Play(page, { names: ['Nat'] });
  await Ended(page, 0);
  const natFiles = Native(Scratch('native'), ['--seed', '3'], answers).files;

  // A reload keeps them.
  await page.reload();
  await Idle(page);
  SameFiles(await Download(page, downloads), natFiles, 'the files after a reload');
  const upload = Scratch('upload');
  fs.copyFileSync(path.join(downloads, 'tickerhouse-records.zip'), path.join(upload, 'records.zip'));

  // Uploaded files (any letter case) replace them, and the page starts again.
  const changed = Buffer.from(natFiles['TICKR4.TXT'].toString().replace('Nat', 'Uma'));
  fs.writeFileSync(path.join(upload, 'tickr4.txt'), changed);
  fs.writeFileSync(path.join(upload, 'TICKR4.TK4'), natFiles['TICKR4.TK4']);
  fs.writeFileSync(path.join(upload, 'notes.txt'), 'not a record file');
  const input = await page.$('#upload');
  const navigation = page.waitForNavigation();
  await input.uploadFile(path.join(upload, 'tickr4.txt'), path.join(upload, 'TICKR4.TK4'),
    path.join(upload, 'notes.txt'));
  await navigation;
  await Idle(page);
  // What the upload did is said after the page has started again.
  assert.match(await page.$eval('#status', (e) => e.textContent),
    /^Uploaded TICKR4\.TXT, TICKR4\.TK4; skipped notes\.txt\.$/);
  const after = await Download(page, downloads);
  SameFiles(after, { 'TICKR4.TXT': changed, 'TICKR4.TK4': natFiles['TICKR4.TK4'] }, 'the uploaded files');

  // The next game on the page reads the uploaded table and adds to it.
  answers = await Play(page, { names: ['Vic'] });
  await Ended(page, 0);
  const table = Buffer.from((await Download(page, downloads))['TICKR4.TXT']).toString();
  assert.match(table, /Uma/, 'the uploaded entry stays in the table');
  assert.match(table, /Vic/, 'the new game is in the table');
  assert.doesNotMatch(table, /Nat/, 'the upload replaced the table');

  // A downloaded zip uploads whole.
  const again = page.waitForNavigation();
  await (await page.$('#upload')).uploadFile(path.join(upload, 'records.zip'));
  await again;
  await Idle(page);
  SameFiles(await Download(page, downloads), natFiles, 'the files of an uploaded zip');
  assert.deepEqual(errors, []);
}

// Help (F1) and the chart (F2) over a half-typed answer: closed again, the
// screen is as it was, and the answer goes on.
async function Help(browser, url) {
  const errors = [];
  const page = await Open(browser, url + '?seed=7&no-delay', errors);
  await Answer(page, '1');
  await Answer(page, 'Ann');
  await page.keyboard.type('3');
  await Idle(page);
  const before = await Shown(page);
  for (const [open, close] of [['F1', 'Escape'], ['F1', 'F1'], ['Tab', 'Tab'], ['F2', 'Enter']]) {
    await page.keyboard.press(open);
    await Idle(page);
    const help = await Shown(page);
    assert.notDeepEqual(help.glyphs, before.glyphs, `${open} shows a page`);
    await page.keyboard.press(close);
    await Idle(page);
    assert.deepEqual(await Shown(page), before, `${close} after ${open} gives the screen back`);
  }
  // The help's two pages: PgDn or Space turns to the second, PgUp or
  // Backspace back to the first; neither goes past them. At a prompt they
  // do nothing.
  const key = async (name) => {
    await page.keyboard.press(name);
    await Idle(page);
    return Shown(page);
  };
  const first = await key('F1');
  assert.match(first.text, /Space or PgDn: page 2/);
  for (const [name, shows] of [['PageDown', 2], ['PageDown', 2], ['PageUp', 1], ['PageUp', 1],
    ['Space', 2], ['Backspace', 1]]) {
    const shown = await key(name);
    if (shows === 1) assert.deepEqual(shown.glyphs, first.glyphs, `${name} shows the first page`);
    else assert.match(shown.text, /PgUp or Backspace: page 1/, `${name} shows the second page`);
  }
  await key('Escape');
  for (const name of ['PageDown', 'PageUp']) {
    assert.deepEqual(await key(name), before, `${name} at a prompt does nothing`);
  }
  assert.deepEqual(errors, []);
}

// Without the browser's storage (no IndexedDB at all, or one that cannot be
// opened) the game plays to its end as the native program plays it, with its
// records in the page's memory, and the bar's warning stands throughout.
async function NoStorage(browser, url, downloads, beforeLoad, why) {
  const errors = [];
  const page = await Open(browser, url + '?seed=5&no-delay', errors, beforeLoad);
  const warning = () => page.$eval('#warning', (e) => (e.hidden ? '' : e.textContent));
  const expected = new RegExp('^The record files are kept only until this page closes: ' + why);
  assert.match(await warning(), expected);
  const answers = [];
  let prompts = 0;
  while (await page.evaluate(() => document.body.dataset.ended === undefined)) {
    await Play(page, { names: ['Ann'], until: answers.length + 1, answers });
    assert.match(await warning(), expected, `the warning stands at prompt ${++prompts}`);
  }
  await Ended(page, 0);
  assert.match(await warning(), expected, 'the warning stands at the end');
  const reference = Native(Scratch('native'), ['--seed', '5'], answers);
  assert.equal(reference.status, 0);
  answers.screens.forEach((shown, k) => SameScreen(shown, reference.snapshots[k], `screen ${k + 1}`));
  // The records are there while the page is open.
  SameFiles(await Download(page, downloads), reference.files, 'the files in memory');
  assert.deepEqual(errors, []);
}

async function NoIndexedDB(browser, url, downloads) {
  await NoStorage(browser, url, downloads, () => {
    Object.defineProperty(window, 'indexedDB', { value: undefined });
  }, 'this browser gives the page no storage');
}

async function StorageRefused(browser, url, downloads) {
  await NoStorage(browser, url, downloads, () => {
    IDBFactory.prototype.open = () => {
      throw new DOMException('The user denied permission to access the database.', 'SecurityError');
    };
  }, 'the browser storage cannot be opened');
}

// A zip whose entry inflates far past what it declares (and past any record
// file) is refused with a message, and nothing is replaced.
async function HostileZip(browser, url) {
  const errors = [];
  const page = await Open(browser, url + '?seed=7&no-delay', errors);
  const folder = Scratch('zip');
  const zip = path.join(folder, 'records.zip');
  fs.writeFileSync(zip, DeflatedZip('TICKR4.TXT', Buffer.alloc(64 << 20), 100));
  await (await page.$('#upload')).uploadFile(zip);
  await page.waitForFunction(() => /^Nothing was uploaded/.test(document.getElementById('status').textContent));
  assert.match(await page.$eval('#status', (e) => e.textContent),
    /^Nothing was uploaded: TICKR4\.TXT unpacks to more than 1 MB, which no record file is\.$/);
  assert.deepEqual(await StoredNames(page), [], 'nothing stored');
  // A well-formed deflated entry still uploads.
  const statsBook = Buffer.from('a statistics book\n'.repeat(100));
  fs.writeFileSync(zip, DeflatedZip('tickr4.tk4', statsBook, statsBook.length));
  const navigation = page.waitForNavigation();
  await (await page.$('#upload')).uploadFile(zip);
  await navigation;
  await Idle(page);
  assert.match(await page.$eval('#status', (e) => e.textContent), /^Uploaded TICKR4\.TK4\.$/);
  assert.ok((await StoredNames(page)).includes('/data/TICKR4.TK4'));
  assert.deepEqual(errors, []);
}

// Names of the record files, the save and the records phase's own files
// (the result, the journal, temporaries) among the stored ones.
function Kinds(stored) {
  const names = Object.keys(stored);
  return {
    save: names.includes('TICKR4.SAV'),
    result: names.includes('TICKR4.SAV.result'),
    journal: names.includes('TICKR4.JNL'),
    names,
  };
}

// A high score table's scored entries (name, profit, year, days), and its
// length: a new table is filled out with unscored names drawn from the
// generator of whichever run enters the first result.
function Scored(table) {
  const lines = Buffer.from(table).toString('latin1').split('\r\n');
  const entries = [];
  for (let i = 0; i + 4 <= lines.length; i += 4) {
    if (lines.slice(i + 1, i + 4).some((line) => line !== ' 0 ')) entries.push(lines.slice(i, i + 4).join('|'));
  }
  return { lines: lines.length, entries };
}

// After the records phase, however it was cut off: the files the native
// game leaves (the player in the table once, the book counting the game
// once), and nothing else of the game's stored.
function EnteredOnce(stored, reference, what) {
  assert.deepEqual(Object.keys(stored).sort(), Object.keys(reference).sort(), `${what}: which files`);
  assert.equal(TimesIn(stored['TICKR4.TXT'], 'Ann'), 1, `${what}: Ann in the table once`);
  for (const name of Object.keys(reference)) {
    if (name.endsWith('.TXT')) {
      assert.deepEqual(Scored(stored[name]), Scored(reference[name]), `${what}: ${name}`);
    } else {
      assert.ok(Buffer.compare(Buffer.from(stored[name]), reference[name]) === 0, `${what}: ${name} differs`);
    }
  }
}

// The native game of seed 17 played to its results with these answers, and
// its record files.
function NativeRecords(answers) {
  const reference = Native(Scratch('native'), ['--seed', '17'], answers);
  assert.equal(reference.status, 0, 'the native game');
  return reference.files;
}

// A game stopped at day 12, the page reloaded as soon as the results show
// (the pauses between them left in): the result stood in the browser's
// storage before the results' screens went on, and the daily save was gone;
// the page started again enters it, says so on the bar, and offers no game;
// another reload enters nothing more.
async function ResultsReload(browser, url, downloads) {
  const errors = [];
  const page = await Open(browser, url + '?seed=17', errors);
  const answers = await Play(page, { names: ['Ann'], toStop: true });
  assert.match((await Shown(page)).text, /Do you want to stop yet/, 'the first stop question');
  await page.keyboard.type('Y');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /The results:/.test(document.getElementById('screen').innerText), { timeout: kWait });
  const atResults = Kinds(await StoredFiles(page));
  assert.ok(atResults.result && !atResults.save, `the result is stored, the save gone: ${atResults.names}`);
  assert.doesNotMatch((await Shown(page)).text, /Ann you have/, 'still in the results\' pause');
  await page.reload();
  await Idle(page);
  const reference = NativeRecords([...answers, 'Y']);
  assert.equal(await page.$eval('#status', (e) => e.textContent),
    'Entered the results of the game of Ann that ended on day 12.');
  assert.equal(await page.$eval('#status', (e) => e.classList.contains('problem')), false, 'news, not a fault');
  const title = await Shown(page);
  assert.match(title.text, /How many players/);
  assert.doesNotMatch(title.text, /can be continued/);
  EnteredOnce(await Download(page, downloads), reference, 'the download');
  EnteredOnce(await StoredFiles(page), reference, 'the storage');
  await page.reload();
  await Idle(page);
  assert.doesNotMatch(await page.$eval('#status', (e) => e.textContent), /Entered/, 'nothing more to enter');
  EnteredOnce(await Download(page, downloads), reference, 'the download after another reload');
  assert.deepEqual(errors, []);
}

// Holds the game at its N-th sync of the browser's storage (window.holdAt),
// once that sync is done: the page's storage then stays as the game left it
// there, as a disk that keeps only what was synced.
function HoldAtSync() {
  let factory;
  window.syncs = 0;
  window.holdAt = Infinity;
  Object.defineProperty(window, 'Tickerhouse', {
    configurable: true,
    set(made) { factory = made; },
    get() {
      return factory && ((game) => {
        const sync = game.tickerhousePage.sync;
        game.tickerhousePage.sync = async () => {
          await sync();
          if (++window.syncs === window.holdAt) await new Promise(() => {});
        };
        return factory(game);
      });
    },
  });
}

// A game stopped at day 12 and the page reloaded during the records: once
// at each sync the game makes from the stop on, until the records are
// written. Whatever the storage held then (the day's save, the result, the
// journal of the commit, the records written), the page started again ends
// with the result entered once: from the result or by finishing the
// journal, with a word on the bar, or by the day played again.
async function RecordsReload(browser, url) {
  let reference = null;
  const seen = { save: 0, result: 0, journal: 0, done: 0 };
  for (let k = 1; ; k++) {
    const context = await browser.createBrowserContext();
    const errors = [];
    const page = await context.newPage();
    lastPage = page;
    page.on('pageerror', (e) => errors.push(e.message));
    await page.evaluateOnNewDocument(HoldAtSync);
    await page.goto(url + '?seed=17&no-delay');
    await Idle(page);
    const answers = await Play(page, { names: ['Ann'], toStop: true });
    if (reference === null) reference = NativeRecords([...answers, 'Y']);
    await page.evaluate((k) => { window.holdAt = window.syncs + k; }, k);
    await page.keyboard.type('Y');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.syncs === window.holdAt ||
      document.getElementById('screen').dataset.idle === '1', { timeout: kWait });
    const held = await page.evaluate(() => window.syncs === window.holdAt);
    if (!held) {
      // The records were written before the k-th sync: every point is done.
      assert.ok(k > 3, `the records phase syncs the storage (${k - 1} times)`);
      EnteredOnce(await StoredFiles(page), reference, 'the records written whole');
      await context.close();
      break;
    }
    const at = Kinds(await StoredFiles(page));
    const what = `held at sync ${k} with ${at.names.join(' ')}`;
    console.log(what);
    await page.reload();
    await Idle(page);
    const status = await page.$eval('#status', (e) => e.textContent);
    const shown = await Shown(page);
    if (at.journal || at.result) {
      // The journal finished, or the result entered from its file.
      seen[at.journal ? 'journal' : 'result']++;
      assert.equal(status, 'Entered the results of the game of Ann that ended on day 12.', what);
      assert.match(shown.text, /How many players/, what);
      assert.doesNotMatch(shown.text, /can be continued/, what);
    } else if (!at.save) {
      // The records written whole, and the files of the change gone.
      seen.done++;
      assert.match(shown.text, /How many players/, what);
      assert.doesNotMatch(status, /Entered/, `${what}: nothing left to enter`);
    } else {
      // Cut off before the result stood: the last day stands, and is played again.
      seen.save++;
      assert.match(shown.text, /A game saved on day 12 can be continued/, what);
      await Play(page, { names: ['Ann'], bought: true });
      await Ended(page, 0);
    }
    EnteredOnce(await StoredFiles(page), reference, what);
    assert.deepEqual(errors, [], what);
    await context.close();
  }
  assert.ok(seen.save > 0 && seen.result > 0 && seen.journal > 0,
    `a reload before the result stood, with it, and after the commit: ${JSON.stringify(seen)}`);
}

// Two frames, so that the page has fitted itself to a change.
function Frames(page) {
  return page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// The chart's bars and axis join as in a terminal: between two cells of a
// full block, or of one line, no pixel is the background, at three sizes the
// page fits the screen to (checked in a screenshot).
async function ChartBlocks(browser, url) {
  const errors = [];
  const page = await Open(browser, url + '?seed=11&no-delay', errors);
  await Play(page, { names: ['Ann'], until: 24 });
  await page.keyboard.press('F2');
  await Idle(page);
  const shown = await Shown(page);
  assert.match(shown.text, /Market index/);
  for (const [width, height] of [[1280, 800], [957, 611], [1711, 1037]]) {
    await page.setViewport({ width, height });
    await Frames(page);
    const shot = await page.screenshot({ encoding: 'base64' });
    const faults = await page.evaluate(async (png, glyphs) => {
      const image = await createImageBitmap(await (await fetch('data:image/png;base64,' + png)).blob());
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, image.width, image.height).data;
      const lit = (x, y) => {
        const i = (Math.floor(y) * image.width + Math.floor(x)) * 4;
        return pixels[i] + pixels[i + 1] + pixels[i + 2] > 0;
      };
      const rows = [...document.querySelectorAll('#screen .row')].map((e) => e.getBoundingClientRect());
      const cell = rows[0].width / 80;
      const middle = (r, c) => ({ x: rows[r].left + (c + 0.5) * cell, y: rows[r].top + rows[r].height / 2 });
      // Where a line glyph is lit across (or down) its cell's middle.
      const litAcross = (r, c, down) => {
        const end = { x: rows[r].left + (c + 0.9) * cell, y: rows[r].top + rows[r].height * 0.9 };
        for (let k = 0; k < (down ? cell : rows[r].height); k++) {
          const at = down ? { x: rows[r].left + c * cell + k, y: end.y } : { x: end.x, y: rows[r].top + k };
          if (lit(at.x, at.y)) return down ? at.x : at.y;
        }
        return null;
      };
      const faults = [];
      const full = '\u2588';
      const joinsDown = (ch) => ch === full || ch === '\u2502';
      const joinsRight = (ch) => ch === full || ch === '\u2500' || ch === '\u2514';
      let pairs = 0;
      for (let r = 0; r < 25; r++) {
        for (let c = 0; c < 80; c++) {
          const ch = glyphs[r][c];
          if (r + 1 < 25 && joinsDown(ch) && glyphs[r + 1][c] === ch) {
            const x = ch === full ? middle(r, c).x : litAcross(r, c, true);
            pairs++;
            if (x === null) faults.push(`row ${r + 1} column ${c + 1}: no line`);
            else for (let y = middle(r, c).y; y <= middle(r + 1, c).y; y++) {
              if (!lit(x, y)) {
                faults.push(`rows ${r + 1}-${r + 2} column ${c + 1}: background at y ${Math.floor(y)}`);
                break;
              }
            }
          }
          if (c + 1 < 80 && joinsRight(ch) && joinsRight(glyphs[r][c + 1]) && (ch === full) === (glyphs[r][c + 1] === full)) {
            const y = ch === full ? middle(r, c).y : litAcross(r, c, false);
            pairs++;
            if (y === null) faults.push(`row ${r + 1} column ${c + 1}: no line`);
            else for (let x = middle(r, c).x; x <= middle(r, c + 1).x; x++) {
              if (!lit(x, y)) {
                faults.push(`row ${r + 1} columns ${c + 1}-${c + 2}: background at x ${Math.floor(x)}`);
                break;
              }
            }
          }
        }
      }
      return { faults, pairs, font: document.getElementById('screen').style.fontSize };
    }, shot, shown.glyphs);
    assert.ok(faults.pairs > 50, `the chart has bars and an axis (${faults.pairs} joins)`);
    assert.deepEqual(faults.faults.slice(0, 5), [], `the chart joins at ${width} x ${height} (font ${faults.font})`);
  }
  assert.deepEqual(errors, []);
}

// A bar that wraps to two lines (a long message) refits the screen: rows 1
// and 25 stay inside the window, below the bar.
async function BarGrows(browser, url) {
  const errors = [];
  const page = await Open(browser, url + '?seed=7&no-delay', errors);
  for (const width of [1280, 700]) {
    await page.setViewport({ width, height: 800 });
    await page.evaluate(() => {
      document.getElementById('status').textContent = 'A long message about the record files. '.repeat(8);
    });
    await Frames(page);
    const box = await page.evaluate(() => {
      const rows = document.querySelectorAll('#screen .row');
      return {
        bar: document.getElementById('bar').getBoundingClientRect().bottom,
        first: rows[0].getBoundingClientRect().top,
        last: rows[24].getBoundingClientRect().bottom,
        window: window.innerHeight,
      };
    });
    assert.ok(box.bar > 60, `the bar has grown: ${JSON.stringify(box)}`);
    assert.ok(box.first >= box.bar && box.last <= box.window, `rows 1 and 25 in the window at ${width}: ${JSON.stringify(box)}`);
    await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  }
  assert.deepEqual(errors, []);
}

// On a phone (390 x 844, touch), the bar's touch keys give help, the chart,
// Esc, Backspace and Enter; a tap outside the bar brings up the keyboard, a
// pan does not; portrait says to turn the phone; landscape takes the width.
async function TouchKeys(browser, url) {
  const errors = [];
  const page = await browser.newPage();
  lastPage = page;
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
  await page.goto(url + '?seed=7&no-delay');
  await Idle(page);
  const key = (name) => page.tap(`#touch-keys button[aria-label="${name}"]`).then(() => Idle(page));
  assert.notEqual(await page.$eval('#turn', (e) => getComputedStyle(e).display), 'none', 'portrait says to turn');
  assert.equal(await page.$eval('#hint', (e) => getComputedStyle(e).display), 'none', 'no F1 hint on a phone');
  await page.keyboard.sendCharacter('1');
  await key('Enter');
  await page.keyboard.sendCharacter('Ann');
  await key('Enter');
  await page.keyboard.sendCharacter('3');
  await Idle(page);
  const before = await Shown(page);
  assert.match(Prompt(before), /^Trade in which shares \(1-8\) or 0 to pass: ?3$/);
  for (const [open, close, title] of [['Help (F1)', 'Clear the answer; close a page', /How to play/],
    ['Market chart (F2)', 'Enter', /Market index/]]) {
    await key(open);
    assert.match((await Shown(page)).text, title, `${open} shows its page`);
    await key(close);
    assert.deepEqual(await Shown(page), before, `${close} gives the screen back`);
  }
  await key('Backspace');
  assert.match(Prompt(await Shown(page)), /0 to pass:$/, 'Backspace');
  await page.keyboard.sendCharacter('9');
  await key('Clear the answer; close a page');
  assert.match(Prompt(await Shown(page)), /0 to pass:$/, 'Esc clears the answer');
  await page.keyboard.sendCharacter('1');
  await key('Enter');
  assert.match(Prompt(await Shown(page)), /^Buy how many/, 'Enter answers');

  // A tap on the black below the screen takes the keys; a pan does not.
  const blur = () => page.evaluate(() => document.activeElement.blur());
  const focused = () => page.evaluate(() => document.activeElement.id);
  await blur();
  await page.touchscreen.touchStart(195, 700);
  await page.touchscreen.touchMove(195, 600);
  await page.touchscreen.touchEnd();
  assert.notEqual(await focused(), 'keys', 'a pan leaves the keys');
  await page.touchscreen.tap(195, 780);
  assert.equal(await focused(), 'keys', 'a tap below the screen takes the keys');

  // Landscape uses the width, in text of 11 px or more.
  await page.setViewport({ width: 844, height: 390, hasTouch: true, isMobile: true });
  await Idle(page);
  await Frames(page);
  const land = await page.evaluate(() => ({
    font: parseFloat(document.getElementById('screen').style.fontSize),
    width: document.querySelector('#screen .row').getBoundingClientRect().width,
    turn: getComputedStyle(document.getElementById('turn')).display,
  }));
  assert.ok(land.font >= 11 && land.width >= 844 * 0.9, `landscape takes the width: ${JSON.stringify(land)}`);
  assert.equal(land.turn, 'none');
  // With a keyboard up (the window's lower part taken), the cursor's row
  // stays in sight.
  await page.setViewport({ width: 844, height: 170, hasTouch: true, isMobile: true });
  await Idle(page);
  await Frames(page);
  const view = await page.evaluate(() => {
    const cursor = document.getElementById('cursor').getBoundingClientRect();
    return { top: cursor.top, bottom: cursor.bottom, frame: document.getElementById('frame').getBoundingClientRect().top, height: window.innerHeight };
  });
  assert.ok(view.top >= view.frame && view.bottom <= view.height, `the cursor's row in sight: ${JSON.stringify(view)}`);
  assert.deepEqual(errors, []);
}

// Asked for less motion, nothing blinks; otherwise the cursor blinks.
async function ReducedMotion(browser, url) {
  const errors = [];
  const page = await Open(browser, url + '?seed=7&no-delay', errors);
  // The cursor's opacity, sampled every frame for 2.5 s, and its animations.
  const watch = () => page.evaluate(() => new Promise((resolve) => {
    const cursor = document.getElementById('cursor');
    const seen = new Set();
    const end = performance.now() + 2500;
    const sample = () => {
      seen.add(getComputedStyle(cursor).opacity);
      if (performance.now() < end) requestAnimationFrame(sample);
      else resolve({ seen: [...seen].sort(), animations: document.getAnimations().length });
    };
    sample();
  }));
  const blinking = await watch();
  assert.deepEqual(blinking.seen, ['0', '1'], `the cursor blinks: ${JSON.stringify(blinking)}`);
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await Frames(page);  // the change is told at the next frame
  const still = await watch();
  assert.deepEqual(still, { seen: ['1'], animations: 0 }, 'nothing blinks');
  // A new screen, too, stays still.
  await Answer(page, '1');
  assert.deepEqual(await watch(), { seen: ['1'], animations: 0 }, 'nothing blinks on the next screen');
  assert.deepEqual(errors, []);
}

// A screen reader finds one text for each row of the screen (not a node for
// each colour), each row's whole text.
async function ReaderRows(browser, url) {
  const errors = [];
  const page = await Open(browser, url + '?seed=7&no-delay', errors);
  await Answer(page, '1');
  await Answer(page, 'Ann');
  const shown = await Shown(page);
  const rows = shown.glyphs.map((g) => g.join('').replace(/\s+$/, '')).filter((t) => t !== '');
  assert.ok(rows.some((t) => /^-{40,}$/.test(t)), 'a separator row on the floor');
  const tree = await page.accessibility.snapshot({ interestingOnly: false });
  const find = (node, test) => (test(node) ? node : (node.children || []).map((n) => find(n, test)).find((n) => n));
  const screen = find(tree, (n) => n.name === 'Tickerhouse screen');
  assert.ok(screen, 'the screen is in the accessibility tree');
  const texts = [];
  const collect = (node) => {
    if (node.role === 'StaticText' || node.role === 'text') texts.push(node.name);
    for (const child of node.children || []) collect(child);
  };
  collect(screen);
  assert.deepEqual(texts.filter((t) => t.trim() !== ''), rows, 'one text a row');
  assert.deepEqual(errors, []);
}

// Waiting at a prompt, the page does at most two style recalculations a
// blink (the cursor blinks on the compositor; the key area's caret rests
// once no key has come for a while); the task time is printed for the notes.
// A key after the rest is taken as any other.
async function Idling(browser, url) {
  const errors = [];
  const page = await Open(browser, url + '?seed=7&no-delay', errors);
  await page.waitForFunction(() => document.getElementById('keys').readOnly, { timeout: 15000 });
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await session.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = await metrics();
  await new Promise((r) => setTimeout(r, 10000));
  const after = await metrics();
  const recalcs = after.RecalcStyleCount - before.RecalcStyleCount;
  const seconds = after.Timestamp - before.Timestamp;
  const share = (after.TaskDuration - before.TaskDuration) / seconds;
  console.log(`idle over ${seconds.toFixed(1)} s: ${recalcs} style recalculations, ${(share * 100).toFixed(3)}% of a core`);
  assert.ok(recalcs <= 2 * Math.ceil(seconds / 1.07) + 1, `${recalcs} style recalculations in ${seconds.toFixed(1)} s`);
  assert.equal(await page.evaluate(() => document.getElementById('screen').dataset.idle), '1');
  await Answer(page, '1');
  await page.keyboard.sendCharacter('Zoë');
  await Answer(page, '');
  assert.match((await Shown(page)).text, /Zoë you have £100\.00/, 'keys after the rest');
  assert.deepEqual(errors, []);
}

const kPacked = ['.gz', '.br'];
// The module is most of it (the game's code, about 100 KB in brotli), the
// page's own files about 35 KB.
const kFirstVisitBytes = 150 * 1024;

// The service worker has its copy of the build (it is active once it has).
async function KeptForOffline(page) {
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    if (registration.active.state !== 'activated') {
      await new Promise((r) => registration.active.addEventListener('statechange', r));
    }
  });
}

// A bound on the first visit's whole transfer (the page, the module, the
// manifest and its icon, the service worker and what it keeps; headers and
// all, as the server sent them), so that a page change that adds to it, or a
// file sent uncompressed, fails here: the
// server sends each file compressed, from the .br beside it; the loading
// line counts the module in those bytes.
async function FirstVisit(browser, url, downloads, server) {
  for (const name of fs.readdirSync(pageFolder)) {
    if (kPacked.some((suffix) => name.endsWith(suffix))) continue;
    const data = fs.readFileSync(path.join(pageFolder, name));
    const gz = path.join(pageFolder, name + '.gz');
    const br = path.join(pageFolder, name + '.br');
    assert.ok(fs.existsSync(gz) && fs.existsSync(br), `${name} has its .gz and .br`);
    assert.ok(zlib.gunzipSync(fs.readFileSync(gz)).equals(data), `${name}.gz unpacks to ${name}`);
    assert.ok(zlib.brotliDecompressSync(fs.readFileSync(br)).equals(data), `${name}.br unpacks to ${name}`);
  }
  const errors = [];
  const page = await Open(browser, url + '?seed=7&no-delay', errors, () => {
    window.saidOnTheBar = [];
    window.cursorWhileLoading = new Set();
    new MutationObserver(() => {
      const status = document.getElementById('status');
      const cursor = document.getElementById('cursor');
      if (status === null) return;
      window.saidOnTheBar.push(status.textContent);
      if (cursor && status.textContent.startsWith('Loading')) window.cursorWhileLoading.add(getComputedStyle(cursor).display);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  await KeptForOffline(page);
  await new Promise((r) => setTimeout(r, 500));  // anything the browser fetches after
  const sent = server.sent();
  const total = sent.reduce((sum, s) => sum + s.bytes, 0);
  const table = sent.map((s) => `${s.path} ${s.status} ${s.encoding} ${s.bytes}`).join('\n');
  console.log(`first visit: ${sent.length} responses, ${total} bytes\n${table}`);
  assert.ok(total <= kFirstVisitBytes, `the first visit took ${total} bytes:\n${table}`);
  const module = sent.find((s) => s.path === '/tickerhouse.wasm');
  assert.equal(module.encoding, 'br', 'the module is sent compressed');
  assert.equal(sent.filter((s) => s.path === '/tickerhouse.wasm').length, 1, 'the module is fetched once');
  for (const name of ['/sw.js', '/manifest.webmanifest']) assert.ok(sent.some((s) => s.path === name), `${name} fetched`);
  const packedKB = Math.round(fs.statSync(path.join(pageFolder, 'tickerhouse.wasm.br')).size / 1024);
  const said = await page.evaluate(() => window.saidOnTheBar);
  const loading = said.filter((t) => t.startsWith('Loading the game: '));
  assert.ok(loading.length >= 1 && loading.every((t) => t.endsWith(` of ${packedKB} KB`)),
    `the loading line counts the compressed module: ${loading.join(' | ')}`);
  assert.ok(loading.includes(`Loading the game: ${packedKB} of ${packedKB} KB`), 'the whole module is counted');
  assert.deepEqual(await page.evaluate(() => [...window.cursorWhileLoading]), ['none'], 'no cursor while loading');
  assert.deepEqual(errors, []);
}

// After one visit the game loads and plays with no network at all, whatever
// the query; a new build is fetched in the background while a game runs,
// which goes on as it was, and the next load is the new build.
async function Offline(browser, url, downloads, server) {
  const errors = [];
  const page = await Open(browser, url + '?seed=7&no-delay', errors);
  await KeptForOffline(page);

  // A new build on the host: one file changed, and the worker's list.
  const served = server.folder;
  const script = path.join(served, 'page.js');
  const oldScript = fs.readFileSync(script);
  const newScript = Buffer.concat([oldScript, Buffer.from('window.tickerhouseBuild = 2;\n')]);
  const digest = (data) => crypto.createHash('sha256').update(data).digest('hex');
  const worker = fs.readFileSync(path.join(served, 'sw.js'), 'utf8');
  const newWorker = worker.replace(digest(oldScript), digest(newScript)).replace(/tickerhouse-[0-9a-f]{16}/, 'tickerhouse-00000000000000b2');
  assert.notEqual(newWorker, worker);
  for (const [name, data] of [['page.js', newScript], ['sw.js', Buffer.from(newWorker)]]) {
    fs.writeFileSync(path.join(served, name), data);
    fs.writeFileSync(path.join(served, name + '.gz'), zlib.gzipSync(data));
    fs.writeFileSync(path.join(served, name + '.br'), zlib.brotliCompressSync(data));
  }
  // The running game is not touched by the update, and plays on.
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    while (!(await caches.keys()).includes('tickerhouse-00000000000000b2') ||
           (await caches.keys()).length !== 1 ||
           registration.active.state !== 'activated' || registration.installing || registration.waiting) {
      await new Promise((r) => setTimeout(r, 50));
    }
  });
  assert.equal(await page.evaluate(() => window.tickerhouseBuild), undefined, 'the running page is the old build');
  await Answer(page, '1');
  assert.match(Prompt(await Shown(page)), /Name/, 'the running game plays on');

  // No network at all: the next load is the new build, from the worker's cache.
  await server.close();
  await page.goto(url + '?seed=9&no-delay');
  await Idle(page);
  assert.equal(await page.evaluate(() => window.tickerhouseBuild), 2, 'the next load is the new build');
  const reference = Native(Scratch('native'), ['--seed', '9'], ['1', 'Ann']);
  SameScreen(await Shown(page), reference.snapshots[0], 'the title, offline');
  await Answer(page, '1');
  await Answer(page, 'Ann');
  SameScreen(await Shown(page), reference.snapshots[2], 'the floor, offline');
  // Any query, or none, is the same page.
  await page.goto(url);
  await Idle(page);
  assert.match((await Shown(page)).text, /A game saved on day 1 can be continued/);
  assert.deepEqual(errors, []);
}

// Computer traders: ?computers=6 plays a game of computers only to its end
// with no key typed and no record file stored; the bar's choice gives the
// next game its computers, which type their names after the person's.
async function Computers(browser, url) {
  const errors = [];
  const alone = await Open(browser, url + '?seed=7&no-delay&computers=6', errors);
  await Ended(alone, 0);
  const stored = await StoredNames(alone);
  assert.deepEqual(stored.filter((n) => /TICKR4/.test(n)), [], `record files stored: ${stored}`);
  assert.match((await Shown(alone)).text, /The game is over\./);
  await alone.close();

  const page = await Open(browser, url + '?seed=7&no-delay', errors);
  assert.equal(await page.$eval('#computers', (e) => e.value), '0', 'no computers at first');
  await page.select('#computers', '1');
  await Promise.all([page.waitForNavigation(), page.click('#new-game')]);
  await Idle(page);
  assert.equal(await page.$eval('#computers', (e) => e.value), '1', 'the choice stays');
  await Answer(page, '2');
  await Answer(page, 'Ann');
  // The computer has typed its name; Ann's turn waits.
  const floor = await Shown(page);
  assert.match(floor.text, /Computer Trader 1 /);
  assert.match(Prompt(floor), /^Trade in which shares/);
  assert.match(floor.glyphs[18].join(''), /^Ann you have/);
  assert.deepEqual(errors, []);
}

const kScenarios = {
  title: Title,
  game: Game,
  reload: Reload,
  tables: Tables,
  help: Help,
  no_indexeddb: NoIndexedDB,
  storage_refused: StorageRefused,
  hostile_zip: HostileZip,
  chart_blocks: ChartBlocks,
  bar_grows: BarGrows,
  touch_keys: TouchKeys,
  reduced_motion: ReducedMotion,
  reader_rows: ReaderRows,
  idle: Idling,
  computers: Computers,
  first_visit: FirstVisit,
  offline: Offline,
  results_reload: ResultsReload,
  records_reload: RecordsReload,
};

async function Main() {
  if (!fs.existsSync(path.join(pageFolder, 'tickerhouse.wasm'))) {
    console.log('SKIPPED: the page is not built (tools/web --build)');
    return kSkip;
  }
  if (browserModule === null) {
    console.log('SKIPPED: puppeteer-core is not installed (npm ci in tests/web)');
    return kSkip;
  }
  if (ChromiumPath() === null) {
    console.log('SKIPPED: no chromium');
    return kSkip;
  }
  // The offline scenario changes the files it is served: a copy of them.
  let folder = pageFolder;
  if (scenario === 'offline') {
    folder = Scratch('served');
    fs.cpSync(pageFolder, folder, { recursive: true });
  }
  const server = await Serve(folder);
  server.folder = folder;
  const downloads = Scratch('downloads');
  const { browser, close } = await Launch(downloads);
  try {
    await kScenarios[scenario](browser, server.url, downloads, server);
  } catch (e) {
    if (lastPage !== null) {
      const text = await lastPage.evaluate(() => document.getElementById('screen').innerText).catch(() => '');
      console.error('The page showed:\n' + text);
    }
    throw e;
  } finally {
    await close();
    await server.close();
  }
  console.log(`${scenario}: passed`);
  return 0;
}

process.exitCode = await Main().catch(async (e) => {
  console.error(`FAILED ${scenario}:`, e.message);
  return 1;
});
