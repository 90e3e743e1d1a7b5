// Figures of the page, for the notes (not a test): the size of its files,
// raw and gzip, and the time from navigation to the title screen against the
// time to a blank page from the same server, in one run, each in a fresh
// browser context (nothing cached).
//
// usage: node figures.mjs PAGE_FOLDER [RUNS]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { Launch, Serve } from './browser.mjs';

const [folder, runsText] = process.argv.slice(2);
const runs = Number(runsText || 10);
let rawTotal = 0;
let gzipTotal = 0;
for (const name of fs.readdirSync(folder).sort()) {
  const data = fs.readFileSync(path.join(folder, name));
  const packed = zlib.gzipSync(data, { level: 9 }).length;
  rawTotal += data.length;
  gzipTotal += packed;
  console.log(`${name.padEnd(18)} ${String(data.length).padStart(8)} bytes  ${String(packed).padStart(7)} gzip`);
}
console.log(`${'all'.padEnd(18)} ${String(rawTotal).padStart(8)} bytes  ${String(gzipTotal).padStart(7)} gzip`);

const server = await Serve(folder);
const { browser, close } = await Launch();
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const blank = [];
const title = [];
for (let i = 0; i < runs; i++) {
  for (const [list, url, ready] of [
    [blank, server.url + 'blank.html', null],
    [title, server.url + '?no-delay', () => document.getElementById('screen').dataset.idle === '1'],
  ]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const start = performance.now();
    await page.goto(url, { waitUntil: 'load' });
    if (ready) await page.waitForFunction(ready, { polling: 'raf' });
    list.push(performance.now() - start);
    await context.close();
  }
}
console.log(`navigation to a blank page:   median ${median(blank).toFixed(0)} ms (${blank.map((t) => t.toFixed(0)).join(' ')})`);
console.log(`navigation to the title:      median ${median(title).toFixed(0)} ms (${title.map((t) => t.toFixed(0)).join(' ')})`);
await close();
await server.close();
