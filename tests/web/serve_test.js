// The site server as a phone's network meets it: which paths and methods it takes, compressed
// copies, streaming under slow readers, the cap on connections, and requests meant to end it.
// Run: node --test tests/web/serve_test.js
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { serve, sitePath, acceptedEncodings } = require('../../tools/web/serve.js');

// A small site: a page, a script with compressed copies made here, a large file, a file
// outside the site and a link to it.
function makeSite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quarrimo-serve-'));
  const site = path.join(dir, 'site');
  fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(site, 'index.html'), '<p>page</p>');
  fs.writeFileSync(path.join(site, 'sub', 'index.html'), '<p>sub</p>');
  fs.writeFileSync(path.join(site, 'a b.txt'), 'spaced');
  const script = 'console.log("the game");\n'.repeat(200);
  fs.writeFileSync(path.join(site, 'game.js'), script);
  fs.writeFileSync(path.join(site, 'game.js.gz'), zlib.gzipSync(script));
  fs.writeFileSync(path.join(site, 'only-gz.js'), script);
  fs.writeFileSync(path.join(site, 'only-gz.js.gz'), zlib.gzipSync(script));
  fs.writeFileSync(path.join(site, 'game.js.br'), zlib.brotliCompressSync(script));
  fs.writeFileSync(path.join(site, 'big.data'), Buffer.alloc(16 << 20, 7));
  fs.writeFileSync(path.join(dir, 'secret.txt'), 'secret');
  fs.symlinkSync(path.join(dir, 'secret.txt'), path.join(site, 'link.txt'));
  return { dir, site, script };
}

function start(site, options) {
  return new Promise((resolve) => {
    serve(site, '127.0.0.1', 0, (server, url) => resolve({ server, port: server.address().port, url }), options);
  });
}

function request(port, target, { method = 'GET', headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: target, method, headers, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

// Writes raw bytes and collects what comes back until the server closes or a moment passes.
function raw(port, bytes) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    let got = '';
    socket.on('data', (d) => { got += d.toString('latin1'); });
    socket.on('error', () => {});
    socket.on('close', () => resolve(got));
    socket.write(bytes);
    setTimeout(() => socket.destroy(), 500);
  });
}

test('only targets that can name a file of the site map to one', () => {
  const cases = [
    ['/', 'index.html'], ['/sub/', 'sub/index.html'], ['/game.js', 'game.js'],
    ['/a%20b.txt', 'a b.txt'], ['/game.js?v=2', 'game.js'], ['/game.js#top', 'game.js'],
    ['/caf%C3%A9', 'caf\u00e9'],
    ['/%00', null], ['/a%00b', null], ['/a\0b', null], ['/..', null], ['/../etc/passwd', null],
    ['/sub/../../x', null], ['/%2e%2e/x', null], ['/%2E%2E%2Fx', null], ['/a%2fb', null],
    ['/a%2Fb', null], ['/a%5cb', null], ['/a\\b', null], ['/./game.js', null], ['//game.js', null],
    ['/sub//index.html', null], ['/%', null], ['/%zz', null], ['/%e0%a4%a', null], ['/%ff', null],
    ['*', null], ['http://example.com/game.js', null], ['', null], [undefined, null],
  ];
  for (const [target, want] of cases) {
    assert.strictEqual(sitePath(target), want, JSON.stringify(target));
  }
});

test('Accept-Encoding is read with its weights', () => {
  const cases = [
    ['gzip, deflate, br', ['gzip', 'deflate', 'br']], ['gzip;q=0, br', ['br']],
    ['BR;q=0.5', ['br']], ['*', ['*']], ['identity', ['identity']], ['', []], [undefined, []],
    ['gzip;q=0.0', []],
  ];
  for (const [header, want] of cases) {
    assert.deepStrictEqual([...acceptedEncodings(header)].sort(), want.sort(), String(header));
  }
});

test('the server answers GET and HEAD, refuses other methods and bad paths, and serves copies', async (t) => {
  const { dir, site, script } = makeSite();
  const { server, port } = await start(site);
  t.after(() => { server.close(); fs.rmSync(dir, { recursive: true, force: true }); });

  let r = await request(port, '/');
  assert.strictEqual(r.status, 200);
  assert.strictEqual(r.body.toString(), '<p>page</p>');
  assert.strictEqual(r.headers['content-type'], 'text/html; charset=utf-8');

  r = await request(port, '/game.js', { method: 'HEAD' });
  assert.strictEqual(r.status, 200);
  assert.strictEqual(Number(r.headers['content-length']), script.length);
  assert.strictEqual(r.body.length, 0);

  for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS', 'PATCH']) {
    r = await request(port, '/game.js', { method });
    assert.strictEqual(r.status, 405, method);
    assert.strictEqual(r.headers.allow, 'GET, HEAD', method);
  }
  assert.strictEqual(fs.readFileSync(path.join(site, 'game.js'), 'utf8'), script, 'nothing was changed');

  for (const target of ['/%00', '/a%2fb', '/%zz', '/%2e%2e/secret.txt', '/a%5c..%5csecret.txt']) {
    assert.strictEqual((await request(port, target)).status, 400, target);
  }
  for (const target of ['/missing.js', '/link.txt', '/sub']) {
    assert.strictEqual((await request(port, target)).status, 404, target);
  }

  // The compressed copy that the browser takes, with the original's type; the file as it is
  // otherwise.
  const cases = [
    ['/game.js', 'gzip, deflate, br', 'br'], ['/game.js', 'gzip', 'gzip'],
    ['/game.js', 'br;q=0, gzip', 'gzip'], ['/game.js', '*', 'br'], ['/game.js', 'gzip;q=0', undefined],
    ['/game.js', undefined, undefined], ['/only-gz.js', 'br, gzip', 'gzip'], ['/only-gz.js', 'br', undefined],
    ['/a%20b.txt', 'gzip, br', undefined],
  ];
  for (const [target, accept, encoding] of cases) {
    const headers = accept === undefined ? {} : { 'Accept-Encoding': accept };
    r = await request(port, target, { headers });
    const what = target + ' with ' + accept;
    assert.strictEqual(r.status, 200, what);
    assert.strictEqual(r.headers['content-encoding'], encoding, what);
    assert.strictEqual(r.headers.vary, 'Accept-Encoding', what);
    assert.strictEqual(Number(r.headers['content-length']), r.body.length, what);
    const body = encoding === 'br' ? zlib.brotliDecompressSync(r.body)
      : encoding === 'gzip' ? zlib.gunzipSync(r.body) : r.body;
    if (target !== '/a%20b.txt') {
      assert.strictEqual(r.headers['content-type'], 'text/javascript; charset=utf-8', what);
      assert.strictEqual(body.toString(), script, what);
    }
  }
});

test('no request ends the server', async (t) => {
  const { dir, site } = makeSite();
  const { server, port } = await start(site);
  t.after(() => { server.close(); fs.rmSync(dir, { recursive: true, force: true }); });
  const attacks = [
    'GET /%00 HTTP/1.1\r\nHost: x\r\n\r\n',
    'GET /%E0%A4%A HTTP/1.1\r\nHost: x\r\n\r\n',
    'GET * HTTP/1.1\r\nHost: x\r\n\r\n',
    'GET http://x/../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n',
    'BREW /pot HTTP/1.1\r\nHost: x\r\n\r\n',
    '\x00\x01\x02 garbage\r\n\r\n',
    'GET / HTTP/1.1\r\nHost: x\r\nX: ' + 'a'.repeat(100000) + '\r\n\r\n',
    'GET / HTTP/1.1\r\nHost: x\r\nContent-Length: nope\r\n\r\n',
    'GET /big.data HTTP/1.1\r\nHost: x\r\n\r\n',  // closed mid-file
  ];
  for (const bytes of attacks) {
    await raw(port, bytes);
    const r = await request(port, '/');
    assert.strictEqual(r.status, 200, 'after ' + JSON.stringify(bytes.slice(0, 40)));
  }
});

test('slow readers hold a buffer each, not the file, and connections beyond the cap are dropped', async (t) => {
  const { dir, site } = makeSite();
  const cap = 40;
  const { server, port } = await start(site, { maxConnections: cap });
  const sockets = [];
  t.after(() => {
    for (const s of sockets) s.destroy();
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });
  global.gc && global.gc();
  const before = process.memoryUsage();
  // Each asks for the 16 MB file and reads nothing: held whole, that would be 640 MB.
  const opened = [];
  for (let i = 0; i < cap; ++i) {
    const s = net.connect(port, '127.0.0.1');
    s.on('error', () => {});
    sockets.push(s);
    opened.push(new Promise((resolve) => s.on('connect', resolve)));
    s.write('GET /big.data HTTP/1.1\r\nHost: x\r\n\r\n');
    s.pause();
  }
  await Promise.all(opened);
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const after = process.memoryUsage();
  const grown = (after.external + after.arrayBuffers - before.external - before.arrayBuffers) / (1 << 20);
  assert.ok(grown < 128, 'buffers grew by ' + grown.toFixed(0) + ' MB');

  // The cap is full: one more connection is dropped at once, unanswered.
  const extra = await raw(port, 'GET / HTTP/1.1\r\nHost: x\r\n\r\n');
  assert.strictEqual(extra, '');
  for (const s of sockets) s.destroy();
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.strictEqual((await request(port, '/')).status, 200, 'answers again once they close');
});
