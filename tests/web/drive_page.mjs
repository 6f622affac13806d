// Opens a page in headless Chromium through the DevTools protocol on a pipe, waits until the
// page's frame log shows a line, and reports what the page shows:
//   node drive_page.mjs --chromium=PATH --profile=DIR --url=URL --until=LINE
//                       [--size=WIDTHxHEIGHT] [--screenshot=FILE.png] [--report=EXPRESSION]
//                       [--wait=MILLISECONDS] [--pick=FILE] [--steps=STEP,STEP...]
//                       [--before=SCRIPT] [--flag=CHROMIUM_FLAG]... [--serve=DIR] [--network=MS,KBITS]
// LINE is a line of the frame log to wait for ("done", "held 705"), or nothing to end after the
// steps; a message in the page ends the wait too. When the wait's time (four minutes unless given) runs out first, the driver
// fails: "waited N s for LINE" on standard error, and exit status 1. With --pick,
// the file is then picked with the page's file button, and the wait goes on until the frame log
// shows the line once more, or a message. With --steps, once the page shows its first picture
// (the text screen) or its poster, the steps are taken in turn: key:K types the key K (key:comma a comma), click:COLUMN.ROW clicks
// the middle of that cell of the text screen (double:COLUMN.ROW double-clicks it), press:ID
// clicks the element with that id, hover moves the pointer onto the picture, line:LINE waits for
// that line of the frame log, frame waits for
// the show's first frame, wait:MS waits,
// hide:MS puts another tab in front of the page for that long. --before runs a script in the
// page before the page's own. With --serve, the files of DIR are served over HTTP on the loopback
// (the wasm as application/wasm) and URL is a path in it; --network gives the page a network
// of that latency and throughput. Prints the page's message on the first line, then the frame
// log, then (with --report) the value of the expression in the page as JSON on a last line.
import { spawn } from 'node:child_process';
import { readFile, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

const options = { size: '1280x960', wait: '240000', flag: [] };
for (const arg of process.argv.slice(2)) {
  const [, name, value] = arg.match(/^--([a-z]+)=(.*)$/s) || [];
  if (!name) throw new Error(`drive_page: cannot read the argument ${arg}`);
  if (name === 'flag') options.flag.push(value);
  else options[name] = value;
}
const { chromium: chromiumPath, profile, url, until, screenshot, report } = options;
const [width, height] = options.size.split('x').map(Number);
const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--force-color-profile=srgb', '--hide-scrollbars',
  '--remote-debugging-pipe', `--user-data-dir=${profile}`, `--window-size=${width},${height}`, ...options.flag];
// Chromium's sandbox cannot run as root; a user keeps it.
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const browser = spawn(chromiumPath, [...flags, 'about:blank'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
const toBrowser = browser.stdio[3], fromBrowser = browser.stdio[4];

let nextId = 1;
let pageTarget = null;
const waiting = new Map();
let received = '';
fromBrowser.on('data', (chunk) => {
  received += chunk.toString('utf8');
  for (let end; (end = received.indexOf('\0')) >= 0; received = received.slice(end + 1)) {
    const reply = JSON.parse(received.slice(0, end));
    const done = waiting.get(reply.id);
    if (!done) continue;
    waiting.delete(reply.id);
    if (reply.error) done.reject(new Error(reply.error.message));
    else done.resolve(reply.result);
  }
});
function send(method, params = {}, sessionId) {
  const id = nextId++;
  toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const seconds = (ms) => Number(ms) / 1000;

async function clickAt(sessionId, x, y, times) {
  for (let count = 1; count <= times; count++)
    for (const type of ['mousePressed', 'mouseReleased'])
      await send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: count }, sessionId);
}

async function takeSteps(sessionId, steps) {
  const evaluate = async (expression) =>
    (await send('Runtime.evaluate', { expression, returnByValue: true }, sessionId)).result.value;
  const waitForMark = async (name) => {
    const deadline = Date.now() + Number(options.wait);
    while (!(await evaluate(`performance.getEntriesByName('${name}').length`))) {
      if (Date.now() >= deadline) throw new Error(`waited ${seconds(options.wait)} s for the page's ${name}`);
      await sleep(25);
    }
  };
  // The steps begin on the first picture (the text screen), or on the poster once the program
  // is loaded, for a page that waits for its play control.
  const deadline = Date.now() + Number(options.wait);
  while (!(await evaluate(`performance.getEntriesByName('zarno2-first-picture').length > 0 ||
      (document.body.classList.contains('poster') && document.getElementById('loading').hidden)`))) {
    if (Date.now() >= deadline) throw new Error(`waited ${seconds(options.wait)} s for the page's first picture or its poster`);
    await sleep(25);
  }
  await sleep(300);  // the start-up lines and the question come at once after the first picture
  for (const step of steps) {
    let [kind, value] = step.split(':');
    if (kind === 'key') {
      if (value === 'comma') value = ',';
      for (const type of ['keyDown', 'keyUp'])
        await send('Input.dispatchKeyEvent', { type, key: value, text: type === 'keyDown' && value.length === 1 ? value : undefined }, sessionId);
    } else if (kind === 'click' || kind === 'double') {
      const [column, row] = value.split('.').map(Number);
      const box = JSON.parse(await evaluate("JSON.stringify(document.getElementById('screen').getBoundingClientRect())"));
      const x = box.left + (column + 0.5) * box.width / 80, y = box.top + (row + 0.5) * box.height / 25;
      await clickAt(sessionId, x, y, kind === 'double' ? 2 : 1);
    } else if (kind === 'press') {
      const box = JSON.parse(await evaluate(`JSON.stringify(document.getElementById('${value}').getBoundingClientRect())`));
      await clickAt(sessionId, box.left + box.width / 2, box.top + box.height / 2, 1);
    } else if (kind === 'hover') {
      const box = JSON.parse(await evaluate("JSON.stringify(document.getElementById('screen').getBoundingClientRect())"));
      for (const dx of [0, 8])
        await send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: box.left + box.width / 2 + dx, y: box.top + box.height / 2 }, sessionId);
    } else if (kind === 'line') {
      const deadline = Date.now() + Number(options.wait);
      while (!(await evaluate(`document.getElementById('framelog').textContent.split('\\n').includes(${JSON.stringify(value)})`))) {
        if (Date.now() >= deadline) throw new Error(`waited ${seconds(options.wait)} s for ${value}`);
        await sleep(25);
      }
    } else if (kind === 'frame') {
      await waitForMark('zarno2-first-frame');
    } else if (kind === 'wait') {
      await sleep(Number(value));
    } else if (kind === 'hide') {
      const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
      await sleep(Number(value));
      await send('Target.closeTarget', { targetId });
      await send('Target.activateTarget', { targetId: pageTarget });
    } else {
      throw new Error(`drive_page: no step ${step}`);
    }
  }
}

const Types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
let server = null;
function serve(dir) {
  server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    readFile(join(dir, path), (error, data) => {
      if (error || path.includes('..')) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': Types[extname(path)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

async function main() {
  const address = options.serve ? `http://127.0.0.1:${await serve(options.serve)}/${url}` : url;
  const { targetInfos } = await send('Target.getTargets');
  const target = targetInfos.find((t) => t.type === 'page');
  pageTarget = target.targetId;
  const { sessionId } = await send('Target.attachToTarget', { targetId: target.targetId, flatten: true });
  await send('Page.enable', {}, sessionId);
  await send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false }, sessionId);
  if (options.before) await send('Page.addScriptToEvaluateOnNewDocument', { source: options.before }, sessionId);
  if (options.network) {
    const [latency, kbits] = options.network.split(',').map(Number);
    const throughput = kbits * 1000 / 8;
    await send('Network.enable', {}, sessionId);
    await send('Network.emulateNetworkConditions',
      { offline: false, latency, downloadThroughput: throughput, uploadThroughput: throughput }, sessionId);
  }
  await send('Page.navigate', { url: address }, sessionId);
  const probe = `JSON.stringify([(document.getElementById('message') || {}).textContent || '',
                                 (document.getElementById('framelog') || {}).textContent || ''])`;
  let message = '', log = '';
  const waitFor = async (times) => {
    const deadline = Date.now() + Number(options.wait);
    for (;;) {
      const { result } = await send('Runtime.evaluate', { expression: probe, returnByValue: true }, sessionId);
      [message, log] = JSON.parse(result.value || '["",""]');
      if (message || log.split('\n').filter((line) => line === until).length >= times) return;
      if (Date.now() >= deadline) throw new Error(`waited ${seconds(options.wait)} s for ${until}`);
      await sleep(50);
    }
  };
  if (options.steps) await takeSteps(sessionId, options.steps.split(','));
  if (until) await waitFor(1);
  else {
    const { result } = await send('Runtime.evaluate', { expression: probe, returnByValue: true }, sessionId);
    [message, log] = JSON.parse(result.value || '["",""]');
  }
  if (options.pick) {
    await send('DOM.enable', {}, sessionId);
    const { root } = await send('DOM.getDocument', {}, sessionId);
    const { nodeId } = await send('DOM.querySelector', { nodeId: root.nodeId, selector: '#file' }, sessionId);
    await send('DOM.setFileInputFiles', { files: [options.pick], nodeId }, sessionId);
    await waitFor(2);
  }
  // Two frames of the page's own, so that the canvas shown is the one written last.
  await send('Runtime.evaluate', { expression: 'new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))',
    awaitPromise: true }, sessionId);
  if (screenshot) {
    const { data } = await send('Page.captureScreenshot', { format: 'png' }, sessionId);
    writeFileSync(screenshot, Buffer.from(data, 'base64'));
  }
  let reported = '';
  if (report) {
    const { result } = await send('Runtime.evaluate',
      { expression: `Promise.resolve(${report}).then((value) => JSON.stringify(value))`, returnByValue: true, awaitPromise: true }, sessionId);
    reported = (result.value || 'null') + '\n';
  }
  process.stdout.write(message.replace(/\n/g, ' ') + '\n' + log + reported);
}

const timer = setTimeout(() => { process.stderr.write('drive_page: no answer from the browser\n'); finish(1); },
  Number(options.wait) + 40000);
// Ended from outside (a test's time limit), the browser goes too.
for (const signal of ['SIGTERM', 'SIGINT']) {
  process.on(signal, () => {
    browser.kill('SIGKILL');
    process.exit(1);
  });
}
function finish(code) {
  clearTimeout(timer);
  if (server) server.close();
  send('Browser.close').catch(() => {});
  const killer = setTimeout(() => browser.kill('SIGKILL'), 5000);
  browser.on('exit', () => { clearTimeout(killer); process.exit(code); });
}
main().then(() => finish(0), (e) => { process.stderr.write(`drive_page: ${e.message}\n`); finish(1); });
