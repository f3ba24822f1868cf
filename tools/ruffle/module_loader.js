// Kelvaro's module loader for the page player (put in front of ruffle.js by
// tools/ruffle/copy_player.mjs). The player's wasm module is not shipped as
// a file of its own but as a script beside ruffle.js (NAME.wasm.js) holding
// it gzip-compressed as base64 text, which a page may load from a web server
// and straight from the disk alike. When the player fetches NAME.wasm, this
// loads that script and answers with the unpacked module, streamed through
// the browser's DecompressionStream so that compiling starts at once.
(function () {
  "use strict";
  var wasmName = "@WASM_NAME@";
  if (typeof window === "undefined" || typeof window.fetch !== "function" || window.kelvaroModuleLoader)
    return;
  window.kelvaroModuleLoader = true;
  var nextFetch = window.fetch;

  function loadScript(src) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement("script");
      script.src = src;
      script.onload = function () {
        script.remove();
        var text = window.kelvaroPlayerModule;
        delete window.kelvaroPlayerModule;
        if (typeof text === "string" && text.length > 0) resolve(text);
        else reject(new TypeError("The player's module " + src + " is empty."));
      };
      script.onerror = function () {
        script.remove();
        reject(new TypeError("The player's module " + src + " is missing."));
      };
      (document.head || document.documentElement).appendChild(script);
    });
  }

  function unpacked(text) {
    if (typeof DecompressionStream !== "function")
      throw new TypeError("This browser is too old to play the movie (it cannot unpack the player).");
    var bytes;
    if (typeof Uint8Array.fromBase64 === "function") {
      bytes = Uint8Array.fromBase64(text);
    } else {
      var binary = atob(text);
      bytes = new Uint8Array(binary.length);
      for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    }
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
    return new Response(stream, { headers: { "Content-Type": "application/wasm" } });
  }

  window.fetch = function (input, init) {
    var href = typeof input === "string" ? input : input && input.url !== undefined ? input.url : String(input);
    var url = null;
    try {
      url = new URL(href, document.baseURI);
    } catch (e) {
      url = null;
    }
    if (!url || url.pathname.slice(url.pathname.lastIndexOf("/") + 1) !== wasmName)
      return nextFetch.call(window, input, init);
    url.search = "";
    url.hash = "";
    return loadScript(url.href + ".js").then(unpacked);
  };
})();
