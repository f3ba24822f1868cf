// Opens an exported animated GIF's HTML page in headless chromium and saves
// screenshots of the page's picture.
//
//   node gif_page.mjs --page page.html --width 800 --height 600 --out DIR
//                     --shot 500 --shot 4000 [--timeout 300000]
//
// The page is served on 127.0.0.1 (a port the system picks) with the files
// of its own folder only; every request for another address is refused and
// listed as "blocked". --shot T saves DIR/shot-<n>.png of the <img> element
// T ms after the picture finished loading. A screenshot the browser has not
// delivered within 5 s is asked for again (see screenshotPatiently); "taken"
// gives the ms, counted like T, at which each shot's picture arrived.
//
// Prints one JSON line {"shots":[paths],"taken":[ms],"naturalWidth":w,
// "naturalHeight":h,"consoleErrors":[...],"blocked":[...]}.
// Exit status: 0 done, 1 browser or picture failure, 2 usage, 3 time limit.
import { createServer } from "node:http";
import { readFileSync, readdirSync, mkdirSync } from "node:fs";
import { join, dirname, resolve, basename } from "node:path";
import { launchChromium, runCheck, screenshotPatiently, sleep } from "./player_page.mjs";

const opts = { shots: [], timeout: 300000, width: 800, height: 600 };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  const [key, value] = [argv[i], argv[i + 1]];
  if (key === "--page") opts.page = resolve(value);
  else if (key === "--out") opts.out = resolve(value);
  else if (key === "--shot") opts.shots.push(Number(value));
  else if (key === "--width") opts.width = Number(value);
  else if (key === "--height") opts.height = Number(value);
  else if (key === "--timeout") opts.timeout = Number(value);
  else {
    process.stderr.write(`gif_page.mjs: unknown option ${key}\n`);
    process.exit(2);
  }
}
if (!opts.page || !opts.out) {
  process.stderr.write("gif_page.mjs: --page and --out are needed\n");
  process.exit(2);
}
mkdirSync(opts.out, { recursive: true });
const pageDir = dirname(opts.page);

const types = { ".html": "text/html", ".htm": "text/html", ".gif": "image/gif" };
const server = createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname.slice(1));
  // Only a file of the page's own folder, named exactly.
  if (name.includes("/") || !readdirSync(pageDir).includes(name)) {
    res.writeHead(404);
    res.end();
    return;
  }
  const dot = name.lastIndexOf(".");
  res.writeHead(200, { "Content-Type": types[name.slice(dot)] || "application/octet-stream", "Cache-Control": "no-store" });
  res.end(readFileSync(join(pageDir, name)));
});

async function run(session) {
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = (session.browser = await launchChromium());
  const context = await browser.newContext({ viewport: { width: opts.width, height: opts.height }, deviceScaleFactor: 1 });
  const blocked = [];
  await context.route((u) => u.origin !== origin, (route) => {
    blocked.push(route.request().url());
    return route.abort();
  });
  const tab = await context.newPage();
  const consoleErrors = [];
  tab.on("console", (m) => { if (m.type() === "error") consoleErrors.push(m.text()); });
  await tab.goto(`${origin}/${encodeURIComponent(basename(opts.page))}`);
  const img = tab.locator("img").first();
  await tab.waitForFunction(() => { const i = document.images[0]; return i && i.complete; }, null, { timeout: opts.timeout, polling: 20 });
  const size = await img.evaluate((i) => [i.naturalWidth, i.naturalHeight]);
  if (!size[0]) {
    throw new Error("the picture did not load");
  }
  // The page's picture where the image is: an element's own screenshot
  // first waits for the element to stand still over two animation frames,
  // which a loaded machine was seen to hold off past the timeout.
  const box = await img.boundingBox();
  if (!box) {
    throw new Error("the picture is not shown");
  }
  const start = Date.now();
  const shots = [];
  const taken = [];
  for (let n = 0; n < opts.shots.length; ++n) {
    const wait = opts.shots[n] - (Date.now() - start);
    if (wait > 0) await sleep(wait);
    const file = join(opts.out, `shot-${n}.png`);
    await screenshotPatiently(tab, { path: file, clip: box, animations: "allow" }, 5000);
    taken.push(Date.now() - start);
    shots.push(file);
  }
  process.stdout.write(JSON.stringify({ shots, taken, naturalWidth: size[0], naturalHeight: size[1], consoleErrors, blocked }) + "\n");
}
runCheck("gif_page.mjs", server, opts.timeout, run);
