// The web build in a real browser: Debian's Chromium, headless, driven by playwright-core.
//
//   node web_test.mjs CHECK     CHECK: boot, autoplay, touch_tilt, saves, bad_data, pwa
//
// The environment (set by CTest, tests/web/CMakeLists.txt): MIRABELTO_WEB_SITE (build/web),
// MIRABELTO_WEB_NPM (where the build installed playwright-core),
// MIRABELTO_WEB_SERVER (web/serve.py), MIRABELTO_DESKTOP_GAME (desktop programs, ':'-separated, the
// first that exists is used), MIRABELTO_CHROMIUM (the browser). Exit 0 pass, 1 fail, 77 skipped.
import {spawn, spawnSync} from "node:child_process";
import fs from "node:fs";
import {createRequire} from "node:module";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";

const SKIP = 77;
const site = process.env.MIRABELTO_WEB_SITE;
const server = process.env.MIRABELTO_WEB_SERVER;
const chromiumPath = process.env.MIRABELTO_CHROMIUM || "";

function skip(why) {
  console.log("SKIP: " + why);
  process.exit(SKIP);
}

let failures = 0;
function check(ok, what, detail = "") {
  console.log((ok ? "ok   " : "FAIL ") + what + (detail ? ": " + detail : ""));
  if (!ok) failures++;
  return ok;
}

let chromium;
try {
  // Installed by the build into its own tree (tests/web/CMakeLists.txt), not beside this file.
  const require = createRequire(path.join(process.env.MIRABELTO_WEB_NPM || ".", "package.json"));
  ({chromium} = require("playwright-core"));
} catch (e) {
  console.log("FAIL playwright-core is not installed (the build installs it from tests/web/package-lock.json): " + e.message);
  process.exit(1);
}
if (!chromiumPath || !fs.existsSync(chromiumPath)) skip("no chromium on the PATH (scripts/web installs it)");
if (!site || !fs.existsSync(path.join(site, "index.html"))) skip("no web build at " + site);

// --- the server and the browser -------------------------------------------------------------------

async function serve(root, extra = []) {
  const child = spawn("python3", [server, "--root", root, "--port", "0", "--quiet", ...extra], {stdio: ["ignore", "pipe", "inherit"]});
  const first = await new Promise((resolve, reject) => {
    readline.createInterface({input: child.stdout}).once("line", resolve);
    child.once("exit", (code) => reject(new Error("the server exited with " + code)));
  });
  return {url: first.trim(), stop: () => child.kill()};
}

async function launch() {
  // The sandbox needs a user namespace, which root cannot have here; anyone else keeps it.
  const root = typeof process.getuid === "function" && process.getuid() === 0;
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    chromiumSandbox: !root,
    args: ["--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
          ],
  });
}

// A phone-shaped page: 320 x 568 CSS pixels at twice the density, so the canvas has the game's
// own 640 x 1136 pixels.
async function openPage(browser, options = {}) {
  const context = options.context || await browser.newContext({
    viewport: {width: 320, height: 568}, deviceScaleFactor: 2, hasTouch: !!options.touch, isMobile: !!options.touch,
    serviceWorkers: "block",
  });
  const page = await context.newPage();
  const trace = [];
  const errors = [];
  const waiters = [];
  page.on("console", (msg) => {
    const text = msg.text();
    if (text.startsWith("{")) {
      try {
        const ev = JSON.parse(text);
        trace.push(ev);
        for (const w of waiters.slice()) if (w.match(ev)) { waiters.splice(waiters.indexOf(w), 1); w.resolve(ev); }
        return;
      } catch (e) { /* not a trace line */ }
    }
    if (msg.type() === "error") errors.push(text);
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  const waitFor = (match, seconds, what) => {
    const found = trace.find(match);
    if (found) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error("timed out after " + seconds + " s waiting for " + what +
                                                      (errors.length ? " (page errors: " + errors.join(" | ") + ")" : ""))),
                               seconds * 1000);
      waiters.push({match, resolve: (ev) => { clearTimeout(timer); resolve(ev); }});
    });
  };
  return {context, page, trace, errors, waitFor};
}

const sceneStart = (name) => (ev) => ev.ev === "scene.start" && ev.name === name;
const textOf = (object) => (ev) => ev.ev === "text" && ev.object === object;

async function pointOf(page, name) {
  return page.evaluate((n) => {
    const out = Module._malloc(16);
    const name = Module.allocateUTF8(n);
    const ok = Module._mirabelto_point_of(name, out);
    const p = ok ? [Module.HEAPF64[out >> 3], Module.HEAPF64[(out >> 3) + 1]] : null;
    Module._free(name);
    Module._free(out);
    return p;
  }, name);
}

// --- the desktop program, for the same seed --------------------------------------------------------

function desktopGame() {
  for (const p of (process.env.MIRABELTO_DESKTOP_GAME || "").split(":"))
    if (p && fs.existsSync(p)) return p;
  return null;
}

function desktopTrace(args) {
  const game = desktopGame();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "mirabelto-web-desktop-"));
  const file = path.join(dir, "trace.jsonl");
  const r = spawnSync(game, ["--headless", "--data-dir", dir, "--trace", file, ...args], {encoding: "utf8"});
  if (r.status !== 0) throw new Error(game + " exited with " + r.status + ": " + r.stderr);
  const lines = fs.readFileSync(file, "utf8").split("\n").filter(Boolean).map((l) => JSON.parse(l));
  fs.rmSync(dir, {recursive: true, force: true});
  return lines;
}

// --- pictures ---------------------------------------------------------------------------------------

// Mean absolute difference (0-255) of two PNGs over a rectangle given in shares of the picture,
// computed in the page's own 2D canvas.
async function pictureDifference(page, pngA, pngB, box = [0, 0, 1, 1]) {
  return page.evaluate(async ([a, b, box]) => {
    const decode = async (b64) => {
      const img = new Image();
      img.src = "data:image/png;base64," + b64;
      await img.decode();
      return img;
    };
    const [ia, ib] = await Promise.all([decode(a), decode(b)]);
    const w = 160, h = 284;
    const read = (img) => {
      const c = document.createElement("canvas");
      c.width = w;
      c.height = h;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0, w, h);
      return g.getImageData(Math.floor(box[0] * w), Math.floor(box[1] * h), Math.ceil(box[2] * w), Math.ceil(box[3] * h)).data;
    };
    const da = read(ia), db = read(ib);
    let sum = 0, n = 0;
    for (let i = 0; i < da.length; i += 4) {
      for (let k = 0; k < 3; k++) sum += Math.abs(da[i + k] - db[i + k]);
      n += 3;
    }
    return sum / n;
  }, [pngA.toString("base64"), pngB.toString("base64"), box]);
}

// MIRABELTO_WEB_SHOTS=DIR keeps every picture a check takes, to look at.
let shotCount = 0;
async function canvasShot(page) {
  const png = await page.locator("#canvas").screenshot();
  const keep = process.env.MIRABELTO_WEB_SHOTS;
  if (keep) {
    fs.mkdirSync(keep, {recursive: true});
    fs.writeFileSync(path.join(keep, `${process.argv[2]}-${++shotCount}.png`), png);
  }
  return png;
}

// --- the checks ---------------------------------------------------------------------------------------

async function boot(url, browser) {
  const started = Date.now();
  const {page, trace, errors, waitFor} = await openPage(browser);
  await page.goto(url + "?seed=1&trace=1");
  await waitFor(sceneStart("Home"), 60, "Home");
  check(true, "boots to Home", ((Date.now() - started) / 1000).toFixed(2) + " s from navigation");
  check(await page.title() === "Mirabelto", "the page has its title");
  check(await page.locator("#status").isHidden(), "the loading screen has gone");
  const bad = trace.filter((ev) => !(Number.isInteger(ev.frame) && typeof ev.t === "number" && typeof ev.ev === "string"));
  check(trace.length > 0 && bad.length === 0, "every trace line has frame, t and ev", bad.length + " without");
  // Let Home stand a moment, as the desktop's picture does, then compare the two: the title, the
  // figures and the banner in the same places, drawn by WebGL instead of software.
  await page.waitForTimeout(2000);
  const shot = await canvasShot(page);
  const game = desktopGame();
  if (game) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "mirabelto-web-home-"));
    const png = path.join(dir, "home.png");
    const r = spawnSync(game, ["--headless", "--seed", "1", "--data-dir", dir, "--until-scene", "Home+2",
                               "--seconds", "60", "--screenshot", png]);
    if (check(r.status === 0, "the desktop program draws Home")) {
      const desktop = fs.readFileSync(png);
      const whole = await pictureDifference(page, shot, desktop);
      const title = await pictureDifference(page, shot, desktop, [0, 0.05, 1, 0.35]);
      check(whole < 24, "Home looks like the desktop's Home", "mean difference " + whole.toFixed(1) + " of 255");
      check(title < 24, "the title is where the desktop draws it", "mean difference " + title.toFixed(1) + " of 255");
      // A blank or black canvas must not pass as the title: it differs from Home far more.
      const black = await page.evaluate(() => {
        const c = document.createElement("canvas");
        c.width = 640;
        c.height = 1136;
        c.getContext("2d").fillRect(0, 0, 640, 1136);
        return c.toDataURL("image/png").split(",")[1];
      });
      const blank = await pictureDifference(page, Buffer.from(black, "base64"), desktop, [0, 0.05, 1, 0.35]);
      check(blank > title * 2, "a black canvas would not pass", "black differs by " + blank.toFixed(1));
    }
    fs.rmSync(dir, {recursive: true, force: true});
  }
  // A window wider than portrait: the game keeps its shape between bars, drawn at the device's
  // pixel ratio (the canvas has twice the CSS pixels).
  await page.setViewportSize({width: 800, height: 568});
  await page.waitForTimeout(1000);
  const wide = await canvasShot(page);
  const size = await page.evaluate(() => [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight]);
  check(size[0] === 2 * size[2] && size[1] === 2 * size[3], "the canvas is drawn at the pixel ratio", size.join(" x "));
  const bars = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const mean = (x0, x1) => {
      const d = g.getImageData(x0, 0, x1 - x0, img.height).data;
      let sum = 0;
      for (let i = 0; i < d.length; i += 4) sum += d[i] + d[i + 1] + d[i + 2];
      return sum / (d.length / 4) / 3;
    };
    // The game's width at this height, centred: 640/1136 of the height.
    const game = Math.round(img.height * 640 / 1136), side = Math.floor((img.width - game) / 2);
    return {left: mean(0, side - 2), right: mean(img.width - side + 2, img.width), middle: mean(side + 10, img.width - side - 10)};
  }, wide.toString("base64"));
  check(bars.left < 5 && bars.right < 5 && bars.middle > 60, "a wide window shows the game between black bars",
        `left ${bars.left.toFixed(1)}, middle ${bars.middle.toFixed(1)}, right ${bars.right.toFixed(1)}`);
  // The keyboard and the mouse, through the same hit-testing: Enter starts, a click on the
  // dialog's START begins the round (between the bars, so the click goes through the letterbox).
  await page.keyboard.press("Enter");
  await waitFor(sceneStart("InGamePrev"), 20, "the pre-game screen after Enter");
  check(true, "Enter on Home opens the pre-game screen");
  await waitFor((ev) => ev.ev === "input" && ev.enabled === true && trace.some(sceneStart("InGamePrev")), 10, "input");
  await page.waitForTimeout(300);
  const start = await pointOf(page, "BtnStart");
  if (start) await page.mouse.click(start[0], start[1]);
  await waitFor(sceneStart("InGame"), 20, "the round after a click on START").then(
      () => check(true, "a mouse click on the dialog's START starts the round"),
      (e) => check(false, "a mouse click on the dialog's START starts the round", e.message));
  check(errors.length === 0, "no page errors", errors.join(" | "));
}

async function autoplay(url, browser) {
  if (!desktopGame()) skip("no desktop program to compare with (build one with scripts/test)");
  const seed = 7;
  const {page, trace, waitFor} = await openPage(browser);
  await page.goto(url + `?seed=${seed}&autoplay=right&ads=fill&trace=1&speed=4`);
  const web = await waitFor(textOf("ResultScore"), 180, "the result board");
  const desk = desktopTrace(["--seed", String(seed), "--autoplay", "right", "--ads", "fill",
                             "--until-scene", "Result+0.5", "--seconds", "600"]);
  const deskScore = desk.find(textOf("ResultScore"));
  check(!!deskScore, "the desktop reaches the result board");
  check(deskScore && web.text === deskScore.text, "the same score as the desktop", `web ${web.text}, desktop ${deskScore && deskScore.text}`);
  check(deskScore && web.frame === deskScore.frame, "the result board on the same game frame",
        `web ${web.frame}, desktop ${deskScore && deskScore.frame}`);
  const calls = (t) => t.filter((ev) => ev.ev === "judge").map((ev) => `${ev.frame}:${ev.button}:${ev.chara}:${ev.right}`);
  const wc = calls(trace), dc = calls(desk.filter((ev) => ev.frame <= web.frame));
  check(wc.length > 0 && JSON.stringify(wc) === JSON.stringify(dc), "every call on the same frame as the desktop",
        `${wc.length} calls in the browser, ${dc.length} on the desktop`);
  // Frames are counted, not dropped: each game frame of the round appears once, in order.
  const frames = trace.map((ev) => ev.frame);
  check(frames.every((f, i) => i === 0 || f >= frames[i - 1]), "trace frames never go backwards");
}

// The browser's own sensor emulation: DeviceMotion reads these three, for a device that lies still
// with the given push against gravity. False when the browser has no such emulation.
const emulatedSensors = new WeakSet();
async function setMotion(cdp, push) {
  const readings = {"accelerometer": push, "linear-acceleration": {x: 0, y: 0, z: 0}, "gyroscope": {x: 0, y: 0, z: 0}};
  try {
    for (const [type, xyz] of Object.entries(readings)) {
      if (!emulatedSensors.has(cdp)) await cdp.send("Emulation.setSensorOverrideEnabled", {enabled: true, type});
      await cdp.send("Emulation.setSensorOverrideReadings", {type, reading: {xyz}});
    }
    emulatedSensors.add(cdp);
    return true;
  } catch (e) {
    console.log("note: no sensor emulation in this browser (" + e.message + ")");
    return false;
  }
}

async function touchTilt(url, browser) {
  const context = await browser.newContext({
    viewport: {width: 320, height: 568}, deviceScaleFactor: 2, hasTouch: true, isMobile: true, serviceWorkers: "block",
    acceptDownloads: true,
  });
  await context.grantPermissions(["clipboard-read", "clipboard-write", "accelerometer", "gyroscope"],
                                 {origin: new URL(url).origin});
  // The store page is not fetched: a stand-in answers for it, as the new tab's address is what counts.
  await context.route(/^https?:\/\/(?!127\.0\.0\.1)/, (route) => route.fulfill({status: 200, contentType: "text/html", body: "store"}));
  const {page, trace, waitFor} = await openPage(browser, {context});
  // The page's audio contexts, to see the sound start on the first tap.
  await page.addInitScript(() => {
    const Base = window.AudioContext;
    window.mirabeltoAudioContexts = [];
    window.AudioContext = class extends Base {
      constructor(...args) {
        super(...args);
        window.mirabeltoAudioContexts.push(this);
      }
    };
  });
  const audioStates = () => page.evaluate(() => window.mirabeltoAudioContexts.map((c) => c.state).join(","));
  // The emulated sensors must be there before the page listens: the browser looks for them then.
  const cdp = await page.context().newCDPSession(page);
  // Held upright in portrait: the push that holds it up is along +y.
  await setMotion(cdp, {x: 0, y: 9.8, z: 0});
  await page.goto(url + "?seed=3&ads=nofill&trace=1&speed=2");
  await waitFor(sceneStart("Home"), 60, "Home");
  const tap = async (name) => {
    const p = await pointOf(page, name);
    if (!p) throw new Error("no " + name + " on the screen");
    await page.touchscreen.tap(p[0], p[1]);
  };
  await page.waitForTimeout(500);
  const before = await audioStates();
  await tap("BtnStart");
  await page.waitForTimeout(300);
  const after = await audioStates();
  check(after.split(",").includes("running"), "the sound is running after the first tap", `before ${before}, after ${after}`);
  await waitFor(sceneStart("InGamePrev"), 20, "the pre-game screen after a tap on START");
  check(true, "a tap on START opens the pre-game screen");
  await page.waitForTimeout(500);
  await tap("BtnStart");
  await waitFor(sceneStart("InGame"), 20, "the round after a tap on the dialog's START");
  check(true, "a tap on the dialog's START starts the round");
  // Sort by taps until the round ends: Oji every 0.3 s (the angry lock swallows some).
  await waitFor((ev) => ev.ev === "input" && ev.enabled === true && trace.some(sceneStart("InGame")), 10, "input in the round");
  await page.waitForTimeout(2000);
  const deadline = Date.now() + 40000;
  while (!trace.some(sceneStart("InGameEnd")) && Date.now() < deadline) {
    const p = await pointOf(page, "BtnOji");
    if (p) await page.touchscreen.tap(p[0], p[1]);
    await page.waitForTimeout(300);
  }
  const judged = trace.filter((ev) => ev.ev === "judge");
  check(judged.length > 0 && judged.every((ev) => ev.button === "Oji"), "taps on Oji sort the line", judged.length + " calls");
  const right = judged.filter((ev) => ev.right).length;
  await waitFor(sceneStart("InGameEnd"), 40, "the end of the round");
  if (!right) {
    check(false, "some call was right, so there is a pile to tilt");
    return;
  }
  // NEXT shows when the pile has landed; then the pile rests (it sleeps when still).
  await waitFor((ev) => ev.ev === "input" && ev.enabled === true && trace.some(sceneStart("InGameEnd")), 10, "input");
  const deadline2 = Date.now() + 30000;
  while (!(await pointOf(page, "BtnNext")) && Date.now() < deadline2) await page.waitForTimeout(250);
  await page.waitForTimeout(6000);
  const level1 = await canvasShot(page);
  await page.waitForTimeout(1500);
  const level2 = await canvasShot(page);
  // The device held on its side: gravity along -x, as DeviceMotion reports it (the push that holds
  // it up, +x).
  const emulated = await setMotion(cdp, {x: 9.8, y: 0, z: 0});
  const motion = () => page.evaluate(() => window.dispatchEvent(new DeviceMotionEvent("devicemotion", {
    accelerationIncludingGravity: {x: 9.8, y: 0, z: 0}, interval: 16})));
  const sawTilt = () => page.evaluate(() => !!(Module.mirabeltoTilt && Module.mirabeltoTilt.x > 5));
  await page.waitForTimeout(500);
  if (!emulated || !(await sawTilt())) {
    if (emulated) console.log("note: the emulated accelerometer sent no devicemotion; sending the motion event itself");
    for (let i = 0; i < 5; i++) await motion();
  }
  check(await sawTilt(), "the page reads the device's motion", emulated ? "" : "a sent motion event");
  await page.waitForTimeout(3000);
  const tilted = await canvasShot(page);
  const still = await pictureDifference(page, level1, level2, [0, 0.3, 1, 0.7]);
  const moved = await pictureDifference(page, level1, tilted, [0, 0.3, 1, 0.7]);
  check(moved > Math.max(2, still * 4), "the tilt moves the pile", `at rest ${still.toFixed(2)}, tilted ${moved.toFixed(2)}`);

  // On to the result board (no ad fills), then SHARE and REVIEW as a player taps them.
  await setMotion(cdp, {x: 0, y: 9.8, z: 0});
  await tap("BtnNext");
  await waitFor(sceneStart("Result"), 20, "the result board after NEXT");
  await waitFor((ev) => ev.ev === "input" && ev.enabled === true && trace.some(sceneStart("Result")), 10, "input");
  await page.waitForTimeout(500);
  // This browser has no share sheet (Chromium on Linux), so the picture downloads and the text is
  // copied.
  const hasSheet = await page.evaluate(() => typeof navigator.share === "function");
  const download = page.waitForEvent("download", {timeout: 15000}).catch(() => null);
  await tap("BtnShare");
  const file = await download;
  if (hasSheet) {
    console.log("note: this browser has a share sheet; the download fallback is not exercised");
  } else {
    const saved = file && await file.path();
    const bytes = saved ? fs.readFileSync(saved) : Buffer.alloc(0);
    check(!!file && bytes.subarray(1, 4).toString() === "PNG", "SHARE downloads the picture",
          file ? `${file.suggestedFilename()}, ${bytes.length} bytes` : "no download");
    const copied = await page.evaluate(() => navigator.clipboard.readText()).catch((e) => "(" + e.message + ")");
    check(copied.startsWith("#Mirabelto"), "SHARE copies the share text", JSON.stringify(copied));
  }
  const opened = page.context().waitForEvent("page", {timeout: 15000}).catch(() => null);
  await tap("BtnReview");
  const tab = await opened;
  const link = trace.filter((ev) => ev.ev === "link").map((ev) => ev.url);
  if (tab) await tab.waitForURL(/./, {timeout: 5000}).catch(() => {});
  check(!!tab && link.length > 0 && tab.url() === link.at(-1), "REVIEW opens the store page in a new tab",
        tab ? tab.url() : "no new tab");
}

async function saves(url, browser) {
  const context = await browser.newContext({viewport: {width: 320, height: 568}, deviceScaleFactor: 2, serviceWorkers: "block"});
  const query = "?seed=11&autoplay=right&ads=nofill&trace=1&speed=5";
  const first = await openPage(browser, {context});
  await first.page.goto(url + query);
  const score1 = Number((await first.waitFor(textOf("ResultScore"), 180, "the first result board")).text);
  const total1 = Number((await first.waitFor(textOf("ResultTotal"), 10, "the first total")).text);
  check(score1 > 0 && total1 === score1, "a first play saves its score", `score ${score1}, total ${total1}`);
  // The save is in IndexedDB once the page says its copy ran; then the page goes.
  await first.page.waitForFunction(() => Module.mirabeltoSaves && Module.mirabeltoSaves.count > 0 && !Module.mirabeltoSaves.running, null, {timeout: 10000});
  await first.page.close();

  const second = await openPage(browser, {context});
  await second.page.goto(url + query);
  const high = await second.waitFor(textOf("ResultHigh"), 180, "the second result board");
  const total2 = Number((await second.waitFor(textOf("ResultTotal"), 10, "the second total")).text);
  const score2 = Number(second.trace.find(textOf("ResultScore")).text);
  check(total2 === total1 + score2, "the total carries over a reload", `${total1} + ${score2} = ${total2}`);
  check(Number(high.text) === Math.max(score1, score2), "the high score carries over a reload", high.text);
  const plays = second.trace.filter((ev) => ev.ev === "pref" && ev.key === "InGame_PlayCount").map((ev) => ev.value);
  check(plays.length > 0 && plays[0] === 2, "the play count carries over a reload", JSON.stringify(plays));
  await second.page.waitForFunction(() => Module.mirabeltoSaves.count > 0 && !Module.mirabeltoSaves.running, null, {timeout: 10000});
  await second.page.close();

  // The tab closed on the very frame the round's save is written (its copy to IndexedDB may be
  // under way): the next visit reads one whole save, the one before or the new one.
  const killed = await openPage(browser, {context});
  await killed.page.goto(url + query);
  const score3 = Number((await killed.waitFor((ev) => ev.ev === "pref" && ev.key === "Score_TotalScore" && ev.value > total2,
                                              180, "the third round's save")).value) - total2;
  await killed.page.close();
  const after = await openPage(browser, {context});
  await after.page.goto(url + "?seed=11&trace=1");
  await after.waitFor(sceneStart("Home"), 60, "Home after a tab closed mid-save");
  const kept = await after.page.evaluate(() => {
    const files = FS.readdir("/mirabelto");
    const text = files.includes("prefs.json") ? new TextDecoder().decode(FS.readFile("/mirabelto/prefs.json")) : "";
    return {files, text};
  });
  const totals = [...kept.text.matchAll(/"Score_TotalScore"[^\n]*?(\d+)/g)].map((m) => Number(m[1]));
  check(!kept.files.some((f) => f.startsWith("prefs.json.corrupt")) && totals.length === 1 &&
            (totals[0] === total2 || totals[0] === total2 + score3),
        "a tab closed mid-save leaves a whole save, the old or the new", `total ${totals.join(",")}, files ${kept.files.join(", ")}`);

  // A save damaged where the browser keeps it: the game still starts, keeps what it can read and
  // sets the damaged file aside beside it, as on the desktop.
  await after.page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open("/mirabelto");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction(["FILE_DATA"], "readwrite");
      const store = tx.objectStore("FILE_DATA");
      const get = store.get("/mirabelto/prefs.json");
      get.onsuccess = () => {
        const entry = get.result;
        const text = new TextDecoder().decode(entry.contents);
        // The first half of the file and then bytes that are no JSON at all.
        entry.contents = new TextEncoder().encode(text.slice(0, Math.floor(text.length / 2)) + "\u0000\u00ff{{{");
        entry.timestamp = new Date();
        store.put(entry, "/mirabelto/prefs.json");
      };
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
    };
  }));
  await after.page.close();
  const third = await openPage(browser, {context});
  await third.page.goto(url + "?seed=11&trace=1");
  await third.waitFor(sceneStart("Home"), 60, "Home with a damaged save");
  check(true, "the game starts with a damaged save");
  const files = await third.page.evaluate(() => FS.readdir("/mirabelto"));
  check(files.includes("prefs.json") && files.some((f) => f.startsWith("prefs.json.corrupt")),
        "the damaged save is set aside beside a new one", files.filter((f) => f.startsWith("prefs")).join(", "));
  await context.close();
}

async function pwa(browser) {
  // A plain static host: no isolation headers, so the service worker must add them (one reload).
  const s = await serve(site, ["--no-isolation"]);
  try {
    const context = await browser.newContext({viewport: {width: 320, height: 568}, deviceScaleFactor: 2, serviceWorkers: "allow"});
    const manifest = await (await context.request.get(s.url + "manifest.webmanifest")).json();
    check(manifest.name === "Mirabelto" && manifest.display && manifest.theme_color && manifest.orientation === "portrait",
          "the manifest names the app, its display, colour and orientation");
    for (const icon of manifest.icons) {
      const r = await context.request.get(s.url + icon.src);
      check(r.ok() && (await r.body()).subarray(1, 4).toString() === "PNG", "icon " + icon.src + " is a PNG");
    }
    const first = await openPage(browser, {context});
    await first.page.goto(s.url + "?trace=1");
    await first.waitFor(sceneStart("Home"), 60, "Home on a host without isolation headers");
    check(await first.page.evaluate(() => crossOriginIsolated), "the service worker isolates the page on a plain host");
    check(await first.page.evaluate(() => !!navigator.serviceWorker.controller), "the service worker controls the page");
    // Everything the page needs is in its cache: it starts with the network gone.
    await first.page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    const second = await openPage(browser, {context});
    await second.page.goto(s.url + "?trace=1").catch((e) => check(false, "the page loads offline", e.message));
    await second.waitFor(sceneStart("Home"), 60, "Home offline");
    check(true, "the game starts offline from the service worker's cache");
    await context.close();
  } finally {
    s.stop();
  }
}

async function badData(browser) {
  // A copy of the site with the data file missing, then cut short, then with its bytes changed.
  const cases = [
    ["missing", (f) => fs.rmSync(f), /missing on the server \(HTTP 404\)/],
    ["cut short", (f) => fs.truncateSync(f, Math.floor(fs.statSync(f).size / 2)), /damaged: \d+ of \d+ bytes/],
    ["changed", (f) => { const fd = fs.openSync(f, "r+"); fs.writeSync(fd, Buffer.from("garbage!"), 0, 8, 1000); fs.closeSync(fd); },
     /damaged: its checksum does not match/],
  ];
  for (const [what, spoil, expect] of cases) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "mirabelto-web-bad-"));
    for (const name of fs.readdirSync(site)) {
      const from = path.join(site, name);
      if (fs.statSync(from).isFile()) fs.copyFileSync(from, path.join(dir, name));
    }
    spoil(path.join(dir, "mirabelto.data"));
    const s = await serve(dir);
    try {
      const {page} = await openPage(browser);
      await page.goto(s.url);
      const status = page.locator("#status.error #message");
      await status.waitFor({timeout: 30000}).catch(() => {});
      const text = (await status.count()) ? await status.textContent() : "(no message)";
      check(expect.test(text), "a data file " + what + " is named on the page", text);
      await page.close();
    } finally {
      s.stop();
      fs.rmSync(dir, {recursive: true, force: true});
    }
  }
}

const which = process.argv[2];
const checks = {boot, autoplay, touch_tilt: touchTilt, saves};
if (!(which in checks) && which !== "bad_data" && which !== "pwa") {
  console.error("usage: node web_test.mjs boot|autoplay|touch_tilt|saves|bad_data|pwa");
  process.exit(2);
}
const browser = await launch();
let s = null;
try {
  if (which === "bad_data") {
    await badData(browser);
  } else if (which === "pwa") {
    await pwa(browser);
  } else {
    s = await serve(site);
    await checks[which](s.url, browser);
  }
} catch (e) {
  check(false, which, e.stack || String(e));
} finally {
  await browser.close();
  if (s) s.stop();
}
process.exit(failures ? 1 : 0);
