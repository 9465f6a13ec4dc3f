// The core's side of the page, inside the WebAssembly module, which runs in a Web Worker:
// the form's calls of the operations, and kestrane-cli's commands on in-memory files for
// scripts, asked for by the page's bridge (bridge.js) in messages, one at a time.
//   page -> worker  {id, call, request, files, language}  a form's call: call "describe",
//                   "make", "fits" or "palette", request its choices, files {rom, picture,
//                   palette} each {name, bytes}; its result is the core's answer, with the
//                   files it made as result.files {image, preview, bps, ips, palette}
//   page -> worker  {id, argv, files, language}     run a command ('ru' words errors in Russian)
//   worker -> page  {id, decode: [names]}           these files are pictures for the browser
//   page -> worker  {id, pictures: {name: picture}} their pixels {width, height, rgba} or {failure}
//   worker -> page  {id, result}                    {status, stdout, stderr, files}, or the answer
//   worker -> page  {ready: true} or {failed: text} once, when the module has started or not
// Each command gets a fresh folder of the in-memory file system holding the given files, and
// may write there alone: the rest of the file system, the payload included, is read-only.
// Under node (the build), the module writes the page's data instead: the texts of both
// languages, the console's colours and the size limits, into the file KESTRANE_PAGE_DATA.
(function () {
  'use strict';
  var inWorker = typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope;
  var underNode = !inWorker && typeof process === 'object' && process.versions && process.versions.node;
  var runs = 0;
  Module['print'] = function () {};
  Module['printErr'] = function (text) { if (typeof console !== 'undefined') console.warn(text); };

  function json(pointer) { return JSON.parse(UTF8ToString(pointer)); }

  function pageData() {
    return {texts: {en: json(_kestrane_web_texts(0)), ru: json(_kestrane_web_texts(1))},
            consoleColours: json(_kestrane_web_console_colours()), limits: json(_kestrane_web_limits())};
  }

  function copyIn(bytes) {
    var pointer = _malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, pointer);
    return pointer;
  }

  // Files the core wants the browser to decode (PNG, JPEG, GIF within the readers' limit).
  function picturesWanted(files) {
    return Object.keys(files).filter(function (name) {
      var pointer = copyIn(files[name]);
      var wanted = _kestrane_web_should_decode(pointer, files[name].length);
      _free(pointer);
      return wanted;
    });
  }

  function addPicture(bytes, picture) {
    var at = copyIn(bytes);
    var pixels = picture.rgba ? copyIn(picture.rgba) : 0;
    var failure = allocateUTF8(picture.failure || '');
    _kestrane_web_add_picture(at, bytes.length, pixels ? picture.width : 0, pixels ? picture.height : 0,
                              pixels, failure);
    _free(at);
    if (pixels) _free(pixels);
    _free(failure);
  }

  // Every file under folder, by its name relative to it.
  function listFiles(folder, prefix, into) {
    FS.readdir(folder).forEach(function (entry) {
      if (entry === '.' || entry === '..') return;
      var path = folder + '/' + entry;
      var mode = FS.stat(path).mode;
      if (FS.isDir(mode)) listFiles(path, prefix + entry + '/', into);
      else if (FS.isFile(mode)) into[prefix + entry] = FS.readFile(path);
    });
    return into;
  }

  function removeTree(path) {
    if (!FS.isDir(FS.stat(path).mode)) {
      FS.unlink(path);
      return;
    }
    FS.readdir(path).forEach(function (entry) {
      if (entry !== '.' && entry !== '..') removeTree(path + '/' + entry);
    });
    FS.rmdir(path);
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  // The folders outside a command's own: read-only while it runs, so that an output named
  // outside its folder (--output ../x.bin, /kestrane/int.dll) is refused by the file system
  // as on a desktop, and no call leaves a file behind for the next.
  var SEALED = ['/', '/tmp', '/home', '/home/web_user', '/dev', '/run'];
  function seal(sealed) {
    SEALED.forEach(function (path) {
      try { FS.chmod(path, sealed ? 0x16D : 0x1FF); } catch (e) { /* not in this build */ }
    });
  }

  function runNow(argv, inputs, language) {
    var folder = '/run/' + (++runs);
    seal(false);
    FS.mkdirTree(folder);
    var pointers = [];
    try {
      Object.keys(inputs).forEach(function (name) {
        var slash = name.lastIndexOf('/');
        if (slash > 0) FS.mkdirTree(folder + '/' + name.slice(0, slash));
        FS.writeFile(folder + '/' + name, inputs[name]);
      });
      FS.chdir(folder);
      seal(true);
      pointers = argv.map(function (arg) { return allocateUTF8(arg); });
      var list = _malloc(4 * Math.max(1, pointers.length));
      pointers.forEach(function (pointer, i) { HEAPU32[(list >> 2) + i] = pointer; });
      pointers.push(list);
      var status = _kestrane_web_run(language === 'ru' ? 1 : 0, argv.length, list);
      var result = {status: status, stdout: UTF8ToString(_kestrane_web_stdout()),
                    stderr: UTF8ToString(_kestrane_web_stderr()), files: {}};
      var after = listFiles(folder, '', {});
      Object.keys(after).forEach(function (name) {
        if (!(name in inputs) || !sameBytes(inputs[name], after[name])) result.files[name] = after[name];
      });
      return result;
    } finally {
      pointers.forEach(function (pointer) { _free(pointer); });
      seal(false);
      FS.chdir('/');
      removeTree(folder);
      _kestrane_web_clear_pictures();
    }
  }

  // The last picture the browser decoded for a form's call: the same picture again (a
  // change of speed, a palette cell) is handed over without asking the page again.
  var lastPicture = null;

  var SLOTS = {rom: 0, picture: 1, palette: 2};
  function callNow(message) {
    Object.keys(message.files).forEach(function (slot) {
      var file = message.files[slot];
      var name = allocateUTF8(file.name);
      var at = _kestrane_web_file(SLOTS[slot], file.bytes.length, name);
      _free(name);
      HEAPU8.set(file.bytes, at);
    });
    var operation = allocateUTF8(message.call);
    var request = allocateUTF8(JSON.stringify(message.request || {}));
    try {
      var result = JSON.parse(UTF8ToString(_kestrane_web_call(operation, request, message.language === 'ru' ? 1 : 0)));
      result.files = {};
      for (var i = 0, count = _kestrane_web_made_count(); i < count; ++i) {
        var at = _kestrane_web_made_bytes(i);
        result.files[UTF8ToString(_kestrane_web_made_name(i))] = HEAPU8.slice(at, at + _kestrane_web_made_size(i));
      }
      if (result.fault) throw new Error(result.fault);
      return result;
    } finally {
      _free(operation);
      _free(request);
      _kestrane_web_clear_pictures();
    }
  }

  // The payload stays as built for the tab's life: --payload /kestrane/int.dll reads it, no
  // command replaces it.
  function protectPayload() {
    FS.readdir('/kestrane').forEach(function (entry) {
      if (entry !== '.' && entry !== '..') FS.chmod('/kestrane/' + entry, 0x124);
    });
    FS.chmod('/kestrane', 0x16D);
  }

  if (underNode) {
    Module['onRuntimeInitialized'] = function () {
      require('fs').writeFileSync(process.env.KESTRANE_PAGE_DATA, JSON.stringify(pageData()));
    };
    return;
  }
  if (!inWorker) return;

  var started = false;
  var waiting = [];
  var queue = Promise.resolve();
  var pending = {};
  Module['onRuntimeInitialized'] = function () {
    protectPayload();
    started = true;
    self.postMessage({ready: true});
    waiting.splice(0).forEach(function (message) { take(message); });
  };
  Module['onAbort'] = function (what) { self.postMessage({failed: 'Kestrane stopped: ' + what}); };

  // The pixels of a form call's picture, from the page unless they are the last ones.
  function takeCall(message) {
    queue = queue.then(function () {
      var picture = message.files.picture;
      if (!picture) return;
      if (lastPicture && sameBytes(lastPicture.bytes, picture.bytes)) {
        if (lastPicture.decoded) addPicture(picture.bytes, lastPicture.decoded);
        return;
      }
      var files = {picture: picture.bytes};
      if (!picturesWanted(files).length) {
        lastPicture = {bytes: picture.bytes, decoded: null};
        return;
      }
      return new Promise(function (resolve) {
        pending[message.id] = resolve;
        self.postMessage({id: message.id, decode: ['picture']});
      }).then(function (pictures) {
        lastPicture = {bytes: picture.bytes, decoded: pictures.picture};
        addPicture(picture.bytes, pictures.picture);
      });
    }).then(function () {
      var result;
      try {
        result = callNow(message);
      } catch (e) {
        result = {error: String(e && e.message || e)};
      }
      var buffers = Object.keys(result.files || {}).map(function (name) { return result.files[name].buffer; });
      self.postMessage({id: message.id, result: result}, buffers);
    });
  }

  function take(message) {
    if (message.call) return takeCall(message);
    queue = queue.then(function () {
      var wanted = picturesWanted(message.files);
      if (!wanted.length) return;
      return new Promise(function (resolve) {
        pending[message.id] = resolve;
        self.postMessage({id: message.id, decode: wanted});
      }).then(function (pictures) {
        Object.keys(pictures).forEach(function (name) { addPicture(message.files[name], pictures[name]); });
      });
    }).then(function () {
      var result;
      try {
        result = runNow(message.argv, message.files, message.language);
      } catch (e) {
        result = {error: String(e && e.message || e)};
      }
      var buffers = Object.keys(result.files || {}).map(function (name) { return result.files[name].buffer; });
      self.postMessage({id: message.id, result: result}, buffers);
    });
  }

  self.onmessage = function (event) {
    var message = event.data;
    if (message.pictures) {
      var resolve = pending[message.id];
      delete pending[message.id];
      if (resolve) resolve(message.pictures);
    } else if (started) {
      take(message);
    } else {
      waiting.push(message);
    }
  };
})();
