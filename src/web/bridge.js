// The bridge to the core: the one place the page calls Kestrane. It starts the core in a Web
// Worker, decodes pictures for it here (WebGL, which older browsers offer only here), offers
// window.kestrane to scripts, and turns the form's choices into calls of the core's
// operations (one call for each change) and their answers into results and messages.
//   kestrane.ready                the promise that Kestrane can be called
//   kestrane.run(argv, files)     argv: kestrane-cli's arguments without the program name;
//                                 files: names mapped to Uint8Array. Resolves to {status,
//                                 stdout, stderr, files}, files holding each file the command
//                                 created or changed. A third argument {language: 'ru'} words
//                                 errors in Russian.
//   kestrane.texts(language)      the window's texts, 'en' or 'ru', by their names
//   kestrane.consoleColours()     the 512 colours the console shows, CSS, 64 B + 8 G + R
var KestranePage = window.KestranePage = window.KestranePage || {};
KestranePage.bridge = (function () {
  'use strict';
  var data = JSON.parse(document.getElementById('kestrane-page-data').textContent);
  var worker = null;
  var calls = {};
  var nextCall = 0;
  var resolveReady, rejectReady;
  var ready = new Promise(function (resolve, reject) { resolveReady = resolve; rejectReady = reject; });
  // Opened from disk, the hosted page's worker cannot load index.js beside it.
  var fromDiskWithoutCore = location.protocol === 'file:' && !document.getElementById('kestrane-core');

  // The core's script becomes the worker from a blob: address in both forms, so that the
  // page's policy holds in the worker too: the single file holds the script; on the site the
  // worker loads index.js (and index.wasm) itself. It starts at once, while the page builds
  // its form.
  function start() {
    if (fromDiskWithoutCore) {
      rejectReady({fromDisk: true, message: 'opened from disk'});
      return;
    }
    var core = document.getElementById('kestrane-core');
    var folder = JSON.stringify(new URL('.', location.href).href);
    var parts = core ? [core.textContent]
        : ['var Module = {locateFile: function (name) { return ' + folder + ' + name; }};\n' +
           'importScripts(' + folder + ' + "index.js");\n'];
    try {
      worker = new Worker(URL.createObjectURL(new Blob(parts, {type: 'text/javascript'})));
    } catch (e) {
      fail(String(e && e.message || e));
      return;
    }
    worker.onmessage = function (event) { answer(event.data); };
    worker.onerror = function (event) {
      event.preventDefault();
      fail(event.message || 'the worker stopped');
    };
  }

  var stopped = null;
  function fail(message) {
    stopped = message;
    rejectReady({message: message});
    Object.keys(calls).forEach(function (id) {
      calls[id].reject(new Error('Kestrane stopped: ' + message));
      delete calls[id];
    });
  }

  function answer(message) {
    if (message.ready) return resolveReady();
    if (message.failed) return fail(message.failed);
    var call = calls[message.id];
    if (!call) return;
    if (message.decode) {
      decodeAll(message.decode, call.files).then(function (pictures) {
        var buffers = Object.keys(pictures).map(function (n) { return pictures[n].rgba; }).filter(Boolean)
            .map(function (rgba) { return rgba.buffer; });
        worker.postMessage({id: message.id, pictures: pictures}, buffers);
      });
      return;
    }
    delete calls[message.id];
    if (message.result.error) call.reject(new Error(message.result.error));
    else call.resolve(message.result);
  }

  var gl = null;
  // Pixels exactly as stored: no colour conversion, no premultiplied alpha, read through
  // WebGL (a 2D canvas would lose the colour of transparent pixels).
  function decodePicture(bytes) {
    var options = {colorSpaceConversion: 'none', premultiplyAlpha: 'none', imageOrientation: 'none'};
    return createImageBitmap(new Blob([bytes]), options).then(null, function () {
      throw new Error('the browser cannot decode it');
    }).then(function (bitmap) {
      try {
        if (!gl) {
          gl = document.createElement('canvas')
              .getContext('webgl', {premultipliedAlpha: false, antialias: false, alpha: true});
          if (!gl) throw new Error('this browser offers no WebGL to read the pixels with');
        }
        var width = bitmap.width, height = bitmap.height;
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
        gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
        gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
        var framebuffer = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
        var rgba = new Uint8Array(width * height * 4);
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
        var error = gl.getError();
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
        gl.deleteFramebuffer(framebuffer);
        gl.deleteTexture(texture);
        if (error !== gl.NO_ERROR) throw new Error('WebGL could not read its pixels (error ' + error + ')');
        return {width: width, height: height, rgba: rgba};
      } finally {
        bitmap.close();
      }
    });
  }

  // The core's pictures decoded, or the browser's reason for refusing each.
  function decodeAll(names, files) {
    var pictures = {};
    return names.reduce(function (done, name) {
      return done.then(function () {
        return decodePicture(files[name]).then(function (picture) { pictures[name] = picture; }, function (error) {
          pictures[name] = {failure: (error && error.message) || 'the browser cannot decode it'};
        });
      });
    }, Promise.resolve()).then(function () { return pictures; });
  }

  function checkName(name) {
    var parts = name.split('/');
    if (name === '' || name[0] === '/' || parts.indexOf('..') >= 0 || parts.indexOf('') >= 0)
      throw new TypeError('kestrane.run: a file name must be relative, without "..": ' + JSON.stringify(name));
  }

  function run(argv, files, options) {
    var args, inputs = {};
    var language = options && options.language;
    try {
      args = Array.from(argv || [], String);
      Object.keys(files || {}).forEach(function (name) {
        checkName(name);
        var bytes = files[name];
        inputs[name] = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
      });
    } catch (e) {
      return Promise.reject(e);
    }
    // The worker runs one command at a time, each in a folder of its own, in the order sent.
    return ready.then(function () {
      return new Promise(function (resolve, reject) {
        if (stopped !== null) throw new Error('Kestrane stopped: ' + stopped);
        var id = ++nextCall;
        calls[id] = {resolve: resolve, reject: reject, files: inputs};
        worker.postMessage({id: id, argv: args, files: inputs, language: language});
      });
    });
  }

  var api = {
    ready: ready.then(function () {}, function (e) { throw new Error('Kestrane stopped: ' + e.message); }),
    run: run,
    texts: function (language) { return JSON.parse(JSON.stringify(data.texts[language === 'ru' ? 'ru' : 'en'])); },
    consoleColours: function () { return data.consoleColours.slice(); }
  };
  api.ready.catch(function () {});
  window.kestrane = api;

  // ---- the form's calls ---------------------------------------------------------------

  // One call of the core's operations for the form: op "describe", "make", "fits" or
  // "palette", request the choices, files {rom, picture, palette} each {name, bytes}.
  // Resolves to the core's answer, its files in answer.files.
  function callCore(op, request, files, language) {
    return ready.then(function () {
      return new Promise(function (resolve, reject) {
        if (stopped !== null) throw new Error('Kestrane stopped: ' + stopped);
        var id = ++nextCall;
        calls[id] = {resolve: resolve, reject: reject, files: {picture: files.picture && files.picture.bytes}};
        worker.postMessage({id: id, call: op, request: request, files: files, language: language});
      });
    });
  }

  function introName(name) {
    var dot = name.lastIndexOf('.');
    return dot > 0 ? name.slice(0, dot) + ' (intro)' + name.slice(dot) : name + ' (intro)';
  }

  function baseName(name) {
    var dot = name.lastIndexOf('.');
    return dot > 0 ? name.slice(0, dot) : name;
  }

  // A ROM image's facts (with its checksums) and the checks' findings: {info, checks} or
  // {errors}, each message {kind, step, reason, text}.
  function describe(rom, language) {
    return callCore('describe', {}, {rom: rom}, language).then(function (answer) {
      return answer.errors ? {errors: answer.errors} : {info: answer.info, checks: answer.checks};
    });
  }

  // Whether a picture fits one palette line as drawn (else the fixed colours coarsen it).
  function pictureFits(picture, language) {
    return callCore('fits', {}, {picture: picture}, language).then(function (answer) { return answer.fits === true; });
  }

  // The form's choices as the core's request: the values as the form shows them.
  function request(state) {
    return {autoPalette: state.autoPalette, lines: state.lines, moreColours: state.moreColours, dither: state.dither, strength: state.strength,
            closeness: state.closeness, greyscale: state.greyscale, transparent: state.transparent,
            invert: state.invert, depths: state.depths.map(Number), palette: state.palette,
            speed: state.speed, rewind: state.rewind, bps: state.bps, ips: state.ips};
  }

  // The ROM image with the intro from the choices (installed, or edited when it has one),
  // its intro's facts, its preview and its checksums: {image, name, patches, info, preview,
  // hashes, messages}, or {messages} alone when a step failed (no download then); each
  // message says the step it belongs beside. stale() says a newer choice came.
  function make(state, stale) {
    var files = {rom: state.rom};
    if (state.picture) files.picture = state.picture;
    if (state.paletteFile) files.palette = {name: state.paletteName || 'palette.kstpal', bytes: state.paletteFile};
    return callCore('make', request(state), files, state.language).then(function (answer) {
      if (answer.errors || stale()) return {messages: answer.errors || []};
      var out = {image: answer.files.image, name: introName(state.rom.name), patches: {}, info: answer.info,
                 preview: answer.files.preview, hashes: answer.hashes, messages: answer.notes};
      ['bps', 'ips'].forEach(function (kind) {
        if (answer.files[kind]) out.patches[baseName(state.rom.name) + '.' + kind] = answer.files[kind];
      });
      return out;
    });
  }

  // The palette file of the ROM image made: {name, bytes} or {messages}.
  function exportPalette(state) {
    var rom = {name: state.rom.name, bytes: state.result.image};
    return callCore('palette', {}, {rom: rom}, state.language).then(function (answer) {
      return answer.errors ? {messages: answer.errors}
                           : {name: baseName(state.rom.name) + '.kstpal', bytes: answer.files.palette};
    });
  }

  start();
  return {ready: ready, data: data, describe: describe, make: make, pictureFits: pictureFits,
          exportPalette: exportPalette, fromDisk: fromDiskWithoutCore};
})();
