// Parses an SWF file with swf-parser (an independent reader, test use only)
// and prints the movie as JSON on stdout. Each tag gets a "typeName" beside
// swf-parser's own numeric "type" (its enum, not the SWF tag code).
// Exit status: 0 parsed, 1 parse failure, 2 usage or unreadable file.
import { readFileSync } from "node:fs";
import { parseSwf, swf } from "swf-parser";

const file = process.argv[2];
if (!file || process.argv.length !== 3) {
  process.stderr.write("usage: node parse.mjs <file.swf>\n");
  process.exit(2);
}

let bytes;
try {
  bytes = readFileSync(file);
} catch (e) {
  process.stderr.write(`cannot read ${file}: ${e.message}\n`);
  process.exit(2);
}

function nameTags(tags) {
  for (const tag of tags) {
    tag.typeName = swf.TagType[tag.type];
    if (Array.isArray(tag.tags)) nameTags(tag.tags);
  }
}

let movie;
try {
  movie = parseSwf(new Uint8Array(bytes));
  nameTags(movie.tags);
} catch (e) {
  process.stderr.write(`swf-parser failed: ${e && e.message ? e.message : e}\n`);
  process.exit(1);
}

const replacer = (key, value) => {
  if (typeof value === "bigint") return value.toString();
  if (value instanceof Uint8Array) return Buffer.from(value).toString("base64");
  return value;
};
process.stdout.write(JSON.stringify(movie, replacer) + "\n");
