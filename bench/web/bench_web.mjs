// The web build's figures, in headless Chromium: what the first load transfers (each file gzipped
// as a web server sends it), the time from navigation to Home's start, and how a round's game time
// keeps up with the clock at one game frame of 1/60 s a displayed frame.
//
//   scripts/web --no-serve && node bench/web/bench_web.mjs [--runs N]
//
// Uses the web build's own playwright-core (build/web/tests/web/npm) and Debian's chromium.
import {spawn} from "node:child_process";
import fs from "node:fs";
import {createRequire} from "node:module";
import path from "node:path";
import readline from "node:readline";
import url from "node:url";
import zlib from "node:zlib";

const root = path.resolve(path.dirname(url.fileURLToPath(import.meta.url)), "../..");
const site = process.env.MIRABELTO_WEB_SITE || path.join(root, "build/web");
const require = createRequire(path.join(site, "tests/web/npm/package.json"));
const {chromium} = require("playwright-core");
const runs = Number(process.argv[process.argv.indexOf("--runs") + 1]) || 5;

// The first load: the page and what it fetches before the game starts.
const FIRST_LOAD = ["index.html", "version.json", "manifest.webmanifest", "sw.js", "mirabelto.data", "mirabelto.data.js",
                    "mirabelto.js", "mirabelto.wasm", "mirabelto.worker.js", "icons/icon-192.png"];
let raw = 0, gz = 0;
for (const name of FIRST_LOAD) {
  const bytes = fs.readFileSync(path.join(site, name));
  const packed = zlib.gzipSync(bytes, {level: 9}).length;
  raw += bytes.length;
  gz += packed;
  console.log(`${name.padEnd(22)} ${(bytes.length / 1e6).toFixed(2).padStart(6)} MB  gzip ${(packed / 1e6).toFixed(2).padStart(6)} MB`);
}
console.log(`first load             ${(raw / 1e6).toFixed(2).padStart(6)} MB  gzip ${(gz / 1e6).toFixed(2).padStart(6)} MB`);

const server = spawn("python3", [path.join(root, "web/serve.py"), "--root", site, "--port", "0", "--quiet"],
                     {stdio: ["ignore", "pipe", "inherit"]});
const base = (await new Promise((resolve) => readline.createInterface({input: server.stdout}).once("line", resolve))).trim();
const asRoot = typeof process.getuid === "function" && process.getuid() === 0;
const browser = await chromium.launch({
  executablePath: process.env.MIRABELTO_CHROMIUM || "/usr/bin/chromium", headless: true, chromiumSandbox: !asRoot,
  args: ["--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
});

async function play(query, until) {
  const context = await browser.newContext({viewport: {width: 320, height: 568}, deviceScaleFactor: 2, serviceWorkers: "block"});
  const page = await context.newPage();
  const events = [];
  let done;
  const finished = new Promise((resolve) => (done = resolve));
  page.on("console", (m) => {
    const t = m.text();
    if (!t.startsWith("{")) return;
    const ev = JSON.parse(t);
    ev.wall = Date.now();
    events.push(ev);
    if (until(ev)) done();
  });
  const start = Date.now();
  await page.goto(base + query);
  await finished;
  await context.close();
  return {start, events};
}

const homes = [];
for (let i = 0; i < runs; i++) {
  const {start, events} = await play("?seed=1&trace=1", (ev) => ev.ev === "scene.start" && ev.name === "Home");
  homes.push((events.at(-1).wall - start) / 1000);
}
homes.sort((a, b) => a - b);
console.log(`navigation to Home     median ${homes[Math.floor(runs / 2)].toFixed(2)} s, best ${homes[0].toFixed(2)} s, worst ${homes.at(-1).toFixed(2)} s (${runs} runs)`);

// A round at real speed: from the round's start to its end, game time against the clock. A stall
// longer than five frames would leave game time behind.
const {events} = await play("?seed=1&autoplay=right&ads=nofill&trace=1",
                            (ev) => ev.ev === "scene.start" && ev.name === "InGameEnd");
const begin = events.find((ev) => ev.ev === "scene.start" && ev.name === "InGame");
const end = events.at(-1);
const game = end.t - begin.t, wall = (end.wall - begin.wall) / 1000;
console.log(`a round                ${(end.frame - begin.frame)} game frames, game ${game.toFixed(2)} s in ${wall.toFixed(2)} s of the clock (${(100 * game / wall).toFixed(1)}%)`);
await browser.close();
server.kill();
