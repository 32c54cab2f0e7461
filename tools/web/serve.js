// Serves the browser build's site folder over HTTP, on the loopback address unless told
// otherwise. Usage: node serve.js SITE_DIR [--host ADDRESS] [--port PORT]
// Port 0 picks a free one; the line "Serving http://HOST:PORT/" says where.
// It may face a whole network (a phone on the same Wi-Fi), so it answers GET and HEAD only,
// refuses any path that cannot name a file of the site, streams files instead of holding them,
// keeps a cap on open connections and lets no request end it. A file with a compressed copy
// beside it (FILE.br, FILE.gz) is sent compressed to a browser that takes that encoding.
'use strict';

const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png',
};
// The copies build time makes, in the order they are preferred.
const ENCODINGS = [{ name: 'br', suffix: '.br' }, { name: 'gzip', suffix: '.gz' }];
const DEFAULTS = {
  maxConnections: 256,  // a page and its few files need a handful; this is many phones
  idleMs: 30000,        // a connection that neither asks nor reads for this long is closed
};

// The site-relative file that a request target names, or null when it cannot name one: not an
// origin path, a NUL, a separator or a dot segment hidden in an encoding, bad
// percent-encoding. A path ending in '/' names its folder's index.html.
function sitePath(target) {
  if (typeof target !== 'string' || target[0] !== '/') return null;
  let raw = target;
  const query = raw.search(/[?#]/);
  if (query >= 0) raw = raw.slice(0, query);
  if (raw.endsWith('/')) raw += 'index.html';
  const parts = [];
  for (const segment of raw.slice(1).split('/')) {
    let name;
    try {
      name = decodeURIComponent(segment);
    } catch (e) {
      return null;  // bad percent-encoding, or bytes that are not UTF-8
    }
    if (name === '' || name === '.' || name === '..' || /[\0/\\]/.test(name)) return null;
    parts.push(name);
  }
  return parts.join('/');
}

// The encodings that an Accept-Encoding header takes, as a set of names ('*' included).
function acceptedEncodings(header) {
  const taken = new Set();
  for (const item of String(header || '').split(',')) {
    const [name, ...params] = item.trim().toLowerCase().split(';');
    if (!name) continue;
    let q = 1;
    for (const p of params) {
      const m = /^\s*q=([0-9.]+)\s*$/.exec(p);
      if (m) q = Number(m[1]);
    }
    if (q > 0) taken.add(name);
  }
  return taken;
}

// Opens a file for sending when it is a regular file; calls back with null otherwise.
function openRegular(file, done) {
  fs.open(file, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK, function (err, fd) {
    if (err) return done(null);
    fs.fstat(fd, function (statErr, st) {
      if (statErr || !st.isFile()) {
        fs.close(fd, function () {});
        return done(null);
      }
      done({ fd, size: st.size });
    });
  });
}

function serve(root, host, port, ready, options) {
  const opts = Object.assign({}, DEFAULTS, options);
  root = path.resolve(root);
  let realRoot = root;
  try {
    realRoot = fs.realpathSync(root);
  } catch (e) {
    // A site folder that does not exist yet answers 404 until it does.
  }

  function fail(res, status, extra) {
    if (res.headersSent) return res.destroy();
    const body = http.STATUS_CODES[status].toLowerCase() + '\n';
    res.writeHead(status, Object.assign({
      'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(body),
    }, extra || {}));
    res.end(res.req.method === 'HEAD' ? undefined : body);
  }

  // Sends the first of `choices` (the compressed copies, then the file) that opens as a regular
  // file inside the site.
  function send(req, res, file, choices) {
    if (choices.length === 0) return fail(res, 404);
    const choice = choices[0];
    const candidate = file + choice.suffix;
    fs.realpath(candidate, function (err, real) {
      // Links that lead out of the site are as absent as missing files.
      if (err || (real !== realRoot && !real.startsWith(realRoot + path.sep))) {
        return send(req, res, file, choices.slice(1));
      }
      openRegular(real, function (opened) {
        if (!opened) return send(req, res, file, choices.slice(1));
        const headers = {
          'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
          'Content-Length': opened.size,
          'Cache-Control': 'no-cache',
          'Vary': 'Accept-Encoding',
        };
        if (choice.name) headers['Content-Encoding'] = choice.name;
        res.writeHead(200, headers);
        if (req.method === 'HEAD' || opened.size === 0) {
          fs.close(opened.fd, function () {});
          return res.end();
        }
        // Streamed: a slow reader holds a buffer's worth, never the whole file.
        const stream = fs.createReadStream(null, { fd: opened.fd, autoClose: true });
        stream.on('error', function () { res.destroy(); });
        res.on('close', function () { stream.destroy(); });
        stream.pipe(res);
      });
    });
  }

  const server = http.createServer(function (req, res) {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        return fail(res, 405, { 'Allow': 'GET, HEAD' });
      }
      const name = sitePath(req.url);
      if (name === null) return fail(res, 400);
      const file = path.join(root, name);
      const taken = acceptedEncodings(req.headers['accept-encoding']);
      const choices = ENCODINGS.filter((e) => taken.has(e.name) || taken.has('*'));
      choices.push({ name: null, suffix: '' });
      send(req, res, file, choices);
    } catch (e) {
      fail(res, 500);
    }
  });
  server.maxConnections = opts.maxConnections;
  server.keepAliveTimeout = 5000;
  server.headersTimeout = 10000;
  server.requestTimeout = 30000;
  server.timeout = opts.idleMs;  // an idle socket is destroyed
  // A request that is not HTTP, or too large, is answered (when it can be) and dropped.
  server.on('clientError', function (err, socket) {
    if (socket.writable && !socket.destroyed) socket.end('HTTP/1.1 400 Bad Request\r\n\r\n');
    socket.destroy();
  });
  server.listen(port, host, function () {
    ready(server, 'http://' + (host.includes(':') ? '[' + host + ']' : host) + ':' +
                      server.address().port + '/');
  });
  return server;
}

module.exports = { serve, sitePath, acceptedEncodings };

if (require.main === module) {
  const args = process.argv.slice(2);
  let root = null, host = '127.0.0.1', port = 8080;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--host') host = args[++i];
    else if (args[i] === '--port') port = Number(args[++i]);
    else root = args[i];
  }
  if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node serve.js SITE_DIR [--host ADDRESS] [--port PORT]');
    process.exit(2);
  }
  serve(root, host, port, function (server, url) { console.log('Serving ' + url); });
}
