// Plays one SWF file with the Ruffle player in headless chromium and saves
// screenshots of the player area.
//
//   node play.mjs --swf movie.swf --width 200 --height 100 --out DIR
//                 --shot 0 --shot 500 [--click 800:20:90] [--timeout 40000]
//
// --shot T        save DIR/shot-<n>.png (n counts from 0 in the order given)
//                 T ms after the first rendered frame, that is one frame
//                 interval after the player reported the movie loaded.
// --click T:X:Y   press the left button at stage pixel X,Y at time T.
// --move T:X:Y    move the pointer to X,Y at time T (hovering).
// --down T:X:Y    move to X,Y and press the left button there, holding it.
// --up T:X:Y      move to X,Y and release the left button there.
// --timeout MS    the whole run, browser start included; default 40000.
//
// Prints one JSON line {"shots":[paths],"metadata":{...}} on success.
// Exit status: 0 done, 1 player or browser failure, 2 usage, 3 time limit.
// The server listens on 127.0.0.1 only, on a port the system picks, and
// serves nothing but the page, the player's files and the one movie.
import { createServer } from "node:http";
import { readFileSync, readdirSync, mkdirSync } from "node:fs";
import { join, dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const ruffleDir = join(here, "node_modules", "@ruffle-rs", "ruffle");

function usage(msg) {
  process.stderr.write(`play.mjs: ${msg}\n`);
  process.exit(2);
}

function parseArgs(argv) {
  const o = { shots: [], clicks: [], timeout: 40000 };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i];
    const val = argv[i + 1];
    if (val === undefined) usage(`missing value for ${key}`);
    const num = (s) => {
      const n = Number(s);
      if (!Number.isFinite(n) || n < 0) usage(`bad number ${s} for ${key}`);
      return n;
    };
    switch (key) {
      case "--swf": o.swf = resolve(val); break;
      case "--width": o.width = Math.round(num(val)); break;
      case "--height": o.height = Math.round(num(val)); break;
      case "--out": o.out = resolve(val); break;
      case "--shot": o.shots.push(num(val)); break;
      case "--timeout": o.timeout = num(val); break;
      case "--click":
      case "--move":
      case "--down":
      case "--up": {
        const p = val.split(":");
        if (p.length !== 3) usage(`${key} wants T:X:Y, got ${val}`);
        o.clicks.push({ t: num(p[0]), x: num(p[1]), y: num(p[2]), pointer: key.slice(2) });
        break;
      }
      default: usage(`unknown option ${key}`);
    }
  }
  if (!o.swf || !o.width || !o.height || !o.out) usage("--swf, --width, --height and --out are required");
  return o;
}

const opts = parseArgs(process.argv.slice(2));
let movie;
try {
  movie = readFileSync(opts.swf);
} catch (e) {
  usage(`cannot read ${opts.swf}: ${e.message}`);
}
mkdirSync(opts.out, { recursive: true });

const page = `<!doctype html>
<html><head><meta charset="utf-8"><style>
html,body{margin:0;padding:0;overflow:hidden;background:#808080}
#player{display:block;width:${opts.width}px;height:${opts.height}px}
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

const ruffleFiles = new Set(readdirSync(ruffleDir));
const server = createServer((req, res) => {
  const path = new URL(req.url, "http://127.0.0.1").pathname;
  let body = null;
  let type = "application/octet-stream";
  if (path === "/favicon.ico") {
    res.writeHead(204);
    res.end();
    return;
  }
  if (path === "/" || path === "/index.html") {
    body = page;
    type = "text/html; charset=utf-8";
  } else if (path === "/movie.swf") {
    body = movie;
    type = "application/x-shockwave-flash";
  } else if (path.startsWith("/ruffle/")) {
    const name = path.slice("/ruffle/".length);
    if (ruffleFiles.has(name)) {
      body = readFileSync(join(ruffleDir, name));
      if (name.endsWith(".wasm")) type = "application/wasm";
      else if (name.endsWith(".js")) type = "text/javascript";
    }
  }
  if (body === null) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store" });
  res.end(body);
});

let browser = null;
async function shutdown(code) {
  // playwright-core kills the browser it launched when this process exits.
  if (browser) await Promise.race([browser.close().catch(() => {}), sleep(3000)]);
  server.close();
  process.exit(code);
}

const watchdog = setTimeout(() => {
  process.stderr.write(`play.mjs: time limit of ${opts.timeout} ms reached\n`);
  shutdown(3);
}, opts.timeout);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function run() {
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--autoplay-policy=no-user-gesture-required"],
  });
  const context = await browser.newContext({ viewport: { width: opts.width, height: opts.height }, deviceScaleFactor: 1 });
  const tab = await context.newPage();
  tab.on("console", (m) => { if (m.type() === "error") process.stderr.write(`page: ${m.text()}\n`); });
  await tab.goto(url);
  await tab.waitForFunction(() => window.kvState.loaded || window.kvState.error, null, { timeout: opts.timeout, polling: 20 });
  const state = await tab.evaluate(() => window.kvState);
  if (state.error) throw new Error(`player could not load the movie: ${state.error}`);
  const meta = state.metadata || {};
  // The first frame is on screen one frame interval after loading.
  const frameMs = meta.frameRate > 0 ? 1000 / meta.frameRate : 100;
  const start = Date.now() + frameMs + 20;

  const events = [
    ...opts.shots.map((t, i) => ({ t, kind: "shot", i })),
    ...opts.clicks.map((c) => ({ ...c, kind: "pointer" })),
  ].sort((a, b) => a.t - b.t);
  const player = tab.locator("#player");
  const shots = new Array(opts.shots.length);
  for (const ev of events) {
    const wait = start + ev.t - Date.now();
    if (wait > 0) await sleep(wait);
    if (ev.kind === "pointer") {
      if (ev.pointer === "click") {
        await tab.mouse.click(ev.x, ev.y);
      } else {
        await tab.mouse.move(ev.x, ev.y);
        if (ev.pointer === "down") await tab.mouse.down();
        else if (ev.pointer === "up") await tab.mouse.up();
      }
    } else {
      const file = join(opts.out, `shot-${ev.i}.png`);
      await player.screenshot({ path: file, animations: "allow" });
      shots[ev.i] = file;
    }
  }
  process.stdout.write(JSON.stringify({ shots, metadata: meta }) + "\n");
}

run().then(() => { clearTimeout(watchdog); return shutdown(0); }, (e) => {
  process.stderr.write(`play.mjs: ${e && e.message ? e.message : e}\n`);
  clearTimeout(watchdog);
  return shutdown(1);
});
