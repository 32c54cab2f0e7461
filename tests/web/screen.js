// Reads a screenshot's pixels: a small PNG decoder for what the browser writes (8 bits a
// channel, RGB or RGBA, not interlaced), and searches over them.
'use strict';

const zlib = require('zlib');

// Returns {width, height, data} (RGBA bytes) of the PNG.
function decode(png) {
  const buf = Buffer.from(png);
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (let at = 8; at < buf.length;) {
    const len = buf.readUInt32BE(at), type = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0)
        throw new Error('unexpected PNG format');
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride), line = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (src[i] + p) & 255;
    }
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      out[o] = line[x * channels]; out[o + 1] = line[x * channels + 1]; out[o + 2] = line[x * channels + 2];
      out[o + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    [prev, line] = [line, prev];
  }
  return { width, height, data: out };
}

// The pixels for which match(r, g, b) holds inside the rect (device pixels; the whole image by
// default): their count and bounding box, and their centre in CSS pixels (for a tap).
function find(img, match, rect, ratio) {
  const r0 = rect || { x: 0, y: 0, w: img.width, h: img.height };
  let n = 0, x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1, sx = 0, sy = 0;
  for (let y = r0.y; y < r0.y + r0.h; ++y) {
    for (let x = r0.x; x < r0.x + r0.w; ++x) {
      const i = (y * img.width + x) * 4;
      if (!match(img.data[i], img.data[i + 1], img.data[i + 2])) continue;
      ++n; sx += x; sy += y;
      x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
    }
  }
  const k = ratio || 1;
  return { count: n, box: { x0, y0, x1, y1 }, centre: n ? { x: sx / n / k, y: sy / n / k } : null };
}

// How many distinct colours (to 4 bits a channel) the rect has: a drawn world has many.
function colours(img, rect) {
  const seen = new Set();
  for (let y = rect.y; y < rect.y + rect.h; y += 2) {
    for (let x = rect.x; x < rect.x + rect.w; x += 2) {
      const i = (y * img.width + x) * 4;
      seen.add((img.data[i] >> 4) << 8 | (img.data[i + 1] >> 4) << 4 | (img.data[i + 2] >> 4));
    }
  }
  return seen.size;
}

module.exports = { decode, find, colours };
