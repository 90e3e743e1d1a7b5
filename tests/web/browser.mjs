// Headless Chromium for the page tests: the page's server on 127.0.0.1, and a
// browser with a new, empty profile.
import fs from 'node:fs';
import { spawn } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const kServer = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'tools', 'web_server.py');

// Serves the built page with tools/web_server.py, as tools/web serves it (its
// .br and .gz where the browser takes them). `sent()` gives what it has sent
// so far: one { path, status, encoding, bytes } a response.
export function Serve(folder) {
  const log = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'tickerhouse-server-')), 'sent');
  fs.writeFileSync(log, '');
  const server = spawn('python3', [kServer, '--port', '0', '--log', log, folder], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error('the page server stopped: ' + code)));
    server.stdout.on('data', (data) => {
      out += data;
      const address = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (!address) return;
      server.stdout.removeAllListeners('data');
      server.removeAllListeners('exit');
      resolve({
        url: address[1],
        sent: () => fs.readFileSync(log, 'utf8').split('\n').filter((l) => l).map((line) => {
          const [p, status, encoding, bytes] = line.split(' ');
          return { path: p, status: Number(status), encoding, bytes: Number(bytes) };
        }),
        close: () => new Promise((done) => {
          if (server.exitCode !== null || server.signalCode !== null) return done();
          server.on('exit', () => done());
          server.kill();
        }),
      });
    });
  });
}

export function ChromiumPath() {
  for (const candidate of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (candidate && fs.existsSync(candidate)) return candidate;
  }
  return null;
}

export async function Launch(downloads) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tickerhouse-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--user-data-dir=' + profile, '--window-size=1280,800',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: ChromiumPath(),
    headless: true,
    args,
    defaultViewport: { width: 1280, height: 800 },
    userDataDir: profile,
  });
  if (downloads) {
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}
