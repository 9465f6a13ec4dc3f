// The bridge to the core: the one place the page calls Kestrane. It starts the core in a Web
// Worker, decodes pictures for it here (WebGL, which older browsers offer only here), offers
// window.kestrane to scripts, and turns the form's choices into the core's calls and their
// answers into results and messages.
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

  function introName(name) {
    var dot = name.lastIndexOf('.');
    return dot > 0 ? name.slice(0, dot) + ' (intro)' + name.slice(dot) : name + ' (intro)';
  }

  function baseName(name) {
    var dot = name.lastIndexOf('.');
    return dot > 0 ? name.slice(0, dot) : name;
  }

  // A command's lines on stderr without the program's name in front.
  function messagesOf(stderr) {
    return stderr.split('\n').filter(function (line) { return line && line.indexOf('Try ') !== 0; })
        .map(function (line) {
          var text = line.replace(/^kestrane-cli( [a-z]+)?: /, '');
          var warning = /^warning: /.test(text);
          return {kind: warning ? 'warning' : 'error', text: text.replace(/^warning: /, '')};
        });
  }

  // The form's inputs in folders of their own, so that a ROM image and a picture of one name
  // stay two files, and apart from the outputs; a name is passed after "./", so that
  // "-h.bin" is no option.
  var ROM = 'rom/', PICTURE = 'picture/', PALETTE = 'palette/palette.kstpal';
  // Each path passed, with the file's name as the user knows it, for the core's words.
  var shownAs = {};
  function inFolder(path) {
    var name = path.slice(path.lastIndexOf('/') + 1);
    shownAs['./' + path] = name;
    shownAs[path] = name;
    return './' + path;
  }

  // The choices as the command line's arguments, with the files they name.
  function choices(state, files) {
    var args = [];
    if (state.picture) {
      files[PICTURE + state.picture.name] = state.picture.bytes;
      args.push('--picture', inFolder(PICTURE + state.picture.name));
      if (state.autoPalette) {
        // A strength weighs a dither's mixes: without a dither it stays at 100, as kestrane-cli asks.
        args.push('--auto-palette', '--lines', String(state.lines), '--dither', state.dither,
                  '--dither-strength', String(state.dither === 'none' ? 100 : state.strength));
        if (state.closeness !== 'perceptual') args.push('--closeness', state.closeness);
        if (state.greyscale) args.push('--greyscale');
      } else {
        if (state.transparent !== 1) args.push('--transparent', String(state.transparent));
        if (state.greyscale) args.push('--greyscale');
        state.depths.forEach(function (d) { args.push('--depth', d); });
        if (state.invert) args.push('--invert');
      }
    }
    if (state.paletteFile && !(state.picture && state.autoPalette)) {
      files[PALETTE] = state.paletteFile;
      args.push('--palette', inFolder(PALETTE));
    }
    if (state.speed !== null) args.push('--speed', String(state.speed));
    if (state.rewind !== null) args.push(state.rewind ? '--auto-rewind' : '--no-auto-rewind');
    return args;
  }

  // The core's words name the form's files as the user knows them.
  function ownNames(messages) {
    var paths = Object.keys(shownAs).sort(function (x, y) { return y.length - x.length; });
    return messages.map(function (m) {
      return {kind: m.kind, text: paths.reduce(function (text, path) {
        return text.split(path).join(shownAs[path]);
      }, m.text)};
    });
  }

  function call(argv, files, language) { return run(argv, files, {language: language}); }

  // A ROM image's facts and the checks' findings: {info, checks} or {errors}.
  function describe(rom, language) {
    var files = {};
    files[ROM + rom.name] = rom.bytes;
    var path = inFolder(ROM + rom.name);
    return Promise.all([call(['info', path, '--json'], files, language), call(['info', path], files, language)])
        .then(function (both) {
          var json = both[0], text = both[1];
          if (json.status !== 0) return {errors: ownNames(messagesOf(json.stderr))};
          var checks = text.stdout.split('\n').filter(function (line) { return /^Check: /.test(line); })
              .map(function (line) {
                var m = /^Check:\s+(error|warning): (.*)$/.exec(line);
                return {kind: m ? m[1] : 'warning', text: m ? m[2] : line};
              });
          return {info: JSON.parse(json.stdout), checks: ownNames(checks)};
        });
  }

  // Whether a picture fits one palette line as drawn (else the fixed colours coarsen it).
  function pictureFits(picture, language) {
    var files = {};
    files[PICTURE + picture.name] = picture.bytes;
    return call(['convert', inFolder(PICTURE + picture.name), '-o', 'map.bin', '--auto-palette', 'map.kstpal',
                 '--lines', '1', '--exact'], files, language).then(function (r) { return r.status === 0; });
  }

  // The ROM image with the intro from the choices, its intro's facts and its preview:
  // {image, name, patches, info, preview, messages}, or {messages} alone when a step failed
  // (no download then). stale() says a newer choice came: the rest is not worth doing.
  function make(state, stale) {
    var rom = state.rom, target = introName(rom.name), files = {};
    files[ROM + rom.name] = rom.bytes;
    var args = choices(state, files);
    var command = state.info && state.info.intro ? 'edit' : 'install';
    var language = state.language;
    var made;
    if (command === 'edit' && args.length === 0) {
      made = Promise.resolve({status: 0, stderr: '', files: {}});
      made = made.then(function (r) { r.files[target] = rom.bytes; return r; });
    } else {
      var full = [command, inFolder(ROM + rom.name), '--output', inFolder(target)].concat(args);
      if (state.bps) full.push('--bps', inFolder(baseName(rom.name) + '.bps'));
      if (state.ips) full.push('--ips', inFolder(baseName(rom.name) + '.ips'));
      made = call(full, files, language);
    }
    return made.then(function (result) {
      var messages = ownNames(messagesOf(result.stderr));
      var image = result.files[target];
      if (result.status !== 0 || !image || stale()) return {messages: messages};
      var out = {image: image, name: target, patches: {}, info: null, preview: null, messages: messages};
      ['bps', 'ips'].forEach(function (kind) {
        var name = baseName(rom.name) + '.' + kind;
        if (state[kind] && result.files[name]) out.patches[name] = result.files[name];
      });
      var inputs = {};
      inputs[target] = image;
      return call(['info', inFolder(target), '--json'], inputs, language).then(function (info) {
        if (info.status !== 0) return {messages: messages.concat(ownNames(messagesOf(info.stderr)))};
        out.info = JSON.parse(info.stdout).intro;
        if (stale()) return out;
        return call(['preview', inFolder(target), '--output', 'preview.png', '--scale', '2'], inputs, language)
            .then(function (preview) {
              out.preview = preview.files['preview.png'] || null;
              // A ROM image whose intro cannot be shown is no ROM image to offer.
              if (preview.status !== 0 || !out.preview) {
                return {messages: messages.concat(ownNames(messagesOf(preview.stderr)))};
              }
              return out;
            });
      });
    });
  }

  // The palette file of the ROM image made: {name, bytes} or {messages}.
  function exportPalette(state) {
    var files = {};
    files[state.result.name] = state.result.image;
    var name = baseName(state.rom.name) + '.kstpal';
    return call(['palette', 'export', inFolder(state.result.name), 'palette.kstpal'], files, state.language)
        .then(function (r) {
          return r.status === 0 ? {name: name, bytes: r.files['palette.kstpal']} : {messages: ownNames(messagesOf(r.stderr))};
        });
  }

  start();
  return {ready: ready, data: data, describe: describe, make: make, pictureFits: pictureFits,
          exportPalette: exportPalette, fromDisk: fromDiskWithoutCore};
})();
