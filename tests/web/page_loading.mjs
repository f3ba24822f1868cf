// Opens an exported movie's page in a real browser on the machine's own
// clock and reports how it loads: when the page first showed its loading
// sign, what the sign said on each frame drawn while the movie arrived, when
// the page asked for the player and for each script of the movie, when the
// player had the movie, and a screenshot of the player's first picture.
//
//   node page_loading.mjs --page movie.html --width 1400 --height 1100 --out DIR
//                         [--via file|http] [--browser chromium|firefox]
//                         [--shot-after 300] [--timeout 300000]
//
// --via file     open the page as a file:// URL, as a browser opens a page
//                straight from the disk (the default); http serves the page's
//                folder on 127.0.0.1.
// --shot-after   ms of real time after the player had the movie before the
//                screenshot DIR/first.png of the player (default 300).
//
// Before the page, the browser opens a small page of its own from the same
// kind of address (DIR/warm.html, or the server's /kv-warm.html): as a browser
// that is already running, so that the times are the page's own and not the
// browser's start (a fresh firefox takes over a second to draw even a page
// of one line from the disk on a busy machine).
//
// Prints one JSON line (and writes it to DIR/result.json): {"firstFrameMs", "signMs", "signTexts": [...],
// "scripts": [{"src","ms"}], "loadedMs", "playerMs", "shot", "consoleErrors",
// "blocked"}; times in ms after the page's navigation started
// (performance.now()). firstFrameMs is the first frame the page drew, signMs
// the first frame that showed the element #loading (null when none did),
// loadedMs the first frame drawn without it once it had shown (for a page
// without a sign: when the player had the movie), playerMs when the player
// first had a movie. Every request for an
// address outside the page's folder is refused and listed in "blocked".
// Exit status: 0 done, 1 browser or player failure, 2 usage, 3 time limit.
import { createServer } from "node:http";
import { readFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join, dirname, resolve, basename } from "node:path";
import { pathToFileURL } from "node:url";
import { fileInFolder, hideNoticeGiveBox, launchChromium, runCheck, screenshotPatiently, sleep } from "./player_page.mjs";
import { Firefox } from "./firefox_bidi.mjs";

function usage(msg) {
  process.stderr.write(`page_loading.mjs: ${msg}\n`);
  process.exit(2);
}

const opts = { via: "file", browser: "chromium", shotAfter: 300, timeout: 300000 };
{
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i], val = argv[i + 1];
    if (val === undefined) usage(`missing value for ${key}`);
    const num = () => {
      const n = Number(val);
      if (!Number.isFinite(n) || n < 0) usage(`bad number ${val} for ${key}`);
      return n;
    };
    switch (key) {
      case "--page": opts.page = resolve(val); break;
      case "--width": opts.width = Math.round(num()); break;
      case "--height": opts.height = Math.round(num()); break;
      case "--out": opts.out = resolve(val); break;
      case "--shot-after": opts.shotAfter = num(); break;
      case "--timeout": opts.timeout = num(); break;
      case "--via":
        if (val !== "file" && val !== "http") usage(`--via wants file or http, got ${val}`);
        opts.via = val;
        break;
      case "--browser":
        if (val !== "chromium" && val !== "firefox") usage(`--browser wants chromium or firefox, got ${val}`);
        opts.browser = val;
        break;
      default: usage(`unknown option ${key}`);
    }
  }
  if (!opts.page || !opts.width || !opts.height || !opts.out) usage("--page, --width, --height and --out are required");
  try {
    readFileSync(opts.page);
  } catch (e) {
    usage(`cannot read ${opts.page}: ${e.message}`);
  }
  mkdirSync(opts.out, { recursive: true });
}

// The page's folder over http: files by exact names below it, nothing else.
const pageDir = dirname(opts.page);
const warmPage = `<!DOCTYPE html><html><head><meta charset="UTF-8"><title>warm</title>
<style>body { font-family: sans-serif; }</style></head><body><h1>A page before the page</h1>
<progress></progress><span>0 / 1 MB</span></body></html>`;
const server = createServer((req, res) => {
  if (req.url === "/kv-warm.html") {
    res.writeHead(200, { "Content-Type": "text/html", "Cache-Control": "no-store" });
    res.end(warmPage);
    return;
  }
  const file = fileInFolder(pageDir, new URL(req.url, "http://127.0.0.1").pathname);
  let body = null;
  try {
    if (file !== null) body = readFileSync(file);
  } catch {
    body = null;
  }
  if (body === null) {
    res.writeHead(404);
    res.end();
    return;
  }
  const type = file.endsWith(".js") ? "text/javascript" : file.endsWith(".html") ? "text/html" : "application/octet-stream";
  res.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store" });
  res.end(body);
});

// Run in the page before its own scripts. The movie shows on the first
// frame drawn after the loading sign went (a page without a sign: when its
// player had the movie).
function watchLoading() {
  const s = (window.kvPage = { firstFrameMs: null, signMs: null, signTexts: [], scripts: [], loadedMs: null, playerMs: null });
  const frame = () => {
    const now = performance.now();
    if (s.firstFrameMs === null) s.firstFrameMs = now;
    const sign = document.getElementById("loading");
    if (sign && sign.isConnected && sign.getClientRects().length > 0) {
      if (s.signMs === null) s.signMs = now;
      const text = sign.textContent.trim();
      if (s.signTexts[s.signTexts.length - 1] !== text) s.signTexts.push(text);
    } else if (s.signMs !== null && s.loadedMs === null) {
      s.loadedMs = now;
    }
    if (s.loadedMs === null) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  new MutationObserver((records) => {
    for (const r of records)
      for (const node of r.addedNodes)
        if (node.nodeName === "SCRIPT" && node.src) s.scripts.push({ src: node.src, ms: performance.now() });
  }).observe(document, { childList: true, subtree: true });
  window.addEventListener("loadeddata", (e) => {
    // The page's player comes up first on an empty movie (no stage) while
    // the movie arrives: that one is not the movie.
    try {
      const m = e.target.ruffle().metadata;
      if (m && !m.width && !m.height) return;
    } catch (x) {
      /* not the player */
    }
    if (s.playerMs === null) s.playerMs = performance.now();
    if (s.signMs === null && s.loadedMs === null) s.loadedMs = s.playerMs;
  }, true);
}

const playerQuery = "ruffle-embed, ruffle-object, ruffle-player";

// Real time the page may take from its opening to the player having the movie.
const kLoadLimitMs = 240000;

async function waitLoaded(state) {
  const since = Date.now();
  for (;;) {
    const s = await state();
    if (s && s.loadedMs !== null) return s;
    const failed = s && s.signTexts.find((t) => t.startsWith("The movie cannot play"));
    if (failed) throw new Error(failed);
    if (Date.now() - since > kLoadLimitMs) throw new Error(`the player did not have the movie in ${kLoadLimitMs} ms`);
    await sleep(50);
  }
}

async function run(session) {
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const url = opts.via === "file" ? pathToFileURL(opts.page).href : `${origin}/${encodeURIComponent(basename(opts.page))}`;
  const shot = join(opts.out, "first.png");
  let warmUrl = `${origin}/kv-warm.html`;
  if (opts.via === "file") {
    writeFileSync(join(opts.out, "warm.html"), warmPage);
    warmUrl = pathToFileURL(join(opts.out, "warm.html")).href;
  }
  let result;
  if (opts.browser === "firefox") {
    const ff = (session.browser = await Firefox.launch());
    await ff.setViewport(opts.width, opts.height);
    const blocked = await ff.filterRequests((u) => u.startsWith("file:") || u.startsWith(`${origin}/`));
    await ff.navigate(warmUrl);
    await ff.addPreloadScript(watchLoading);
    await ff.navigate(url);
    await waitLoaded(() => ff.evaluate("window.kvPage"));
    await sleep(opts.shotAfter);
    await ff.screenshot(await ff.evaluate(hideNoticeGiveBox), shot);
    result = { ...(await ff.evaluate("window.kvPage")), consoleErrors: ff.consoleErrors, blocked };
  } else {
    const browser = (session.browser = await launchChromium(["--autoplay-policy=no-user-gesture-required"]));
    const context = await browser.newContext({ viewport: { width: opts.width, height: opts.height }, deviceScaleFactor: 1 });
    const blocked = [];
    await context.route((u) => u.protocol !== "file:" && u.origin !== origin, (route) => {
      blocked.push(route.request().url());
      return route.abort();
    });
    const tab = await context.newPage();
    await tab.goto(warmUrl, { waitUntil: "load" });
    await context.addInitScript(watchLoading);
    const consoleErrors = [];
    tab.on("console", (m) => {
      if (m.type() === "error") consoleErrors.push(m.text());
    });
    await tab.goto(url, { waitUntil: "commit" });
    await waitLoaded(() => tab.evaluate(() => window.kvPage));
    await sleep(opts.shotAfter);
    await tab.evaluate(hideNoticeGiveBox);
    await screenshotPatiently(tab.locator(playerQuery).first(), { path: shot, animations: "allow" });
    result = { ...(await tab.evaluate(() => window.kvPage)), consoleErrors, blocked };
  }
  result.shot = shot;
  const line = JSON.stringify(result) + "\n";
  writeFileSync(join(opts.out, "result.json"), line);
  process.stdout.write(line);
}

runCheck("page_loading.mjs", server, opts.timeout, run);
