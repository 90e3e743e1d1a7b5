// Figures of the page, for the notes (not a test): its files raw, gzip and
// brotli (as built); a first visit's whole transfer as the server sent it;
// the time from navigation to the title screen, waiting for a key, on a
// line throttled to 400 kbit/s with 400 ms round trips (a fresh browser
// context each run, nothing cached); and the page's share of a core over
// 10 s waiting at a prompt (the DevTools task time).
//
// usage: node figures.mjs PAGE_FOLDER [RUNS]
import fs from 'node:fs';
import path from 'node:path';
import { Launch, Serve } from './browser.mjs';

const [folder, runsText] = process.argv.slice(2);
const runs = Number(runsText || 5);
const size = (name) => (fs.existsSync(name) ? fs.statSync(name).size : 0);
const totals = [0, 0, 0];
for (const name of fs.readdirSync(folder).sort()) {
  if (/\.(gz|br)$/.test(name)) continue;
  const file = path.join(folder, name);
  const row = [size(file), size(file + '.gz'), size(file + '.br')];
  row.forEach((n, i) => { totals[i] += n; });
  console.log(`${name.padEnd(22)} ${row.map((n) => String(n).padStart(8)).join(' ')}`);
}
console.log(`${'all (raw, gzip, br)'.padEnd(22)} ${totals.map((n) => String(n).padStart(8)).join(' ')}`);

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ready = () => document.getElementById('screen').dataset.idle === '1';
const { browser, close } = await Launch();

// The first visit, as the server counts it (the worker's copy included).
{
  const server = await Serve(folder);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(server.url + '?no-delay');
  await page.waitForFunction(ready);
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    if (registration.active.state !== 'activated') {
      await new Promise((r) => registration.active.addEventListener('statechange', r));
    }
  });
  await new Promise((r) => setTimeout(r, 1000));
  const sent = server.sent();
  console.log(`first visit: ${sent.length} responses, ${sent.reduce((s, r) => s + r.bytes, 0)} bytes sent`);
  await context.close();
  await server.close();
}

// Time to playable on the slow line.
const times = [];
for (let i = 0; i < runs; i++) {
  const server = await Serve(folder);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const session = await page.createCDPSession();
  await session.send('Network.enable');
  await session.send('Network.setCacheDisabled', { cacheDisabled: true });
  await session.send('Network.emulateNetworkConditions', {
    offline: false, latency: 400, downloadThroughput: 400000 / 8, uploadThroughput: 400000 / 8,
  });
  const start = performance.now();
  await page.goto(server.url + '?no-delay', { timeout: 120000 });
  await page.waitForFunction(ready, { polling: 50, timeout: 120000 });
  times.push(performance.now() - start);
  await context.close();
  await server.close();
}
console.log(`playable at 400 kbit/s, 400 ms RTT: median ${(median(times) / 1000).toFixed(2)} s (${times.map((t) => (t / 1000).toFixed(2)).join(' ')})`);

// Idle at a prompt.
{
  const server = await Serve(folder);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(server.url + '?no-delay');
  await page.waitForFunction(ready);
  await new Promise((r) => setTimeout(r, 1000));
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await session.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  for (let i = 0; i < 3; i++) {
    const before = await metrics();
    await new Promise((r) => setTimeout(r, 10000));
    const after = await metrics();
    const seconds = after.Timestamp - before.Timestamp;
    console.log(`idle at a prompt over ${seconds.toFixed(1)} s: ${after.RecalcStyleCount - before.RecalcStyleCount} style recalculations, ` +
      `task time ${((after.TaskDuration - before.TaskDuration) * 1000).toFixed(1)} ms = ${((after.TaskDuration - before.TaskDuration) / seconds * 100).toFixed(2)}% of a core`);
  }
  await context.close();
  await server.close();
}
await close();
