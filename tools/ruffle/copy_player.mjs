// Copies the SWF player of the exported pages from its npm package into the
// program folder, and writes beside each of its wasm modules a script that
// holds the module's bytes (NAME.wasm.js), for pages opened straight from the
// disk, where the browser lets no page script read a file.
//
//   node copy_player.mjs <package folder> <output folder>
//
// Copied: ruffle.js, its core.ruffle.*.js chunks, the wasm modules and the
// licence files; source maps and the package's own notes are left out.
import { readdirSync, readFileSync, writeFileSync, mkdirSync, renameSync, rmSync } from "node:fs";
import { join } from "node:path";

const [from, to] = process.argv.slice(2);
if (!from || !to) {
  process.stderr.write("usage: node copy_player.mjs <package folder> <output folder>\n");
  process.exit(2);
}

// Written through a temporary name, so that a stopped build leaves no half file.
function write(name, bytes) {
  const tmp = join(to, `.${name}.tmp`);
  writeFileSync(tmp, bytes);
  renameSync(tmp, join(to, name));
}

mkdirSync(to, { recursive: true });
const wanted = (name) =>
  name === "ruffle.js" || /^core\.ruffle\.[0-9a-f]+\.js$/.test(name) || name.endsWith(".wasm") || name.startsWith("LICENSE");
const names = readdirSync(from).filter(wanted);
if (!names.includes("ruffle.js")) {
  process.stderr.write(`copy_player.mjs: no ruffle.js in ${from}\n`);
  process.exit(1);
}
// Files of an older player version go.
for (const old of readdirSync(to))
  if (!names.includes(old) && !names.includes(old.replace(/\.js$/, ""))) rmSync(join(to, old), { force: true });
for (const name of names) {
  const bytes = readFileSync(join(from, name));
  write(name, bytes);
  if (name.endsWith(".wasm")) {
    const text = `// ${name} as base64 text; the page's loader takes it from here when it is opened from the disk.\n`
      + `(window.kelvaroPlayerFiles = window.kelvaroPlayerFiles || {})[${JSON.stringify(name)}] = "${bytes.toString("base64")}";\n`;
    write(`${name}.js`, text);
  }
}
