// Copies the SWF player of the exported pages from its npm package into the
// program folder, in the form the pages carry:
//
// - ruffle.js, with our module loader (module_loader.js) in front of it, and
//   the one core chunk that today's browsers run;
// - its wasm module, gzip-compressed and held as base64 text in a script
//   (NAME.wasm.js), which a page can load from a web server and straight
//   from the disk alike (opened from the disk, a browser lets no page script
//   read a file); the loader unpacks it with the browser's
//   DecompressionStream when the player fetches NAME.wasm;
// - the licence files.
//
// The package holds two builds of the player: one that needs the WebAssembly
// extensions every current browser has (bulk memory, SIMD, reference types,
// sign extension, non-trapping float-to-int) and a plain one for browsers
// without them. Only the first is copied.
//
//   node copy_player.mjs <package folder> <output folder>
//   node copy_player.mjs --list <package folder>     (prints the output names)
import { readdirSync, readFileSync, writeFileSync, mkdirSync, renameSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const args = process.argv.slice(2);
const listOnly = args[0] === "--list";
const [from, to] = listOnly ? [args[1], null] : args;
if (!from || (!listOnly && !to)) {
  process.stderr.write("usage: node copy_player.mjs <package folder> <output folder>\n"
    + "       node copy_player.mjs --list <package folder>\n");
  process.exit(2);
}

function fail(message) {
  process.stderr.write(`copy_player.mjs: ${message}\n`);
  process.exit(1);
}

// The wasm module and core chunk that ruffle.js loads when the browser has
// every extension: it picks them with `extensions ? chunk A : chunk B` and
// `extensions ? new URL(a(M1)) : new URL(a(M2))`, where a(M) is the module
// that names the wasm file.
function extensionBuild(player) {
  const chunk = /\?\w\.e\((\d+)\)\.then\(\(\)=>\w\(\d+\)\):\w\.e\((\d+)\)/.exec(player);
  const module = /\?new URL\(\w\((\d+)\),\w\.b\):new URL\(\w\((\d+)\),\w\.b\)/.exec(player);
  const chunkNames = /"core\.ruffle\."\+\{([^}]*)\}\[\w\]\+"\.js"/.exec(player);
  if (!chunk || !module || !chunkNames)
    fail("ruffle.js does not choose between its two builds as this script expects; update the script for this player version");
  const chunkHash = new RegExp(`(?:^|,)${chunk[1]}:"([0-9a-f]+)"`).exec(chunkNames[1]);
  const wasm = new RegExp(`[,{]${module[1]}\\(\\w,\\w,\\w\\)\\{\\w\\.exports=\\w\\.p\\+"([0-9a-f]+\\.wasm)"\\}`).exec(player);
  if (!chunkHash || !wasm)
    fail("the names of the player's extension build cannot be found in ruffle.js");
  return { chunk: `core.ruffle.${chunkHash[1]}.js`, wasm: wasm[1] };
}

const player = (() => {
  try {
    return readFileSync(join(from, "ruffle.js"), "utf8");
  } catch {
    fail(`no ruffle.js in ${from}`);
  }
})();
const build = extensionBuild(player);
const licences = readdirSync(from).filter((name) => name.startsWith("LICENSE")).sort();
const outputs = ["ruffle.js", build.chunk, `${build.wasm}.js`, ...licences];
if (listOnly) {
  process.stdout.write(outputs.join("\n") + "\n");
  process.exit(0);
}

// Written through a temporary name, so that a stopped build leaves no half file.
function write(name, bytes) {
  const tmp = join(to, `.${name}.tmp`);
  writeFileSync(tmp, bytes);
  renameSync(tmp, join(to, name));
}

mkdirSync(to, { recursive: true });
// Files of an older player version, or of an older form, go.
for (const old of readdirSync(to))
  if (!outputs.includes(old)) rmSync(join(to, old), { force: true, recursive: true });

const loader = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "module_loader.js"), "utf8")
  .replace("@WASM_NAME@", build.wasm);
write("ruffle.js", loader + "\n" + player);
write(build.chunk, readFileSync(join(from, build.chunk)));
const packed = gzipSync(readFileSync(join(from, build.wasm)), { level: 9 });
write(`${build.wasm}.js`, `// ${build.wasm}, gzip-compressed, as base64 text: ruffle.js's module loader unpacks it.\n`
  + `window.kelvaroPlayerModule = "${packed.toString("base64")}";\n`);
for (const name of licences) write(name, readFileSync(join(from, name)));
