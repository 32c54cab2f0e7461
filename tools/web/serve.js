// Serves the browser build's site folder over HTTP, on the loopback address unless told
// otherwise. Usage: node serve.js SITE_DIR [--host ADDRESS] [--port PORT]
// Port 0 picks a free one; the line "Serving http://HOST:PORT/" says where.
'use strict';

const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png',
};

function serve(root, host, port, ready) {
  root = path.resolve(root);
  const server = http.createServer(function (req, res) {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    // Only files inside the site, never a path that climbs out of it.
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, function (err, data) {
      if (err) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      res.end(req.method === 'HEAD' ? undefined : data);
    });
  });
  server.listen(port, host, function () {
    ready(server, 'http://' + (host.includes(':') ? '[' + host + ']' : host) + ':' +
                      server.address().port + '/');
  });
  return server;
}

module.exports = { serve };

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
