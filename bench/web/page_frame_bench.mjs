// The web page's frame time on a 400-unit battle, two builds side by side:
// each run opens one build's page in headless Chromium (SwiftShader, the
// browser's own software rasteriser, as the browser tests use it), waits
// for the battle, lets it run three seconds and takes the mean and median
// time between 120 animation frames; the builds take turns, A B A B ...,
// so that a change in the machine's load falls on both.
//
//   node bench/web/page_frame_bench.mjs WEB_DIR_A WEB_DIR_B [PAIRS] [QUERY_A] [QUERY_B]
//
// WEB_DIR_*: folders holding battlesim.html (scripts/web.sh --build makes
// build/web). QUERY_* default to the 400-unit battle,
// "?battle&army=usa_200&up_army=ger_200"; add "&quality=low" to pick a
// preset on a build that has them. Needs puppeteer-core from tests/web
// (npm ci there) and chromium (BS_CHROMIUM to name another).
import {spawn} from 'node:child_process';
import {createRequire} from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const puppeteer = createRequire(path.join(root, 'tests/web/package.json'))('puppeteer-core');

const [dirA, dirB, pairsText = '3', queryA = '?battle&army=usa_200&up_army=ger_200', queryB = queryA] =
    process.argv.slice(2);
const pairs = Number(pairsText);
if (!dirA || !dirB || !Number.isInteger(pairs) || pairs < 1 || pairs > 20) {
  console.error('usage: node page_frame_bench.mjs WEB_DIR_A WEB_DIR_B [PAIRS 1-20] [QUERY_A] [QUERY_B]');
  process.exit(2);
}
for (const dir of [dirA, dirB]) {
  if (!fs.existsSync(path.join(dir, 'battlesim.html'))) {
    console.error(`error: ${dir} holds no battlesim.html`);
    process.exit(2);
  }
}

function findChromium() {
  if (process.env.BS_CHROMIUM) return process.env.BS_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH (set BS_CHROMIUM)');
}

async function startServer(dir) {
  const server = spawn('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir],
                       {stdio: ['ignore', 'pipe', 'pipe']});
  const port = await new Promise((resolve, reject) => {
    let text = '';
    const onData = chunk => {
      text += chunk;
      const m = /port (\d+)/.exec(text);
      if (m) resolve(Number(m[1]));
    };
    server.stdout.on('data', onData);
    server.stderr.on('data', onData);
    server.on('exit', code => reject(new Error('http.server exited with ' + code)));
    setTimeout(() => reject(new Error('http.server did not start')), 10000);
  });
  return {server, base: `http://127.0.0.1:${port}/battlesim.html`};
}

async function measure(browser, base, query) {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 720, deviceScaleFactor: 1});
  const inGame = new Promise((resolve, reject) => {
    page.on('console', msg => { if (/^battlesim: scene Game$/.test(msg.text())) resolve(); });
    setTimeout(() => reject(new Error('no battle scene within 90 s')), 90000);
  });
  await page.goto(base + query, {waitUntil: 'load'});
  await inGame;
  await new Promise(r => setTimeout(r, 3000));
  const stamps = await page.evaluate(() => new Promise(resolve => {
    const out = [];
    const tick = t => {
      out.push(t);
      if (out.length < 121) requestAnimationFrame(tick); else resolve(out);
    };
    requestAnimationFrame(tick);
  }));
  await page.close();
  const deltas = stamps.slice(1).map((t, i) => t - stamps[i]).sort((a, b) => a - b);
  return {mean: deltas.reduce((a, b) => a + b, 0) / deltas.length, median: deltas[deltas.length >> 1]};
}

const median = values => [...values].sort((a, b) => a - b)[values.length >> 1];

const a = await startServer(dirA);
const b = await startServer(dirB);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'battlesim-bench-'));
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
              '--autoplay-policy=no-user-gesture-required'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args, userDataDir: profile,
                                        protocolTimeout: 240000});
try {
  const rows = [];
  for (let i = 0; i < pairs; i++) {
    const ra = await measure(browser, a.base, queryA);
    const rb = await measure(browser, b.base, queryB);
    rows.push({a: ra.mean, b: rb.mean, ratio: ra.mean / rb.mean});
    console.log(`pair ${i + 1}: A mean ${ra.mean.toFixed(1)} ms (median ${ra.median.toFixed(1)}), ` +
                `B mean ${rb.mean.toFixed(1)} ms (median ${rb.median.toFixed(1)}), A/B ${(ra.mean / rb.mean).toFixed(2)}`);
  }
  console.log(`median of ${pairs} pairs: A ${median(rows.map(r => r.a)).toFixed(1)} ms, ` +
              `B ${median(rows.map(r => r.b)).toFixed(1)} ms, A/B ${median(rows.map(r => r.ratio)).toFixed(2)}`);
} finally {
  await browser.close();
  a.server.kill();
  b.server.kill();
  fs.rmSync(profile, {recursive: true, force: true});
}
