// Keeps a copy of the game so that it starts offline after the first visit. Network first:
// a newer build is used (and kept) whenever the server answers; the copy only when it does not.
'use strict';

const CACHE = 'quarrimo';
const FILES = ['./', 'index.html', 'boot.js', 'quarrimo.js', 'quarrimo.wasm', 'quarrimo.data',
               'manifest.webmanifest', 'icon.svg'];

// The page has just fetched these files: the copy is taken from the browser's HTTP cache where
// it holds them, so a first visit does not download the game twice.
self.addEventListener('install', function (event) {
  const requests = FILES.map(function (f) { return new Request(f, { cache: 'force-cache' }); });
  event.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(requests); })
                    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then(function (c) { return c.put(request, copy); });
    }
    return response;
  }).catch(function () {
    return caches.match(request, { ignoreSearch: true }).then(function (hit) {
      return hit || Response.error();
    });
  }));
});
