// Timings of tvrhost --serve in Debian's chromium (headless, software WebGL), the page driven
// by playwright-core as in tests/tvrhost/browser_test.mjs. Not a test: it prints figures.
//
//   node bench/tvrhost/page_bench.mjs [TVRHOST] [--runs N]
//
// - drawn: from opening the page's URL to the drawing drawn and its labels pickable, for the
//   sample road plan and for a drawing of about 10 MB (bench/dxf/make_large_drawing.py,
//   50,000 entities), each run in a fresh browser context (nothing cached); and "shown", until
//   the frame with the drawing is on the screen. The sample is also opened again in a context
//   that has opened it once (the page's files then come from the browser's cache);
// - drag round trip: during tvr's placement, from the page sending a mouse move as a drag
//   sample to the page having redrawn the label where the host put it, over 300 moves;
// - placed and drawn: from the click that puts the label down to the drawing showing it;
// - pan: on the large drawing seen whole, from a mouse move that drags the view to the second
//   frame after it (the first with the view moved is then on the screen), over 30 moves.
import {execFileSync, spawn} from "node:child_process"
import {copyFileSync, existsSync, mkdtempSync, rmSync, statSync} from "node:fs"
import {createRequire} from "node:module"
import {loadavg, tmpdir} from "node:os"
import {dirname, join, resolve} from "node:path"
import {fileURLToPath} from "node:url"

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..")
const args = process.argv.slice(2)
const runsAt = args.indexOf("--runs")
const runs = runsAt >= 0 ? Number(args.splice(runsAt, 2)[1]) : 5
const largeRuns = Math.min(runs, 2)  // a large drawing takes long to draw in software WebGL
const tvrhost = args[0] ?? join(root, "build/release/bin/tvrhost")
const {chromium} = createRequire(join(root, "standin/tvrhost/web/package.json"))("playwright-core")
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3"

function startHost(drawing) {
    const child = spawn(tvrhost, ["--serve", drawing], {stdio: ["ignore", "pipe", "inherit"]})
    let out = ""
    return new Promise((resolveStart, reject) => {
        child.stdout.on("data", data => {
            out += data
            const url = out.match(/http:\/\/127\.0\.0\.1:\d+\/t\/[0-9a-f]+\//)
            if (url) resolveStart({child, url: url[0]})
        })
        child.on("exit", code => reject(new Error(`tvrhost exited with ${code}`)))
    })
}

const percentile = (values, p) => {
    const sorted = [...values].sort((a, b) => a - b)
    return sorted[Math.min(sorted.length - 1, Math.floor(p / 100 * sorted.length))]
}
const ms = v => v.toFixed(1) + " ms"

// The page's own opens of one URL, each in a fresh browser context, or two in one when `again`
// (the second then finds the page's files in the browser's cache). `shown`: until the second
// animation frame after that, the first to start once the frame with the drawing is on the
// screen (a software renderer takes a while over its first frame).
async function timeDrawn(browser, url, count, {pan = false, again = false} = {}) {
    const times = [], shown = [], panned = []
    for (let i = 0; i < count; i++) {
        const context = await browser.newContext({viewport: {width: 1200, height: 800}})
        if (again) {
            const first = await context.newPage()
            await open(first, url)
            await first.close()
        }
        const page = await context.newPage()
        const started = Date.now()
        await open(page, url)
        times.push(Date.now() - started)
        await page.evaluate(() => new Promise(done =>
            requestAnimationFrame(() => requestAnimationFrame(done))))
        shown.push(Date.now() - started)
        if (pan) panned.push(...await timePan(page))
        await context.close()
    }
    return {times, shown, panned}
}

async function open(page, url) {
    await page.goto(url, {waitUntil: "commit"})
    await page.waitForFunction(() => window.tvrPage && window.tvrPage.labels().length > 0 &&
                               !window.tvrPage.busy(), null, {timeout: 600000, polling: 10})
}

async function timePan(page) {
    const steps = []
    await page.mouse.move(600, 400)
    await page.mouse.down()
    for (let i = 1; i <= 30; i++) {
        const started = Date.now()
        await page.mouse.move(600 + 10 * i, 400 + 5 * i)
        await page.evaluate(() => new Promise(done =>
            requestAnimationFrame(() => requestAnimationFrame(done))))
        steps.push(Date.now() - started)
    }
    await page.mouse.up()
    return steps
}

async function timeDrag(browser, url) {
    const context = await browser.newContext({viewport: {width: 1200, height: 800}})
    const page = await context.newPage()
    await page.goto(url, {waitUntil: "commit"})
    await page.waitForFunction(() => window.tvrPage && window.tvrPage.labels().length > 0 &&
                               !window.tvrPage.busy(), null, {timeout: 120000})
    const settled = () => page.waitForFunction(() => !window.tvrPage.busy(), null, {polling: 5})
    const where = handle => page.evaluate(handle => {
        const label = window.tvrPage.labels().find(l => l.handle === handle)
        return window.tvrPage.clientPoint(label.corners.reduce((s, c) => s + c[0], 0) / 4,
                                          label.corners.reduce((s, c) => s + c[1], 0) / 4)
    }, handle)
    await page.click("#tvr")
    await settled()
    for (const handle of ["85", "8C"]) {
        const p = await where(handle)
        await page.mouse.click(p.x, p.y)
        await settled()
    }
    await page.evaluate(() => { window.tvrStats.dragMs.length = 0 })
    const started = Date.now()
    const moves = 300
    for (let i = 0; i < moves; i++) {
        await page.mouse.move(200 + (i % 100) * 8, 200 + Math.floor(i / 100) * 100)
        await settled()
    }
    const elapsed = Date.now() - started
    const samples = await page.evaluate(() => window.tvrStats.dragMs)
    const clicked = Date.now()
    await page.mouse.click(600, 300)
    await settled()
    const placed = Date.now() - clicked
    await context.close()
    return {samples, perSecond: moves / (elapsed / 1000), placed}
}

// The figures depend on what else the machine runs: each is printed with the load average
// (1 minute) before and after it was taken.
const load = () => loadavg()[0].toFixed(1)
let loadBefore = load()
const loadNote = () => {
    const note = `   [load ${loadBefore} -> ${load()}]`
    loadBefore = load()
    return note
}

const folder = mkdtempSync(join(tmpdir(), "tvr-page-bench-"))
const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    // Chromium's own omnibox pages (its browser UI, made for every new window even when
    // headless) took more CPU time than the page measured while it opened. Chromium 156 makes
    // them unless all three features are off: its AI mode popup alone took 0.6-1 s of CPU
    // time per open, a third of all the browser's processes took.
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-features=PreloadTopChromeWebUI,WebUIOmniboxPopup,WebUIOmniboxAimPopup"],
})
try {
    const sample = join(folder, "road_plan.dxf")
    copyFileSync(join(root, "examples/road_plan.dxf"), sample)
    const large = join(folder, "large.dxf")
    execFileSync(python, [join(root, "bench/dxf/make_large_drawing.py"), large, "50000"])

    let host = await startHost(sample)
    const cold = await timeDrawn(browser, host.url, runs)
    console.log(`sample drawn (${runs} runs):          median ${ms(percentile(cold.times, 50))}, ` +
                `max ${ms(Math.max(...cold.times))}   (target < 1000 ms); shown: median ` +
                `${ms(percentile(cold.shown, 50))}` + loadNote())
    const warm = await timeDrawn(browser, host.url, runs, {again: true})
    console.log(`sample drawn again (${runs} runs):    median ${ms(percentile(warm.times, 50))}, ` +
                `max ${ms(Math.max(...warm.times))}   (the page's files cached); shown: median ` +
                `${ms(percentile(warm.shown, 50))}` + loadNote())
    const drag = await timeDrag(browser, host.url)
    console.log(`drag round trip (${drag.samples.length} samples):     p50 ${ms(percentile(drag.samples, 50))}, ` +
                `p95 ${ms(percentile(drag.samples, 95))}, max ${ms(Math.max(...drag.samples))}   ` +
                `(target p95 < 20 ms); ${drag.perSecond.toFixed(0)} samples/s driven one at a time` +
                loadNote())
    console.log(`placed and drawn:                 ${ms(drag.placed)}`)
    host.child.kill("SIGTERM")
    host = await startHost(large)
    const {times: drawnLarge, panned} = await timeDrawn(browser, host.url, largeRuns, {pan: true})
    host.child.kill("SIGTERM")
    const mb = (statSync(large).size / 1e6).toFixed(1)
    console.log(`${mb} MB drawing drawn (${largeRuns} runs): median ${ms(percentile(drawnLarge, 50))}, ` +
                `max ${ms(Math.max(...drawnLarge))}   (target < 3000 ms)` + loadNote())
    console.log(`${mb} MB drawing panned (${panned.length} moves): move to frame p50 ` +
                `${ms(percentile(panned, 50))}, p95 ${ms(percentile(panned, 95))}, ` +
                `max ${ms(Math.max(...panned))}` + loadNote())
} finally {
    await browser.close()
    rmSync(folder, {recursive: true, force: true})
}
