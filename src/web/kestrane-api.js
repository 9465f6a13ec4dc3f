// window.kestrane: kestrane-cli's commands on in-memory files, for the page, scripts and tests.
//   kestrane.ready                the promise that Kestrane can be called
//   kestrane.run(argv, files)     argv: the arguments without the program name; files: names
//                                 mapped to Uint8Array. Resolves to {status, stdout, stderr,
//                                 files}, files holding each file the command created or changed.
//                                 A third argument {language: 'ru'} words errors in Russian.
//   kestrane.texts(language)      the window's texts, 'en' or 'ru', by their names
//   kestrane.consoleColours()     the 512 colours the console shows, CSS, 64 B + 8 G + R
// Each run gets a fresh folder of the in-memory file system holding the given files; PNG, JPEG
// and GIF pictures among them are decoded by the browser first, the rest is the command
// line's own code. Nothing leaves the page.
(function () {
  'use strict';
  var resolveReady;
  var rejectReady;
  var ready = new Promise(function (resolve, reject) {
    resolveReady = resolve;
    rejectReady = reject;
  });
  Module['onRuntimeInitialized'] = function () { resolveReady(); };
  Module['onAbort'] = function (what) { rejectReady(new Error('Kestrane stopped: ' + what)); };
  Module['print'] = function () {};
  Module['printErr'] = function (text) { console.warn(text); };

  var runs = 0;
  var queue = Promise.resolve();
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
          var canvas = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(1, 1)
                                                              : document.createElement('canvas');
          gl = canvas.getContext('webgl', {premultipliedAlpha: false, antialias: false, alpha: true});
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

  function copyIn(bytes) {
    var pointer = _malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, pointer);
    return pointer;
  }

  // Hands a picture file's pixels (or the browser's reason for refusing it) to the core,
  // unless the core refuses it on its header alone (a size over the readers' limit).
  function offerPicture(bytes) {
    var pointer = copyIn(bytes);
    var wanted = _kestrane_web_should_decode(pointer, bytes.length);
    _free(pointer);
    if (!wanted) return Promise.resolve();
    return decodePicture(bytes).then(function (picture) { return {picture: picture, failure: ''}; },
                                     function (error) {
                                       var reason = (error && error.message) || 'the browser cannot decode it';
                                       return {picture: null, failure: reason};
                                     })
        .then(function (result) {
          var at = copyIn(bytes);
          var pixels = result.picture ? copyIn(result.picture.rgba) : 0;
          var failure = allocateUTF8(result.failure);
          _kestrane_web_add_picture(at, bytes.length, result.picture ? result.picture.width : 0,
                                    result.picture ? result.picture.height : 0, pixels, failure);
          _free(at);
          if (pixels) _free(pixels);
          _free(failure);
        });
  }

  function checkName(name) {
    var parts = name.split('/');
    if (name === '' || name[0] === '/' || parts.indexOf('..') >= 0 || parts.indexOf('') >= 0)
      throw new TypeError('kestrane.run: a file name must be relative, without "..": ' + JSON.stringify(name));
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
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

  function runNow(argv, inputs, language) {
    var folder = '/run/' + (++runs);
    FS.mkdirTree(folder);
    FS.chdir(folder);
    var pointers = [];
    try {
      Object.keys(inputs).forEach(function (name) {
        var slash = name.lastIndexOf('/');
        if (slash > 0) FS.mkdirTree(folder + '/' + name.slice(0, slash));
        FS.writeFile(folder + '/' + name, inputs[name]);
      });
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
      FS.chdir('/');
      removeTree(folder);
      _kestrane_web_clear_pictures();
    }
  }

  function run(argv, files, options) {
    var args, inputs = {};
    var language = options && options.language;
    try {
      args = Array.from(argv || [], String);
      Object.keys(files || {}).forEach(function (name) {
        checkName(name);
        var data = files[name];
        inputs[name] = data instanceof Uint8Array ? data : new Uint8Array(data);
      });
    } catch (e) {
      return Promise.reject(e);
    }
    // One command at a time: each works in the module's single current folder.
    var result = queue.then(function () { return ready; }).then(function () {
      return Object.keys(inputs).reduce(function (done, name) {
        return done.then(function () { return offerPicture(inputs[name]); });
      }, Promise.resolve());
    }).then(function () { return runNow(args, inputs, language); });
    queue = result.catch(function () {});
    return result;
  }

  function texts(language) {
    return JSON.parse(UTF8ToString(_kestrane_web_texts(language === 'ru' ? 1 : 0)));
  }

  function consoleColours() {
    return JSON.parse(UTF8ToString(_kestrane_web_console_colours()));
  }

  var api = {ready: ready, run: run, texts: texts, consoleColours: consoleColours};
  if (typeof window !== 'undefined') window['kestrane'] = api;
  Module['kestrane'] = api;
})();
