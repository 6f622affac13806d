// The page's figures on this machine: download sizes; the page's start, served over the loopback
// (as fast as it goes, and on a network of 40 ms and 20 Mbit/s) and opened from disk as the one
// file, up to the program's code compiled, its start and its first picture; and the whole
// virtual show in the page against the desktop's headless show, run alternately; medians.
//   node bench/web_bench.mjs BUILD_DIR WEB_BUILD_DIR [RUNS]
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const [build, webBuild] = process.argv.slice(2, 4).map((p) => resolve(p));
const runs = Number(process.argv[4] || 7);
const here = dirname(fileURLToPath(import.meta.url));
const driver = join(here, '..', 'tests', 'web', 'drive_page.mjs');
const chromium = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
const size = (name) => readFileSync(join(webBuild, name)).length;
const gzipped = (name) => gzipSync(readFileSync(join(webBuild, name)), { level: 9 }).length;

console.log('Download (raw / gzip -9):');
for (const name of ['index.html', 'zarno2.js', 'zarno2.wasm', 'zarno2-scalar.js', 'zarno2-scalar.wasm', 'zarno2.html'])
  console.log(`  ${name.padEnd(19)} ${String(size(name)).padStart(9)} B (${kb(size(name))})   ${String(gzipped(name)).padStart(8)} B gzipped (${kb(gzipped(name))})`);
const served = ['index.html', 'zarno2.js', 'zarno2.wasm'];
const servedBytes = served.reduce((n, f) => n + size(f), 0);
console.log(`  served with SIMD (index.html, zarno2.js, zarno2.wasm): ${kb(servedBytes)}, ${kb(served.reduce((n, f) => n + gzipped(f), 0))} gzipped`);

// The page's marks, the first of each name: the code compiled, the program's start, its first
// picture, its end.
const Marks = `Object.fromEntries(performance.getEntriesByType('mark').reverse().map(m => [m.name, m.startTime]))`;
function page(url, { until = 'done', serve, network } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'zarno2-bench-'));
  try {
    const args = [driver, `--chromium=${chromium}`, `--profile=${profile}`, `--url=${url}`, `--until=${until}`, `--report=${Marks}`];
    if (serve) args.push(`--serve=${webBuild}`);
    if (network) args.push(`--network=${network}`);
    const r = spawnSync('node', args, { encoding: 'utf8', env: { ...process.env, TMPDIR: profile } });
    if (r.status !== 0) throw new Error(`the page did not run: ${r.stderr}`);
    const lines = r.stdout.trim().split('\n');
    return JSON.parse(lines[lines.length - 1]);
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
}

function desktop() {
  const start = process.hrtime.bigint();
  const r = spawnSync(join(build, 'zarno2'), ['--headless', '--sound', 'none'], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`the desktop show failed: ${r.stderr}`);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

// On the page's own clock the first picture comes as the program writes its first line; held on
// frame 1, the visit ends there.
const FirstPicture = '?sound=none&frame=1';
const Network = [40, 20000];
const starts = { loopback: [], network: [], oneFile: [] };
const show = { page: [], desktop: [] };
for (let i = 0; i < runs; i++) {
  starts.loopback.push(page(`index.html${FirstPicture}`, { until: 'held 1', serve: true }));
  starts.network.push(page(`index.html${FirstPicture}`, { until: 'held 1', serve: true, network: Network.join(',') }));
  starts.oneFile.push(page(`file://${join(webBuild, 'zarno2.html')}${FirstPicture}`, { until: 'held 1' }));
  const marks = page(`file://${join(webBuild, 'zarno2.html')}?clock=virtual&sound=none`);
  show.page.push(marks['zarno2-end'] - marks['zarno2-program']);
  show.desktop.push(desktop());
}

const ms = (x) => `${x.toFixed(0)} ms`.padStart(7);
console.log(`\nThe page's start in headless Chromium, from the navigation; medians of ${runs} runs:`);
console.log('                                          code compiled   program starts   first picture');
const line = (label, list) => console.log(`  ${label.padEnd(40)} ${ms(median(list.map((m) => m['zarno2-compiled'])))}         ${ms(median(list.map((m) => m['zarno2-program'])))}          ${ms(median(list.map((m) => m['zarno2-first-picture'])))}`);
line('served, loopback', starts.loopback);
line(`served, ${Network[0]} ms and ${Network[1] / 1000} Mbit/s`, starts.network);
line('zarno2.html from disk', starts.oneFile);
// What the network alone takes: the page, then its script and its code side by side.
const transfer = (bytes) => (bytes * 8) / Network[1];
const floor = 2 * Network[0] + transfer(size('index.html')) + Network[0] + transfer(size('zarno2.js') + size('zarno2.wasm'));
console.log(`  (on that network the three files alone take about ${floor.toFixed(0)} ms)`);

console.log(`\nThe whole virtual show, medians of ${runs} alternating runs:`);
console.log(`  page (zarno2.html, Chromium), the program's start to its end: ${ms(median(show.page))}`);
console.log(`  desktop headless process:                                      ${ms(median(show.desktop))}`);
console.log(`  page / desktop: ${(median(show.page) / median(show.desktop)).toFixed(2)}`);
