// Plays one SWF file with the Ruffle player in headless chromium and saves
// screenshots of the player area.
//
//   node play.mjs --swf movie.swf --width 200 --height 100 --out DIR
//                 --shot 0 --shot 500 [--click 800:20:90] [--timeout 300000]
//   node play.mjs --page page.html --width 800 --height 600 --out DIR --shot 500
//                 [--via file]
//
// --page FILE     open an HTML page (an exported movie's page) instead of a
//                 page of our own: it is served with the files of its folder
//                 and the folders below it; every request for another address
//                 is refused and listed as "blocked", so the page gets nothing
//                 from the network. --width and --height are the window; the
//                 shots show the player the page made. The output adds the
//                 page's "title" and "text" (its visible text).
// --via file      with --page: open the page as a file:// URL, as a browser
//                 opens a page straight from the disk (no server; the
//                 browser's usual limits on such pages apply).
// --shot T        save DIR/shot-<n>.png (n counts from 0 in the order given)
//                 T ms after the first rendered frame, that is one frame
//                 interval after the player reported the movie loaded.
// --click T:X:Y   press the left button at stage pixel X,Y at time T.
// --move T:X:Y    move the pointer to X,Y at time T (hovering).
// --down T:X:Y    move to X,Y and press the left button there, holding it.
// --up T:X:Y      move to X,Y and release the left button there.
// --type T:TEXT   type the text on the keyboard at time T (into whatever has
//                 the focus, such as a text field clicked before).
// --timeout MS    the whole run, browser start included; default 300000. It
//                 only guards against a hang: the times above are the page's
//                 own clock, which stands still while the machine is slow.
// --browser NAME  chromium (the default) or firefox: with --page, Debian's
//                 firefox-esr instead (shots only, no pointer or keys).
//
// Prints one JSON line {"shots":[paths],"metadata":{...},"consoleErrors":[...],
// "requests":[paths]} on success (with --page also "loadedMs": when the
// player reported the movie loaded, in ms after the page's navigation
// started); "requests" lists, in order, the paths of
// the server's own origin that the movie asked for (links it opened), other
// than the page, the player and the movie.
// Exit status: 0 done, 1 player or browser failure, 2 usage, 3 time limit.
// The server listens on 127.0.0.1 only, on a port the system picks, and
// serves nothing but the page, the player's files and the one movie (with
// --page: the files of the page's folder).
import { createServer } from "node:http";
import { readFileSync, readdirSync, mkdirSync } from "node:fs";
import { join, dirname, resolve, basename } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { fileInFolder, hideNoticeGiveBox, launchChromium, playerPage, runCheck, screenshotPatiently, sleep, streamsSound } from "./player_page.mjs";
import { Firefox } from "./firefox_bidi.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const ruffleDir = join(here, "node_modules", "@ruffle-rs", "ruffle");

function usage(msg) {
  process.stderr.write(`play.mjs: ${msg}\n`);
  process.exit(2);
}

function parseArgs(argv) {
  const o = { shots: [], clicks: [], timeout: 300000, via: "http", browser: "chromium" };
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
      case "--page": o.page = resolve(val); break;
      case "--width": o.width = Math.round(num(val)); break;
      case "--height": o.height = Math.round(num(val)); break;
      case "--out": o.out = resolve(val); break;
      case "--shot": o.shots.push(num(val)); break;
      case "--timeout": o.timeout = num(val); break;
      case "--browser":
        if (val !== "chromium" && val !== "firefox") usage(`--browser wants chromium or firefox, got ${val}`);
        o.browser = val;
        break;
      case "--via":
        if (val !== "http" && val !== "file") usage(`--via wants http or file, got ${val}`);
        o.via = val;
        break;
      case "--click":
      case "--move":
      case "--down":
      case "--up": {
        const p = val.split(":");
        if (p.length !== 3) usage(`${key} wants T:X:Y, got ${val}`);
        o.clicks.push({ t: num(p[0]), x: num(p[1]), y: num(p[2]), pointer: key.slice(2) });
        break;
      }
      case "--type": {
        const at = val.indexOf(":");
        if (at < 1) usage(`--type wants T:TEXT, got ${val}`);
        o.clicks.push({ t: num(val.slice(0, at)), text: val.slice(at + 1), pointer: "type" });
        break;
      }
      default: usage(`unknown option ${key}`);
    }
  }
  if (!o.swf === !o.page) usage("one of --swf and --page is required");
  if (!o.width || !o.height || !o.out) usage("--width, --height and --out are required");
  if (o.via === "file" && !o.page) usage("--via file needs --page");
  if (o.browser === "firefox" && (!o.page || o.clicks.length)) usage("--browser firefox takes --page and shots only");
  return o;
}

const opts = parseArgs(process.argv.slice(2));
let movie = null;
try {
  if (opts.swf) movie = readFileSync(opts.swf);
  else readFileSync(opts.page);
} catch (e) {
  usage(`cannot read ${opts.swf || opts.page}: ${e.message}`);
}
mkdirSync(opts.out, { recursive: true });
// The movie played: the one given, or the page's own (the movie of its name
// beside it); none found counts as streaming sound.
function movieBytes() {
  if (movie) return movie;
  try {
    return readFileSync(join(dirname(opts.page), basename(opts.page).replace(/\.[^.]*$/, "") + ".swf"));
  } catch {
    return new Uint8Array([0]);
  }
}
// --page: the page's folder, served by exact file names below it.
const pageDir = opts.page ? dirname(opts.page) : null;
const pageName = opts.page ? basename(opts.page) : null;

function typeOf(name) {
  if (name.endsWith(".wasm")) return "application/wasm";
  if (name.endsWith(".js") || name.endsWith(".mjs")) return "text/javascript";
  if (name.endsWith(".html") || name.endsWith(".htm")) return "text/html";
  if (name.endsWith(".swf")) return "application/x-shockwave-flash";
  return "application/octet-stream";
}

const page = playerPage(opts.width, opts.height);

const ruffleFiles = new Set(readdirSync(ruffleDir));
const requests = [];
const server = createServer((req, res) => {
  const path = new URL(req.url, "http://127.0.0.1").pathname;
  if (!pageDir && path !== "/" && path !== "/index.html" && path !== "/movie.swf" && path !== "/favicon.ico"
      && !path.startsWith("/ruffle/"))
    requests.push(path);
  let body = null;
  let type = "application/octet-stream";
  if (path === "/favicon.ico") {
    res.writeHead(204);
    res.end();
    return;
  }
  if (pageDir) {
    const file = fileInFolder(pageDir, path);
    if (file !== null) {
      try {
        body = readFileSync(file);
        type = typeOf(file);
      } catch {
        body = null;
      }
    }
  } else if (path === "/" || path === "/index.html") {
    body = page;
    type = "text/html; charset=utf-8";
  } else if (path === "/movie.swf") {
    body = movie;
    type = "application/x-shockwave-flash";
  } else if (path.startsWith("/ruffle/")) {
    const name = path.slice("/ruffle/".length);
    if (ruffleFiles.has(name)) {
      body = readFileSync(join(ruffleDir, name));
      type = typeOf(name);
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

// Run in the page before its own scripts: the page's player reports its
// movie through events on its element.
function watchPagePlayer() {
  window.kvState = { loaded: false, error: null };
  // An exported page first brings its player up on an empty movie (no
  // stage) while the movie arrives: that one is not the movie.
  const emptyStage = (e) => {
    try {
      const m = e.target.ruffle().metadata;
      return !!m && !m.width && !m.height;
    } catch (x) {
      return false; // not the player
    }
  };
  window.addEventListener("loadeddata", (e) => {
    if (!window.kvState.loaded && !emptyStage(e)) window.kvState.loaded = performance.now();
  }, true);
  window.addEventListener("loadedmetadata", (e) => {
    if (!emptyStage(e)) try { window.kvState.metadata = e.target.ruffle().metadata; } catch (x) { /* not the player */ }
  }, true);
}

// Real time the player may take to load the movie once the page is there.
const kLoadLimitMs = 60000;

async function run(session) {
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const url = !pageDir ? `${origin}/index.html`
    : opts.via === "file" ? pathToFileURL(opts.page).href : `${origin}/${encodeURIComponent(pageName)}`;
  if (opts.browser === "firefox") return runFirefox(session, origin, url);
  const browser = (session.browser = await launchChromium(["--autoplay-policy=no-user-gesture-required"]));
  const context = await browser.newContext({ viewport: { width: opts.width, height: opts.height }, deviceScaleFactor: 1 });
  const blocked = [];
  if (pageDir) {
    // Nothing leaves the machine.
    await context.route((u) => u.protocol !== "file:" && u.origin !== origin, (route) => {
      blocked.push(route.request().url());
      return route.abort();
    });
    await context.addInitScript(watchPagePlayer);
  }
  // The page's clock is ours: it stands still but where it is moved on, so
  // the movie's time (timers, animation frames, performance.now) passes only
  // as the script says, and every shot and pointer event lands on the movie
  // time it names however slowly the machine runs the browser. A movie that
  // streams sound keeps to the audio clock instead, which only real time
  // moves: it plays in real time.
  const ownClock = !streamsSound(movieBytes());
  if (ownClock) {
    await context.clock.install();
    await context.clock.pauseAt(Date.now() + 1000);
  }
  const tab = await context.newPage();
  const consoleErrors = [];
  tab.on("console", (m) => {
    if (m.type() !== "error") return;
    consoleErrors.push(m.text());
    process.stderr.write(`page: ${m.text()}\n`);
  });
  await tab.goto(url);
  // Loading (fetches, compiling the player) goes on in real time; the page's
  // clock steps one animation frame at a time meanwhile. The browser at
  // times never finishes loading the player (seen on an idle machine too):
  // such a run ends after a minute, and the caller tries again, rather than
  // waiting for the whole run's limit.
  let state;
  const loadingSince = Date.now();
  for (;;) {
    state = await tab.evaluate(() => window.kvState);
    if (state.loaded || state.error) break;
    if (Date.now() - loadingSince > kLoadLimitMs) throw new Error(`the player did not load the movie in ${kLoadLimitMs} ms`);
    if (ownClock) await tab.clock.runFor(16);
    await sleep(ownClock ? 5 : 20);
  }
  if (state.error) throw new Error(`player could not load the movie: ${state.error}`);
  const meta = state.metadata || {};
  // The first frame is on screen one frame interval after loading.
  const frameMs = meta.frameRate > 0 ? 1000 / meta.frameRate : 100;
  const start = state.loaded + frameMs + 20;
  const pageNow = () => tab.evaluate(() => performance.now());

  const events = [
    ...opts.shots.map((t, i) => ({ t, kind: "shot", i })),
    ...opts.clicks.map((c) => ({ ...c, kind: "pointer" })),
  ].sort((a, b) => a.t - b.t);
  const player = pageDir ? tab.locator("ruffle-embed, ruffle-object, ruffle-player").first() : tab.locator("#player");
  if (pageDir) {
    // As in our own page: no notice over the movie on a software renderer.
    await player.evaluate((p) => {
      if (!p.shadowRoot) return;
      const hide = document.createElement("style");
      hide.textContent = "#hardware-acceleration-modal{display:none !important}";
      p.shadowRoot.appendChild(hide);
    });
  }
  const shots = new Array(opts.shots.length);
  const box = (await player.boundingBox()) || { x: 0, y: 0 };
  for (const ev of events) {
    const wait = Math.round(start + ev.t - (await pageNow()));
    if (wait > 0) await (ownClock ? tab.clock.runFor(wait) : sleep(wait));
    if (ev.kind === "pointer") {
      // Stage pixels from the player's top-left corner.
      const x = box.x + ev.x, y = box.y + ev.y;
      if (ev.pointer === "type") {
        await tab.keyboard.type(ev.text, { delay: 40 });
        continue;
      }
      if (ev.pointer === "click") {
        await tab.mouse.click(x, y);
      } else {
        await tab.mouse.move(x, y);
        if (ev.pointer === "down") await tab.mouse.down();
        else if (ev.pointer === "up") await tab.mouse.up();
      }
    } else {
      const file = join(opts.out, `shot-${ev.i}.png`);
      await screenshotPatiently(player, { path: file, animations: "allow" });
      shots[ev.i] = file;
    }
  }
  const result = { shots, metadata: meta, consoleErrors, requests };
  if (pageDir) {
    result.loadedMs = state.loaded;
    result.title = await tab.title();
    result.text = await tab.evaluate(() => document.body.innerText);
    result.blocked = blocked;
  }
  process.stdout.write(JSON.stringify(result) + "\n");
}

// The page in firefox-esr: the same checks as above, shots only.
async function runFirefox(session, origin, url) {
  const ff = (session.browser = await Firefox.launch());
  await ff.setViewport(opts.width, opts.height);
  const blocked = await ff.filterRequests((u) => u.startsWith("file:") || u.startsWith(`${origin}/`));
  await ff.addPreloadScript(watchPagePlayer);
  await ff.navigate(url);
  let state = null;
  for (;;) {
    state = await ff.evaluate("window.kvState");
    if (state && (state.loaded || state.error)) break;
    await sleep(20);
  }
  if (!state.loaded) throw new Error(`player could not load the movie: ${state.error}`);
  const meta = state.metadata || {};
  const frameMs = meta.frameRate > 0 ? 1000 / meta.frameRate : 100;
  const start = Date.now() + frameMs + 20;
  const box = await ff.evaluate(hideNoticeGiveBox);
  const shots = new Array(opts.shots.length);
  const order = opts.shots.map((t, i) => ({ t, i })).sort((a, b) => a.t - b.t);
  for (const ev of order) {
    const wait = start + ev.t - Date.now();
    if (wait > 0) await sleep(wait);
    const file = join(opts.out, `shot-${ev.i}.png`);
    await ff.screenshot(box, file);
    shots[ev.i] = file;
  }
  const result = { shots, metadata: meta, consoleErrors: ff.consoleErrors, requests, loadedMs: state.loaded };
  result.title = await ff.evaluate("document.title");
  result.text = await ff.evaluate("document.body.innerText");
  result.blocked = blocked;
  process.stdout.write(JSON.stringify(result) + "\n");
}

runCheck("play.mjs", server, opts.timeout, run);
