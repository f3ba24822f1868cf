// Debian's firefox-esr, headless, driven through its own WebDriver BiDi
// remote agent (no driver program of its own: Debian has none, and
// playwright-core's Firefox support asks for commands this Firefox lacks).
// Just what the page checks need: a tab of a given size, a preload script,
// requests filtered by address, evaluating an expression, screenshots of a
// box, and the page's console errors.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import utils from "playwright-core/lib/utilsBundle";

export const kFirefox = "/usr/bin/firefox-esr";

// Nothing of the browser's own goes to the network; sound plays without a click.
const kPrefs = {
  "app.update.enabled": false,
  "app.normandy.enabled": false,
  "browser.shell.checkDefaultBrowser": false,
  "browser.safebrowsing.malware.enabled": false,
  "browser.safebrowsing.phishing.enabled": false,
  "browser.safebrowsing.downloads.enabled": false,
  "datareporting.policy.dataSubmissionEnabled": false,
  "datareporting.healthreport.uploadEnabled": false,
  "toolkit.telemetry.enabled": false,
  "extensions.update.enabled": false,
  "extensions.getAddons.cache.enabled": false,
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "media.autoplay.default": 0,
  "media.autoplay.blocking_policy": 0,
};

export class Firefox {
  // Starts the browser with a profile of its own and opens a BiDi session.
  static async launch() {
    const profile = mkdtempSync(join(tmpdir(), "kelvaro-firefox-"));
    writeFileSync(join(profile, "user.js"),
      Object.entries(kPrefs).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(""));
    const child = spawn(kFirefox, ["--headless", "--no-remote", "--profile", profile, "--remote-debugging-port=0", "about:blank"],
      { stdio: ["ignore", "ignore", "pipe"], env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: "1" } });
    const ff = new Firefox(child, profile);
    const address = await new Promise((resolve, reject) => {
      let text = "";
      child.stderr.on("data", (chunk) => {
        text += chunk;
        const m = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(text);
        if (m) resolve(m[1]);
      });
      child.on("exit", (code) => reject(new Error(`firefox-esr exited with ${code}: ${text.slice(-2000)}`)));
      child.on("error", reject);
    });
    await ff.connect(`${address}/session`);
    await ff.send("session.new", { capabilities: {} });
    const tree = await ff.send("browsingContext.getTree", {});
    ff.context = tree.contexts[0].context;
    return ff;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.consoleErrors = [];
  }

  connect(url) {
    return new Promise((resolve, reject) => {
      this.socket = new utils.ws(url);
      this.socket.on("open", resolve);
      this.socket.on("error", reject);
      this.socket.on("message", (data) => {
        const msg = JSON.parse(String(data));
        if (msg.id !== undefined && this.waiting.has(msg.id)) {
          const { ok, fail } = this.waiting.get(msg.id);
          this.waiting.delete(msg.id);
          if (msg.type === "error") fail(new Error(`${msg.error}: ${msg.message}`));
          else ok(msg.result);
        } else if (msg.type === "event") {
          for (const l of this.listeners) l(msg.method, msg.params);
        }
      });
    });
  }

  send(method, params) {
    const id = this.nextId++;
    return new Promise((ok, fail) => {
      this.waiting.set(id, { ok, fail });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  // The tab's size in CSS pixels, one device pixel each.
  async setViewport(width, height) {
    await this.send("browsingContext.setViewport",
      { context: this.context, viewport: { width, height }, devicePixelRatio: 1 });
  }

  // Requests whose URL allowed(url) refuses fail and are listed in the result.
  async filterRequests(allowed) {
    const blocked = [];
    this.listeners.push((method, p) => {
      if (method !== "network.beforeRequestSent" || !p.isBlocked) return;
      const request = p.request.request;
      if (allowed(p.request.url)) this.send("network.continueRequest", { request }).catch(() => {});
      else {
        blocked.push(p.request.url);
        this.send("network.failRequest", { request }).catch(() => {});
      }
    });
    this.listeners.push((method, p) => {
      if (method === "log.entryAdded" && p.level === "error") this.consoleErrors.push(p.text);
    });
    await this.send("session.subscribe", { events: ["network.beforeRequestSent", "log.entryAdded"] });
    await this.send("network.addIntercept", { phases: ["beforeRequestSent"], contexts: [this.context] });
    return blocked;
  }

  async addPreloadScript(fn) {
    await this.send("script.addPreloadScript", { functionDeclaration: String(fn) });
  }

  async navigate(url) {
    await this.send("browsingContext.navigate", { context: this.context, url, wait: "complete" });
  }

  // The value of a JavaScript expression (JSON-able) in the page.
  async evaluate(expression) {
    const r = await this.send("script.evaluate", {
      expression: `(async () => JSON.stringify(await (${expression})))()`,
      target: { context: this.context }, awaitPromise: true, resultOwnership: "none",
    });
    if (r.type === "exception") throw new Error(`page script failed: ${r.exceptionDetails.text}`);
    return r.result.value === undefined ? undefined : JSON.parse(r.result.value);
  }

  // A PNG of the box (CSS pixels of the viewport).
  async screenshot(box, path) {
    const r = await this.send("browsingContext.captureScreenshot", {
      context: this.context, origin: "viewport",
      clip: { type: "box", x: box.x, y: box.y, width: box.width, height: box.height },
    });
    writeFileSync(path, Buffer.from(r.data, "base64"));
  }

  async close() {
    try {
      await Promise.race([this.send("browser.close", {}), new Promise((r) => setTimeout(r, 3000))]);
    } catch { /* already gone */ }
    this.socket?.close();
    if (this.child.exitCode === null) {
      const exited = new Promise((r) => this.child.once("exit", r));
      const timer = setTimeout(() => this.child.kill("SIGKILL"), 3000);
      await exited;
      clearTimeout(timer);
    }
    rmSync(this.profile, { recursive: true, force: true });
  }
}
