// The offline cache of one version of the site, and the isolation headers the game's shared memory
// needs on hosts that do not send them. A new build changes this file (its version), so the browser
// installs the new cache and drops the old one.
"use strict";
const VERSION = "@MIRABELTO_WEB_VERSION@";
const CACHE = "mirabelto-" + VERSION;
const FILES = ["./", "index.html", "version.json", "manifest.webmanifest", "mirabelto.js", "mirabelto.wasm",
               "mirabelto.worker.js", "mirabelto.data", "mirabelto.data.js", "icons/icon-192.png",
               "icons/icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("mirabelto-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

const isolate = (response) => {
  if (!response || response.status === 0 || response.type === "opaque") return response;
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  headers.set("Cross-Origin-Resource-Policy", "same-origin");
  return new Response(response.body, {status: response.status, statusText: response.statusText, headers});
};

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The site's own files from this version's cache (the query of the page's URL is the game's,
  // not a different file), anything else from the network.
  event.respondWith(caches.open(CACHE)
    .then((c) => c.match(request, {ignoreSearch: true}))
    .then((hit) => hit || fetch(request))
    .then(isolate));
});
