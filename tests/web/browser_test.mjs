// The browser build in Debian's headless Chromium, driven over the DevTools
// protocol (puppeteer-core): the page served from a local server, the game
// followed through its console lines ("battlesim: scene Home", "battlesim:
// gems 3000", "battlesim: result {...}").
//
// node browser_test.mjs WEB_DIR CLI_RESULT_JSON [--measure]
//   WEB_DIR: build/web; CLI_RESULT_JSON: battlesim-cli's --json line of
//   the same battle (usa_mixed against level 5). --measure prints load,
//   frame-time and download figures instead of only checking.
import {spawn, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [webDir, cliJson] = process.argv.slice(2);
const measure = process.argv.includes('--measure');
// BS_WEB_SHOTS=DIR: screenshots of the phone run's steps go there, to look at.
const shots = process.env.BS_WEB_SHOTS || '';
if (!webDir || !cliJson) {
  console.error('usage: node browser_test.mjs WEB_DIR CLI_RESULT_JSON [--measure]');
  process.exit(2);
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

// The colours of a PNG screenshot (8-bit RGB or RGBA, not interlaced, as
// Chromium writes them), enough to tell a drawn screen from a blank one.
function pngPixels(buffer) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString('ascii', pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      channels = {2: 3, 6: 4}[data[9]];
      if (data[8] !== 8 || !channels || data[12] !== 0) throw new Error('unexpected PNG format');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = (v + p) & 255;
    }
  }
  return {width, height, channels, data: out};
}

function distinctColours(png) {
  const seen = new Set();
  for (let i = 0; i < png.data.length; i += png.channels) {
    seen.add((png.data[i] >> 3) << 10 | (png.data[i + 1] >> 3) << 5 | png.data[i + 2] >> 3);
  }
  return seen.size;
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

// Console lines of a page, with a way to wait for one.
function follow(page) {
  const lines = [];
  const waiters = [];
  page.on('console', msg => {
    const text = msg.text();
    lines.push(text);
    for (const w of waiters.slice()) {
      const m = w.pattern.exec(text);
      if (m) {
        waiters.splice(waiters.indexOf(w), 1);
        w.resolve(m);
      }
    }
  });
  page.on('pageerror', err => lines.push('page error: ' + err.message));
  return {
    lines,
    waitFor(pattern, seconds, what) {
      for (const text of lines) {
        const m = pattern.exec(text);
        if (m) return Promise.resolve(m);
      }
      return new Promise((resolve, reject) => {
        const w = {pattern, resolve};
        waiters.push(w);
        setTimeout(() => reject(new Error(`no console line for ${what} within ${seconds}s; the page said:\n  ` +
                                          lines.slice(-30).join('\n  '))), seconds * 1000);
      });
    },
    clear() { lines.length = 0; },
  };
}

const failures = [];
async function check(name, body) {
  const started = Date.now();
  try {
    await body();
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)}s)`);
  } catch (e) {
    failures.push(name);
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

const {server, base} = await startServer(webDir);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'battlesim-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
              '--autoplay-policy=no-user-gesture-required'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args, userDataDir: profile,
                                        ignoreDefaultArgs: ['--enable-automation'], protocolTimeout: 240000});
const viewport = {width: 1280, height: 720, deviceScaleFactor: 1};
// The 400-unit measurement's page size (BS_WEB_MEASURE_SIZE=WxH), to tell
// what the pixels cost from what the battle costs.
const measureSize = (process.env.BS_WEB_MEASURE_SIZE || '1280x720').split('x').map(Number);

// A mouse click on the home screen's campaign button, where the page says
// it is.
async function clickCampaign(page) {
  const json = await page.evaluate(() => Module.ccall('bs_widget', 'string', ['string'], ['Canvas/Menu/Level']));
  assert(json, 'the home screen shows no campaign button (Canvas/Menu/Level)');
  const {center} = JSON.parse(json);
  await page.mouse.click(center[0], center[1]);
}

async function open(query = '', setup = null) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (setup) await page.evaluateOnNewDocument(setup);
  const log = follow(page);
  await page.goto(base + query, {waitUntil: 'load'});
  return {page, log};
}

try {
  await check('the home screen draws', async () => {
    const {page, log} = await open();
    await log.waitFor(/^battlesim: scene Home$/, 60, 'the home screen');
    await log.waitFor(/^battlesim: first frame/, 60, 'the first frame');
    await new Promise(r => setTimeout(r, 1500));
    const png = pngPixels(await page.screenshot({type: 'png'}));
    const colours = distinctColours(png);
    assert(png.width === 1280 && png.height === 720, `screenshot is ${png.width}x${png.height}`);
    // Text, buttons and the title: a blank or single-colour canvas has a handful.
    assert(colours > 40, `the canvas shows only ${colours} colours`);
    if (measure) {
      const [, ms] = (await log.waitFor(/^battlesim: first frame of Home after (\d+) ms/, 5, 'load time'));
      console.log(`measure: page load to the home screen's first frame: ${ms} ms`);
    }
    await page.close();
  });

  await check('the campaign button reaches the lobby', async () => {
    const {page, log} = await open();
    await log.waitFor(/^battlesim: scene Home$/, 60, 'the home screen');
    await new Promise(r => setTimeout(r, 500));
    await clickCampaign(page);
    await log.waitFor(/^battlesim: scene Lobby$/, 30, 'the lobby after the click');
    await page.close();
  });

  // A phone held upright: 390 x 844 CSS pixels at a device pixel ratio of 3,
  // touch only. Every step is a tap (a finger down, held a few frames, and
  // up) on what the page shows; the page's bs_widget and bs_world_point tell
  // where a widget or a point of the ground is. No mouse event may reach
  // the page, neither sent nor made up by the browser from the touches.
  await check('a phone plays by taps: home, lobby, deploy, battle, result', async () => {
    const page = await browser.newPage();
    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await page.evaluateOnNewDocument(() => {
      window.bsEvents = {mouse: 0, touch: 0};
      for (const type of ['mousedown', 'mouseup', 'mousemove', 'click', 'contextmenu']) {
        window.addEventListener(type, () => window.bsEvents.mouse++, true);
      }
      window.addEventListener('touchstart', () => window.bsEvents.touch++, true);
    });
    const log = follow(page);
    await page.goto(base, {waitUntil: 'load'});
    await log.waitFor(/^battlesim: scene Home$/, 60, 'the home screen');
    const size = await page.evaluate(() => [document.getElementById('canvas').width,
                                            document.getElementById('canvas').height]);
    assert(size[0] === 1170 && size[1] === 2532, `the canvas draws ${size.join('x')} pixels, not 1170x2532`);

    const widget = async path => {
      const json = await page.evaluate(p => Module.ccall('bs_widget', 'string', ['string'], [p]), path);
      return json ? JSON.parse(json) : null;
    };
    // The widget at path once it is shown (and reads what wanted accepts).
    const shown = async (path, seconds, wanted = () => true) => {
      const until = Date.now() + seconds * 1000;
      for (;;) {
        const w = await widget(path);
        if (w && wanted(w.text)) return w;
        if (Date.now() > until) {
          throw new Error(`${path} is not shown within ${seconds}s` + (w ? ` (it reads "${w.text}")` : ''));
        }
        await new Promise(r => setTimeout(r, 100));
      }
    };
    const tapAt = async ([x, y], what) => {
      assert(x >= 0 && x <= 390 && y >= 0 && y <= 844, `${what} lies off the screen at ${x},${y}`);
      await page.touchscreen.touchStart(x, y);
      await new Promise(r => setTimeout(r, 120));
      await page.touchscreen.touchEnd();
      await new Promise(r => setTimeout(r, 250));
    };
    const tap = async path => tapAt((await shown(path, 20)).center, path);
    const shot = async name => {
      if (shots) await page.screenshot({path: path.join(shots, `phone-${name}.png`)});
    };

    await tap('Canvas/Menu/Level');
    await log.waitFor(/^battlesim: scene Lobby$/, 30, 'the lobby after the tap on Campaign');
    await tap('Canvas/BottomLeft/Bg/Unit0/Button');
    for (const x of [-6, 0, 6]) {
      const point = JSON.parse(await page.evaluate(x => Module.ccall('bs_world_point', 'string',
                                                                     ['number', 'number', 'number'], [x, 0, -10]), x));
      await tapAt(point.at, `the ground at ${x},0,-10`);
    }
    await shot('lobby');
    const money = (await widget('Canvas/TopCenter/BgCenter/SalaryCap')).text;
    assert(Number(money) < 400, `the money left reads ${money} after three placements`);
    await tap('Canvas/BottomRight/Battle');
    await log.waitFor(/^battlesim: scene Game$/, 30, 'the battle after the tap on BATTLE');
    await tap('Canvas/Overlay/Speed/Quad');
    await shot('battle');
    // The page's language is the browser's, English here.
    const title = await shown('Canvas/WinPopup(Clone)/Title', 240, text => /^(Victory|Defeat|Draw)$/.test(text));
    const next = await shown('Canvas/WinPopup(Clone)/Buttons', 5);
    assert(next.center[1] < 844 && next.center[1] > 0, `the popup's buttons are off the screen at ${next.center}`);
    await new Promise(r => setTimeout(r, 500));
    await shot('result');
    const events = await page.evaluate(() => window.bsEvents);
    assert(events.touch >= 6, `only ${events.touch} touches reached the page`);
    assert(events.mouse === 0, `${events.mouse} mouse events reached the page`);
    console.log(`     result "${title.text}" after ${events.touch} taps`);
    await page.close();
  });

  await check('the licences lie beside the page', async () => {
    const {page, log} = await open();
    await log.waitFor(/^battlesim: scene Home$/, 60, 'the home screen');
    const href = await page.$eval('link[rel=license]', e => e.href);
    const text = await page.evaluate(async url => (await fetch(url)).text(), href);
    for (const name of ['SQLite', 'DejaVu', 'WenQuanYi', 'glm', 'stb', 'Emscripten', 'Apache License']) {
      assert(text.includes(name), `${href} does not name ${name}`);
    }
    await page.close();
  });

  await check('a battle from the address ends as in battlesim-cli', async () => {
    const want = JSON.parse(fs.readFileSync(cliJson, 'utf8'));
    const {page, log} = await open('?battle&army=usa_mixed&level=5&speed=8');
    const [, json] = await log.waitFor(/^battlesim: result (\{.*\})$/, 180, 'the battle result');
    const got = JSON.parse(json);
    for (const key of ['winner', 'frame', 'hash', 'seed']) {
      assert(got[key] === want[key], `${key}: browser ${got[key]}, battlesim-cli ${want[key]}`);
    }
    await page.close();
  });

  // The page's clipboard (navigator.clipboard, recorded here in place of
  // the browser's): Copy challenge in the lobby writes the army's code
  // there, and a challenge the player pastes over the page is what Enter
  // challenge in the custom battle reads.
  await check('challenges go through the page clipboard', async () => {
    const recordWrites = () => {
      window.bsCopied = [];
      Object.defineProperty(navigator, 'clipboard', {
        configurable: true,
        value: {writeText: text => { window.bsCopied.push(text); return Promise.resolve(); }},
      });
    };
    const code = 'BS1-AQAaAk4jUgJg41ICc6NSAoZjUgK-o1IC0WNSAuQjUgL241ICmSO2AqvjtgI7ZBoDCaQaCCJkfgkipH4Mc6VGDIZlRgyZJUYMq-VGDL6l' +
                 'RgzRZUYkVGZyJPCmciaihtYKoohmRHnpki7LKr5zuGVE';
    for (const scene of ['Lobby', 'Custom']) {
      const {page, log} = await open('?scene=' + scene, recordWrites);
      await log.waitFor(new RegExp(`^battlesim: scene ${scene}$`), 60, `the ${scene} scene`);
      const widget = async p => {
        const json = await page.evaluate(p => Module.ccall('bs_widget', 'string', ['string'], [p]), p);
        return json ? JSON.parse(json) : null;
      };
      const click = async (at, what) => {
        assert(at, `${what} is not shown`);
        await page.mouse.click(at[0], at[1]);
        await new Promise(r => setTimeout(r, 400));
      };
      if (scene === 'Lobby') {
        await click((await widget('Canvas/BottomLeft/Bg/Unit0/Button'))?.center, 'the first card');
        const point = JSON.parse(await page.evaluate(() => Module.ccall('bs_world_point', 'string',
                                                                       ['number', 'number', 'number'], [0, 0, -10])));
        await click(point.at, 'the ground');
        await click((await widget('Canvas/CopyChallenge'))?.center, 'Copy challenge');
        const copied = await page.evaluate(() => window.bsCopied);
        assert(copied.length === 1 && /^battlesim challenge, level \d+: BS1-[A-Za-z0-9_-]+$/.test(copied[0]),
               `the page clipboard got ${JSON.stringify(copied)}`);
      } else {
        await page.evaluate(text => {
          const data = new DataTransfer();
          data.setData('text/plain', text);
          document.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data}));
        }, 'battlesim challenge, level 5: ' + code);
        await click((await widget('Canvas/Challenge/EnterChallenge'))?.center, 'Enter challenge');
        const said = (await widget('Canvas/PopupMessage/Text'))?.text;
        assert(said === 'Challenge entered: 26 units', `Enter challenge said "${said}"`);
      }
      await page.close();
    }
  });

  await check('a stored gem balance survives a reload', async () => {
    const {page, log} = await open();
    const [, before] = await log.waitFor(/^battlesim: gems (\d+)$/, 60, 'the gem balance');
    await page.evaluate(() => Module.ccall('bs_grant_gems', null, ['number'], [1234]));
    const want = Number(before) + 1234;
    await log.waitFor(new RegExp(`^battlesim: gems ${want}$`), 10, 'the new balance');
    // Copies to IndexedDB run about once a second.
    await new Promise(r => setTimeout(r, 2500));
    log.clear();
    await page.reload({waitUntil: 'load'});
    const [, after] = await log.waitFor(/^battlesim: gems (\d+)$/, 60, 'the balance after the reload');
    assert(Number(after) === want, `after the reload the balance is ${after}, not ${want}`);
    await page.close();
  });

  await check('without WebGL 2 the page says so', async () => {
    const {page} = await open('', () => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function(kind, ...rest) {
        return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
      };
    });
    await page.waitForFunction(() => document.getElementById('notice').textContent.includes('WebGL 2'),
                               {timeout: 60000});
    const text = await page.$eval('#notice', e => e.textContent);
    const visible = await page.$eval('#notice', e => getComputedStyle(e).display !== 'none');
    assert(visible && /needs WebGL 2/.test(text), `notice: ${text}`);
    await page.close();
  });

  await check('a storage that refuses writes: the game goes on and says so', async () => {
    const {page, log} = await open('', () => {
      IDBObjectStore.prototype.put = function() {
        throw new DOMException('the quota is used up', 'QuotaExceededError');
      };
    });
    const [, before] = await log.waitFor(/^battlesim: gems (\d+)$/, 60, 'the gem balance');
    await page.evaluate(() => Module.ccall('bs_grant_gems', null, ['number'], [50]));
    await log.waitFor(/^battlesim: progress cannot be saved/, 15, 'the refusal');
    await page.waitForFunction(() => /cannot be saved/.test(document.getElementById('notice').textContent),
                               {timeout: 10000});
    // The game runs on, with the balance it had plus the reward.
    await log.waitFor(new RegExp(`^battlesim: gems ${Number(before) + 50}$`), 10, 'the balance in memory');
    await clickCampaign(page);
    await log.waitFor(/^battlesim: scene Lobby$/, 30, 'the lobby after the refusal');
    await page.close();
  });

  if (measure) {
    await check('measure a 400-unit battle', async () => {
      const {page, log} = await open('?battle&army=usa_200&up_army=ger_200');
      await page.setViewport({width: measureSize[0], height: measureSize[1], deviceScaleFactor: 1});
      await log.waitFor(/^battlesim: scene Game$/, 60, 'the battle scene');
      await new Promise(r => setTimeout(r, 3000));
      const times = await page.evaluate(() => new Promise(resolve => {
        const stamps = [];
        const tick = t => {
          stamps.push(t);
          if (stamps.length < 121) requestAnimationFrame(tick); else resolve(stamps);
        };
        requestAnimationFrame(tick);
      }));
      const deltas = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
      const mean = deltas.reduce((a, b) => a + b, 0) / deltas.length;
      console.log(`measure: 400-unit battle frame time at ${measureSize.join('x')}: mean ${mean.toFixed(1)} ms, median ` +
                  `${deltas[deltas.length >> 1].toFixed(1)} ms, 95th ${deltas[Math.floor(deltas.length * 0.95)].toFixed(1)} ms`);
      await page.close();
    });
    let total = 0;
    for (const name of ['battlesim.html', 'battlesim.js', 'battlesim.wasm', 'battlesim.data']) {
      const size = fs.statSync(path.join(webDir, name)).size;
      total += size;
      const gz = zlib.gzipSync(fs.readFileSync(path.join(webDir, name))).length;
      console.log(`measure: ${name}: ${(size / 1e6).toFixed(2)} MB (${(gz / 1e6).toFixed(2)} MB gzipped)`);
    }
    console.log(`measure: download ${(total / 1e6).toFixed(2)} MB in all`);
  }
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(profile, {recursive: true, force: true});
}

if (failures.length) {
  console.log(`${failures.length} browser test(s) failed: ${failures.join(', ')}`);
  process.exit(1);
}
console.log('all browser tests passed');
// Leave at once: a browser helper process or the server's pipes can keep
// node's event loop alive after the browser closed, and the run would hang.
process.exit(0);
