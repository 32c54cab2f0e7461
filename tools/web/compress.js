// Writes FILE.gz and FILE.br beside each file of the browser build's site, so a server can send
// the smaller copy to a browser that accepts it: gzip at level 9, brotli at quality 11, made
// once at build time rather than on every request. A copy is remade when its file is newer,
// left out when it would not be smaller, and removed when its file is gone.
// Usage: node compress.js SITE_DIR
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const COPIES = {
  '.gz': (data) => zlib.gzipSync(data, { level: 9 }),
  '.br': (data) => zlib.brotliCompressSync(data, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
    },
  }),
};

function compressSite(site) {
  const names = fs.readdirSync(site);
  for (const name of names) {
    const ext = path.extname(name);
    const file = path.join(site, name);
    if (COPIES[ext]) {
      if (!names.includes(name.slice(0, -ext.length))) fs.rmSync(file);
      continue;
    }
    const stat = fs.statSync(file);
    if (!stat.isFile()) continue;
    let data = null;
    for (const [suffix, pack] of Object.entries(COPIES)) {
      const copy = file + suffix;
      let copyStat = null;
      try { copyStat = fs.statSync(copy); } catch (e) { /* not made yet */ }
      if (copyStat && copyStat.mtimeMs >= stat.mtimeMs) continue;
      data = data || fs.readFileSync(file);
      const packed = pack(data);
      if (packed.length < data.length) {
        // Written whole under a temporary name, so a server never reads half a copy.
        fs.writeFileSync(copy + '.tmp', packed);
        fs.renameSync(copy + '.tmp', copy);
      } else if (copyStat) {
        fs.rmSync(copy);
      }
    }
  }
}

module.exports = { compressSite };

if (require.main === module) {
  if (!process.argv[2]) {
    console.error('usage: node compress.js SITE_DIR');
    process.exit(2);
  }
  compressSite(process.argv[2]);
}
