// The page's service worker: it keeps every file of one build in a cache of
// that build's own, so that after one visit the game loads and plays with no
// network at all. A new build is fetched whole in the background; it serves
// from the next load on, once all of it is in (the game running meanwhile
// has all its files already, and keeps them). The query (?seed=, ?no-delay)
// is the page's alone: any query gets the same files.
'use strict';

// [name, SHA-256] of each file of this build (filled in by the build).
const kFiles = '@FILES@';
const kCache = 'tickerhouse-@BUILD@';

async function Digest(response) {
  const bytes = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
  return [...new Uint8Array(bytes)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// A file of this build: the one the page has just loaded (in the browser's
// HTTP cache, so that a first visit fetches nothing twice; the page itself
// under the address it was opened at) when it is of this build, else
// fetched anew.
async function Fetch(name, hash, pages) {
  const tries = (name === 'index.html' ? pages : []).concat([name]);
  for (const url of tries) {
    const response = await fetch(url, { cache: 'force-cache' }).catch(() => null);
    if (response && response.ok && await Digest(response.clone()) === hash) return response;
  }
  const response = await fetch(name, { cache: 'reload' });
  if (response.ok && await Digest(response.clone()) === hash) return response;
  throw new Error(name + ' is not of this build');
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    const pages = (await self.clients.matchAll({ type: 'window', includeUncontrolled: true }))
      .map((client) => client.url).filter((url) => new URL(url).origin === self.location.origin);
    const responses = await Promise.all(kFiles.map(([name, hash]) => Fetch(name, hash, pages)));
    await Promise.all(responses.map((response, i) => cache.put(kFiles[i][0], response)));
    // The new build serves the next load, even with this one's page open.
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('tickerhouse-') && name !== kCache).map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope).pathname;
  const name = url.pathname === scope ? 'index.html' : url.pathname.startsWith(scope) ? url.pathname.slice(scope.length) : null;
  if (name === null) return;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(name, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
