// Opens the learning portfolio's page in headless chromium and follows its
// links.
//
//   node portfolio_page.mjs --page review.html [--timeout 300000]
//
// The page is served on 127.0.0.1 (a port the system picks) with the files
// of its folder and the folders below it, by exact names; every request for
// another address is refused and listed as "blocked". After the page loaded,
// each link of the page is fetched from the page (as the browser resolves
// it) and its HTTP status recorded.
//
// Prints one JSON line {"title":..., "text":..., "entries":[{"title","href",
// "desc","status"}], "images":[{"src","loaded"}], "scripts":n,
// "consoleErrors":[...], "blocked":[...]}.
// Exit status: 0 done, 1 browser failure, 2 usage, 3 time limit.
import { createServer } from "node:http";
import { readFileSync, statSync } from "node:fs";
import { join, dirname, resolve, basename, sep } from "node:path";
import { launchChromium, runCheck } from "./player_page.mjs";

const opts = { timeout: 300000 };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  const [key, value] = [argv[i], argv[i + 1]];
  if (key === "--page") opts.page = resolve(value);
  else if (key === "--timeout") opts.timeout = Number(value);
  else {
    process.stderr.write(`portfolio_page.mjs: unknown option ${key}\n`);
    process.exit(2);
  }
}
if (!opts.page) {
  process.stderr.write("portfolio_page.mjs: --page is needed\n");
  process.exit(2);
}
const root = dirname(opts.page);

const types = { ".html": "text/html", ".gif": "image/gif", ".kvr": "application/octet-stream" };
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
  const file = resolve(join(root, path));
  let ok = false;
  try {
    ok = (file + sep).startsWith(root + sep) && statSync(file).isFile();
  } catch {}
  if (!ok) {
    res.writeHead(404);
    res.end();
    return;
  }
  const dot = file.lastIndexOf(".");
  res.writeHead(200, { "Content-Type": types[file.slice(dot)] || "application/octet-stream", "Cache-Control": "no-store" });
  res.end(readFileSync(file));
});

async function run(session) {
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = (session.browser = await launchChromium());
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  const blocked = [];
  await context.route((u) => u.origin !== origin, (route) => {
    blocked.push(route.request().url());
    return route.abort();
  });
  const tab = await context.newPage();
  const consoleErrors = [];
  tab.on("console", (m) => { if (m.type() === "error") consoleErrors.push(m.text()); });
  tab.on("pageerror", (e) => consoleErrors.push(String(e)));
  await tab.goto(`${origin}/${encodeURIComponent(basename(opts.page))}`, { waitUntil: "load" });
  const result = await tab.evaluate(async () => {
    const entries = [];
    for (const section of document.querySelectorAll(".entry")) {
      const link = section.querySelector("h2 a");
      const status = (await fetch(link.href)).status;
      entries.push({ title: link.textContent, href: link.getAttribute("href"),
        desc: section.querySelector(".desc").textContent, status });
    }
    const images = [...document.images].map((i) => ({ src: i.getAttribute("src"), loaded: i.complete && i.naturalWidth > 0 }));
    return { title: document.title, text: document.body.innerText, entries, images,
      scripts: document.scripts.length };
  });
  process.stdout.write(JSON.stringify({ ...result, consoleErrors, blocked }) + "\n");
}
runCheck("portfolio_page.mjs", server, opts.timeout, run);
