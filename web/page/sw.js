// Keeps every file the page and its engine load, so that the page works
// offline once it has been opened: each request goes to the network first
// (so a new build is seen at once) and falls back to the copy kept.
const CACHE = 'kelvarin-page';

self.addEventListener('install', () => self.skipWaiting());

self.addEventListener('activate', event => event.waitUntil(self.clients.claim()));

async function keep(request, response) {
  if (response.ok && response.status === 200 && response.type === 'basic') {
    const cache = await caches.open(CACHE);
    await cache.put(request, response);
  }
}

async function answer(request) {
  try {
    const response = await fetch(request);
    await keep(request, response.clone());
    return response;
  } catch (error) {
    const kept = await caches.match(request, { ignoreSearch: true });
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(request));
});

// The page names the files it loaded before this worker controlled it.
self.addEventListener('message', event => {
  const urls = (event.data?.keep ?? []).filter(url => new URL(url).origin === self.location.origin);
  event.waitUntil(
    caches.open(CACHE).then(cache =>
      Promise.all(
        urls.map(async url => {
          if (await cache.match(url)) return;
          try {
            await keep(new Request(url), await fetch(url));
          } catch {
            // A file that cannot be fetched now is kept the next time it loads.
          }
        }),
      ),
    ),
  );
});
