// Plays one SWF file in the Ruffle player in headless chromium while a slow
// local server sends it, and saves screenshots of the player area.
//
//   node loading_page.mjs --swf movie.swf --width 160 --height 120 --out DIR
//        --rate 20000 [--cut 300000] [--during 400] --shot 500 --shot 1500
//        [--timeout 300000]
//
// --rate B     the server sends B bytes every 100 ms.
// --cut N      the server ends the transfer after N bytes, as a connection
//              that broke off does: the player gets the first N bytes only.
// --during T   save DIR/during-<n>.png T ms after the server started sending
//              the movie (while it still sends, if it does).
// --shot T     save DIR/shot-<n>.png T ms after the player reported the
//              movie loaded.
//
// Prints one JSON line {"shots":[...],"during":[...],"sentBeforeLoaded":n,
// "sent":n,"size":n,"metadata":{...},"consoleErrors":[...]}; sentBeforeLoaded
// counts the bytes sent when the player reported the movie loaded.
// Exit status: 0 done, 1 player or browser failure, 2 usage, 3 time limit.
// The server listens on 127.0.0.1 only, on a port the system picks, and
// serves the page, the player's files and the movie, nothing else.
import { createServer } from "node:http";
import { readFileSync, readdirSync, mkdirSync } from "node:fs";
import { join, dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium, playerPage, runCheck, screenshotPatiently, sleep } from "./player_page.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const ruffleDir = join(here, "node_modules", "@ruffle-rs", "ruffle");

function usage(msg) {
  process.stderr.write(`loading_page.mjs: ${msg}\n`);
  process.exit(2);
}

const opts = { shots: [], during: [], timeout: 300000, cut: Infinity };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  const key = argv[i], val = argv[i + 1];
  if (val === undefined) usage(`missing value for ${key}`);
  const num = Number(val);
  if (key !== "--swf" && key !== "--out" && (!Number.isFinite(num) || num < 0)) usage(`bad number ${val} for ${key}`);
  switch (key) {
    case "--swf": opts.swf = resolve(val); break;
    case "--out": opts.out = resolve(val); break;
    case "--width": opts.width = Math.round(num); break;
    case "--height": opts.height = Math.round(num); break;
    case "--rate": opts.rate = Math.max(1, Math.round(num)); break;
    case "--cut": opts.cut = Math.round(num); break;
    case "--during": opts.during.push(num); break;
    case "--shot": opts.shots.push(num); break;
    case "--timeout": opts.timeout = num; break;
    default: usage(`unknown option ${key}`);
  }
}
if (!opts.swf || !opts.out || !opts.width || !opts.height || !opts.rate) usage("--swf, --out, --width, --height and --rate are required");
let movie;
try {
  movie = readFileSync(opts.swf);
} catch (e) {
  usage(`cannot read ${opts.swf}: ${e.message}`);
}
mkdirSync(opts.out, { recursive: true });
const size = Math.min(movie.length, opts.cut);

const page = playerPage(opts.width, opts.height);

const ruffleFiles = new Set(readdirSync(ruffleDir));
let sent = 0;
let sendStarted = null;
const server = createServer(async (req, res) => {
  const path = new URL(req.url, "http://127.0.0.1").pathname;
  if (path === "/" || path === "/index.html") {
    res.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store" });
    res.end(page);
  } else if (path === "/movie.swf") {
    // No length header: a cut transfer then simply ends early.
    res.writeHead(200, { "Content-Type": "application/x-shockwave-flash", "Cache-Control": "no-store" });
    sendStarted = Date.now();
    while (sent < size) {
      const n = Math.min(opts.rate, size - sent);
      res.write(movie.subarray(sent, sent + n));
      sent += n;
      if (sent < size) await sleep(100);
    }
    res.end();
  } else if (path.startsWith("/ruffle/") && ruffleFiles.has(path.slice(8))) {
    const name = path.slice(8);
    const type = name.endsWith(".wasm") ? "application/wasm" : name.endsWith(".js") ? "text/javascript" : "application/octet-stream";
    res.writeHead(200, { "Content-Type": type });
    res.end(readFileSync(join(ruffleDir, name)));
  } else {
    res.writeHead(404);
    res.end();
  }
});

async function run(session) {
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const browser = (session.browser = await launchChromium());
  const context = await browser.newContext({ viewport: { width: opts.width, height: opts.height }, deviceScaleFactor: 1 });
  const tab = await context.newPage();
  const consoleErrors = [];
  tab.on("console", (m) => { if (m.type() === "error") consoleErrors.push(m.text()); });
  await tab.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  const player = tab.locator("#player");
  // The page is served from here: a player not there within a minute is a
  // browser that stopped loading, which the caller tries again.
  await player.waitFor({ state: "attached", timeout: Math.min(opts.timeout, 60000) });

  // Shots while the movie is on its way.
  while (sendStarted === null) await sleep(10);
  const during = [];
  const order = opts.during.map((t, i) => ({ t, i })).sort((a, b) => a.t - b.t);
  for (const d of order) {
    const wait = sendStarted + d.t - Date.now();
    if (wait > 0) await sleep(wait);
    const file = join(opts.out, `during-${d.i}.png`);
    await screenshotPatiently(player, { path: file, animations: "allow" });
    during[d.i] = file;
  }

  await tab.waitForFunction(() => window.kvState.loaded || window.kvState.error, null, { timeout: opts.timeout, polling: 20 });
  const sentBeforeLoaded = sent;
  const state = await tab.evaluate(() => window.kvState);
  if (state.error) throw new Error(`player could not load the movie: ${state.error}`);
  const start = Date.now();
  const shots = [];
  const later = opts.shots.map((t, i) => ({ t, i })).sort((a, b) => a.t - b.t);
  for (const s of later) {
    const wait = start + s.t - Date.now();
    if (wait > 0) await sleep(wait);
    const file = join(opts.out, `shot-${s.i}.png`);
    await screenshotPatiently(player, { path: file, animations: "allow" });
    shots[s.i] = file;
  }
  process.stdout.write(JSON.stringify({ shots, during, sentBeforeLoaded, sent, size: movie.length,
    metadata: state.metadata || {}, consoleErrors }) + "\n");
}

runCheck("loading_page.mjs", server, opts.timeout, run);
