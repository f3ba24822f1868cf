// What the browser checks share: the page that plays /movie.swf in the Ruffle
// player at a stage size, and headless chromium started for them.
//
// The page serves the player from /ruffle/ and records in window.kvState when
// the movie loaded (performance.now()), its metadata, or the player's error.
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { inflateSync } from "node:zlib";
import { chromium, errors } from "playwright-core";

// One CSS pixel per stage pixel.
export function playerPage(width, height) {
  return `<!doctype html>
<html><head><meta charset="utf-8"><style>
html,body{margin:0;padding:0;overflow:hidden;background:#808080}
#player{display:block;width:${width}px;height:${height}px}
</style></head><body>
<script>
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  publicPath: "/ruffle/", autoplay: "on", unmuteOverlay: "hidden", splashScreen: false,
  contextMenu: "off", letterbox: "off", warnOnUnsupportedContent: false,
  allowScriptAccess: true, polyfills: false, logLevel: "warn"
};
</script>
<script src="/ruffle/ruffle.js"></script>
<script>
window.kvState = { loaded: false, error: null };
window.addEventListener("load", () => {
  const player = window.RufflePlayer.newest().createPlayer();
  player.id = "player";
  document.body.appendChild(player);
  // The player opens a notice over the movie when the pointer first enters
  // it on a software renderer; it would cover the movie in hover tests.
  if (player.shadowRoot) {
    const hide = document.createElement("style");
    hide.textContent = "#hardware-acceleration-modal{display:none !important}";
    player.shadowRoot.appendChild(hide);
  }
  player.addEventListener("loadeddata", () => { window.kvState.loaded = performance.now(); });
  player.addEventListener("loadedmetadata", () => { window.kvState.metadata = player.ruffle().metadata; });
  player.ruffle().load({ url: "/movie.swf" }).catch((e) => { window.kvState.error = String(e); });
});
</script></body></html>`;
}

// The file an address's path (its leading "/" included) names below the
// folder, each part an existing name in its folder: nothing outside the
// folder. null when there is none.
export function fileInFolder(folder, path) {
  let file = folder;
  try {
    for (const part of path.slice(1).split("/").map(decodeURIComponent)) {
      if (file === null || part === "" || part === "." || part === ".." || !readdirSync(file).includes(part)) file = null;
      else file = join(file, part);
    }
  } catch {
    file = null;
  }
  return file;
}

// Evaluated in one of our pages: hides the notice the player opens over the
// movie on a software renderer, and gives the player's box.
export const hideNoticeGiveBox = `(() => {
  const p = document.querySelector("ruffle-embed, ruffle-object, ruffle-player");
  if (p && p.shadowRoot) {
    const hide = document.createElement("style");
    hide.textContent = "#hardware-acceleration-modal{display:none !important}";
    p.shadowRoot.appendChild(hide);
  }
  const r = p.getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height };
})()`;

// Debian's chromium, headless, with nothing of its own going to the network.
export function launchChromium(extraArgs = []) {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync", ...extraArgs],
  });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// target.screenshot(options) (a page or a locator), asked for again while
// the browser has not delivered it within attemptMs, then twice that, and so
// on: a loaded machine was seen to hold one request off for more than 30 s
// while a new one then came at once, and a slow machine gets longer each
// time. The script's own time limit ends a browser that never delivers.
export async function screenshotPatiently(target, options, attemptMs = 10000) {
  for (let wait = attemptMs; ; wait *= 2) {
    try {
      return await target.screenshot({ ...options, timeout: wait });
    } catch (e) {
      if (!(e instanceof errors.TimeoutError)) throw e;
    }
  }
}

// Runs a check script's body, run(session), and ends the process: with 0
// when run resolves, with 1 when it throws (the reason on stderr, after
// name), or with 3 once timeoutMs have passed. The browser run launches goes
// into session.browser; before the process exits it is closed (waiting at
// most 3 s: playwright-core kills a browser it launched when this process
// exits) and the server stops listening.
export function runCheck(name, server, timeoutMs, run) {
  const session = { browser: null };
  let watchdog = null;
  let ending = null;
  // The first end decides the code: closing the browser at the time limit
  // makes run fail too.
  const end = (code) => (ending ??= (async () => {
    clearTimeout(watchdog);
    if (session.browser) await Promise.race([session.browser.close().catch(() => {}), sleep(3000)]);
    server.close();
    process.exit(code);
  })());
  watchdog = setTimeout(() => {
    process.stderr.write(`${name}: time limit of ${timeoutMs} ms reached\n`);
    end(3);
  }, timeoutMs);
  run(session).then(() => end(0), (e) => {
    process.stderr.write(`${name}: ${e && e.stack ? e.stack : e}\n`);
    return end(1);
  });
}

// True when the movie (its bytes, FWS or CWS) streams sound: SoundStreamHead
// or SoundStreamHead2 on its timeline or in a sprite's. The player holds such
// a timeline to the sound it plays, which runs on the audio clock, not on the
// page's timers; unreadable bytes count as streaming.
export function streamsSound(bytes) {
  try {
    let body;
    if (bytes[0] === 0x46) body = bytes.subarray(8); // "FWS"
    else if (bytes[0] === 0x43) body = inflateSync(bytes.subarray(8)); // "CWS"
    else return true;
    const rectBytes = Math.ceil((5 + 4 * (body[0] >> 3)) / 8);
    const scan = (from, to) => {
      for (let at = from; at + 2 <= to;) {
        const head = body[at] | (body[at + 1] << 8);
        const code = head >> 6;
        let length = head & 0x3f;
        at += 2;
        if (length === 0x3f) {
          length = body.readUInt32LE(at);
          at += 4;
        }
        if (code === 18 || code === 45) return true;
        if (code === 39 && scan(at + 4, Math.min(at + length, to))) return true;
        if (code === 0) return false;
        at += length;
      }
      return false;
    };
    return scan(rectBytes + 4, body.length);
  } catch {
    return true;
  }
}
