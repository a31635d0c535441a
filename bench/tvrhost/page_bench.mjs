// Timings and memory of tvrhost --serve in Debian's chromium (headless, software WebGL), the page
// driven by playwright-core as in tests/tvrhost/browser_test.mjs, side by side with dxf-viewer's
// own Load() of the same file in a bare page with the same fonts and renderer (the reference),
// in one run. Not a test: it prints one table, each row with the load average before and after.
//
//   node bench/tvrhost/page_bench.mjs [TVRHOST] [--runs N] [--huge]
//
// Drawings: the sample road plan, and road plans of 50,000 and 500,000 entities (about 10 MB
// and 100 MB, bench/dxf/make_large_drawing.py); with --huge also one of 1,000,000 (about
// 200 MB), which is opened, drawn and given a label once, with no reference.
// - tvrhost: how long it took to read the drawing and serve it, and then to make what the page
//   asks for first; the page's runs start once it has;
// - drawn: from opening the page's URL to the drawing drawn and its labels pickable, each run in
//   a fresh browser context (nothing cached); "first": to the first frame showing something of
//   the drawing (its extents and the progress of its reading); "bare": the reference, and the
//   page's time as a share of it. The sample is also opened again in a context that has opened
//   it once (the page's files then come from the browser's cache); "phases": when each phase of
//   the last run's load began (reading the drawing, its entities, preparing, drawing, drawn);
// - memory: tvrhost's peak resident memory (VmHWM) over its whole run, as a multiple of the
//   file's size; the browser's total (the proportional set size of all its processes) once the
//   drawing is drawn, for the page and for the reference;
// - drag round trip: during tvr's placement, from the page sending a mouse move as a drag
//   sample to the page having redrawn the label where the host put it, over 300 moves;
//   placed and drawn: from the click that puts the label down to the drawing showing it;
// - pan: the drawing seen whole, from a mouse move that drags the view to the second frame
//   after it (the first with the view moved is then on the screen), over 30 moves.
import {execFileSync, spawn} from "node:child_process"
import {copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync,
    statSync, writeFileSync} from "node:fs"
import http from "node:http"
import {createRequire} from "node:module"
import {loadavg, tmpdir} from "node:os"
import {dirname, join, resolve} from "node:path"
import {fileURLToPath} from "node:url"

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..")
const args = process.argv.slice(2)
const take = flag => {
    const at = args.indexOf(flag)
    return at < 0 ? null : args.splice(at, flag === "--huge" ? 1 : 2).at(-1)
}
const runs = Number(take("--runs") ?? 5)
const huge = take("--huge") !== null
const largeRuns = Math.min(runs, 2)  // a large drawing takes long to draw in software WebGL
const tvrhost = args[0] ?? join(root, "build/release/bin/tvrhost")
const pageFiles = join(dirname(tvrhost), "web")
const pageDir = join(root, "standin/tvrhost/web")
const pageRequire = createRequire(join(pageDir, "package.json"))
const {chromium} = pageRequire("playwright-core")
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3"
const VIEWPORT = {width: 1200, height: 800}
const FONTS = ["latin.ttf", "cjk.ttf", "cjk-2.ttf", "cjk-more.ttf", "latin-more.ttf"]

// tvrhost serving the drawing, once it has made what the page asks for first (the labels' pick
// regions and the plain lines, which it makes when it first waits for a command): `served` is
// how long it took to read the drawing and print its URL, `ready` how long after that.
async function startHost(drawing) {
    const started = Date.now()
    const child = spawn(tvrhost, ["--serve", drawing], {stdio: ["ignore", "pipe", "inherit"]})
    hosts.add(child.pid)
    let out = ""
    const url = await new Promise((resolveStart, reject) => {
        child.stdout.on("data", data => {
            out += data
            const found = out.match(/http:\/\/127\.0\.0\.1:\d+\/t\/[0-9a-f]+\//)
            if (found) resolveStart(found[0])
        })
        child.on("exit", code => reject(new Error(`tvrhost exited with ${code}`)))
    })
    const served = Date.now() - started
    for (;;) {
        const response = await fetch(url + "api/labels")
        await response.arrayBuffer()
        if (Number(response.headers.get("X-Revision")) > 0) break
        await new Promise(wait => setTimeout(wait, 20))
    }
    return {child, url, served, ready: Date.now() - started - served}
}

function stopHost(host) {
    return new Promise(done => {
        if (host.child.exitCode !== null) return done()
        host.child.on("exit", done)
        host.child.kill("SIGTERM")
    })
}

// Peak resident memory of a process so far, in bytes.
const peakResident = pid =>
    Number(readFileSync(`/proc/${pid}/status`, "utf8").match(/VmHWM:\s+(\d+)/)[1]) * 1024

// The proportional set size of the browser (every process this one started but the hosts), in
// bytes: what they hold, memory they share counted once.
const hosts = new Set()
const browserMemory = () => treeMemory(process.pid, hosts)
function treeMemory(pid, except) {
    const children = new Map()
    for (const entry of readdirSync("/proc")) {
        if (!/^\d+$/.test(entry)) continue
        try {
            const stat = readFileSync(`/proc/${entry}/stat`, "utf8")
            const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1])
            if (!children.has(parent)) children.set(parent, [])
            children.get(parent).push(Number(entry))
        } catch {
            // gone meanwhile
        }
    }
    let total = 0
    for (const stack = [...children.get(pid) ?? []]; stack.length > 0;) {
        const p = stack.pop()
        if (except.has(p)) continue
        try {
            total += Number(readFileSync(`/proc/${p}/smaps_rollup`, "utf8").match(/Pss:\s+(\d+)/)[1]) * 1024
        } catch {
            // gone meanwhile
        }
        stack.push(...(children.get(p) ?? []))
    }
    return total
}

const percentile = (values, p) => {
    const sorted = [...values].sort((a, b) => a - b)
    return sorted[Math.min(sorted.length - 1, Math.floor(p / 100 * sorted.length))]
}
const median = values => percentile(values, 50)
const ms = v => v === undefined || Number.isNaN(v) ? "-" : v >= 10000 ? (v / 1000).toFixed(1) + " s"
    : v.toFixed(0) + " ms"
const mb = bytes => (bytes / 1e6).toFixed(0) + " MB"
const frames = page => page.evaluate(() => new Promise(done =>
    requestAnimationFrame(() => requestAnimationFrame(done))))

// The page drawn and its labels pickable; meanwhile, the first moment it shows something of
// the drawing (tvrStats.firstShownMs, from the page's start, where the page reports it).
async function open(page, url) {
    const started = Date.now()
    await page.goto(url, {waitUntil: "commit"})
    await page.waitForFunction(() => window.tvrPage && window.tvrPage.labelCount() > 0 &&
                               !window.tvrPage.busy(), null, {timeout: 900000, polling: 10})
    const drawn = Date.now() - started
    const {first, phases} = await page.evaluate(() =>
        ({first: window.tvrStats.firstShownMs, phases: window.tvrStats.phases ?? []}))
    return {drawn, first, phases}
}

// The page's opens of one URL, each in a fresh browser context, or two in one when `again`
// (the second then finds the page's files in the browser's cache).
async function timePage(browser, url, count, {again = false, pan = false} = {}) {
    const drawn = [], first = [], panned = []
    let memory = 0, phases = []
    for (let i = 0; i < count; i++) {
        const context = await browser.newContext({viewport: VIEWPORT})
        if (again) {
            const before = await context.newPage()
            await open(before, url)
            await before.close()
        }
        const page = await context.newPage()
        const opened = await open(page, url)
        await frames(page)
        drawn.push(opened.drawn)
        if (opened.first !== undefined) first.push(opened.first)
        phases = opened.phases
        memory = Math.max(memory, browserMemory())
        if (pan) panned.push(...await timePan(page))
        await context.close()
    }
    return {drawn, first, panned, memory, phases}
}

// dxf-viewer's own Load() of the drawing in a bare page: from opening it to Load() done.
async function timeBare(browser, bare, drawing, count) {
    bare.drawing = drawing
    const drawn = []
    let memory = 0
    for (let i = 0; i < count; i++) {
        const context = await browser.newContext({viewport: VIEWPORT})
        const page = await context.newPage()
        const started = Date.now()
        await page.goto(bare.url, {waitUntil: "commit"})
        await page.waitForFunction(() => window.bareDone !== undefined, null,
                                   {timeout: 1800000, polling: 50})
        drawn.push(Date.now() - started)
        const failed = await page.evaluate(() => window.bareDone)
        if (failed) throw new Error("the bare viewer failed: " + failed)
        memory = Math.max(memory, browserMemory())
        await context.close()
    }
    return {drawn, memory}
}

// The bare page: dxf-viewer as its package gives it, its own worker, the page's fonts, and the
// renderer the page uses where there is no GPU (no multisampling). Served from 127.0.0.1.
async function bareViewer(folder) {
    const {build} = pageRequire("esbuild")
    const bundle = (contents, out, format) => build({
        stdin: {contents, resolveDir: pageDir}, bundle: true, format, minify: true,
        outfile: join(folder, out), logLevel: "warning",
    })
    await bundle(`import {DxfViewer} from "dxf-viewer"
        import {Color} from "three"
        const viewer = new DxfViewer(document.getElementById("drawing"),
            {clearColor: new Color("#000"), autoResize: true, antialias: false})
        viewer.Load({url: "drawing.dxf", fonts: ${JSON.stringify(FONTS)},
                     workerFactory: () => new Worker("worker.js")})
            .then(() => { window.bareDone = "" }, e => { window.bareDone = String(e) })`,
                 "bare.js", "esm")
    await bundle(`import {DxfViewer} from "dxf-viewer"
        DxfViewer.SetupWorker()`, "worker.js", "iife")
    writeFileSync(join(folder, "index.html"), `<!doctype html><meta charset="utf-8">
        <style>html, body, #drawing { margin: 0; width: 100%; height: 100%; }</style>
        <div id="drawing"></div><script type="module" src="bare.js"></script>`)
    const bare = {url: null, drawing: null}
    const server = http.createServer((req, res) => {
        const name = new URL(req.url, "http://x").pathname.slice(1) || "index.html"
        const file = name === "drawing.dxf" ? bare.drawing
            : FONTS.includes(name) ? join(pageFiles, name) : join(folder, name)
        if (!/^[\w.-]+$/.test(name) || !existsSync(file)) {
            res.writeHead(404).end()
            return
        }
        const type = name.endsWith(".js") ? "text/javascript" : name.endsWith(".html") ? "text/html"
            : "application/octet-stream"
        res.writeHead(200, {"Content-Type": type})
        res.end(readFileSync(file))
    })
    await new Promise(done => server.listen(0, "127.0.0.1", done))
    bare.url = `http://127.0.0.1:${server.address().port}/`
    bare.close = () => server.close()
    return bare
}

async function timePan(page) {
    const steps = []
    await page.mouse.move(600, 400)
    await page.mouse.down()
    for (let i = 1; i <= 30; i++) {
        const started = Date.now()
        await page.mouse.move(600 + 10 * i, 400 + 5 * i)
        await frames(page)
        steps.push(Date.now() - started)
    }
    await page.mouse.up()
    return steps
}

// Runs tvr on the page by mouse: picks the labels with the given handles (the first two labels
// when none are given), then drags the copy over `moves` positions and puts it down.
async function timeDrag(browser, url, moves, handles = null) {
    const context = await browser.newContext({viewport: VIEWPORT})
    const page = await context.newPage()
    await open(page, url)
    const settled = () => page.waitForFunction(() => !window.tvrPage.busy(), null,
                                               {polling: 5, timeout: 600000})
    const picked = handles ?? await page.evaluate(() =>
        window.tvrPage.labels().slice(0, 2).map(label => label.handle))
    await page.click("#tvr")
    await settled()
    const where = handle => page.evaluate(handle => {
        const label = window.tvrPage.labels().find(l => l.handle === handle)
        return window.tvrPage.clientPoint(label.corners.reduce((s, c) => s + c[0], 0) / 4,
                                          label.corners.reduce((s, c) => s + c[1], 0) / 4)
    }, handle)
    const pixelsPerUnit = () => page.evaluate(() =>
        window.tvrPage.clientPoint(1, 0).x - window.tvrPage.clientPoint(0, 0).x)
    for (const handle of picked) {
        // In a large drawing, seen whole from its extents and zoomed in on the label until it
        // is about 20 pixels high, as a user would.
        if (!handles) {
            await page.click("#fit")
            for (let step = 0; step < 300 && await pixelsPerUnit() * 2.5 < 20; step++) {
                const p = await where(handle)
                await page.mouse.move(p.x, p.y)
                await page.mouse.wheel(0, -200)
            }
            await settled()
        }
        const p = await where(handle)
        await page.mouse.click(p.x, p.y)
        await settled()
    }
    const asking = await page.evaluate(() => window.tvrPage.state().asking)
    if (asking !== "drag") throw new Error(`the picks did not start a drag (${asking})`)
    await page.evaluate(() => { window.tvrStats.dragMs.length = 0 })
    const started = Date.now()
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
    const state = await page.evaluate(() => window.tvrPage.state().asking)
    await context.close()
    if (state !== "command") throw new Error("the label was not placed")
    return {samples, perSecond: moves / (elapsed / 1000), placed}
}

// The figures depend on what else the machine runs: each row ends with the load average
// (1 minute) before and after it was taken.
const load = () => loadavg()[0].toFixed(1)
let loadBefore = load()
const row = (name, text) => {
    console.log(`${name.padEnd(34)} ${text}   [load ${loadBefore} -> ${load()}]`)
    loadBefore = load()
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
const bareFolder = join(folder, "bare")
mkdirSync(bareFolder)
const bare = await bareViewer(bareFolder)
try {
    const drawings = [["sample", join(folder, "road_plan.dxf"), null, runs, 0.7],
                      ["50,000 entities", join(folder, "mid.dxf"), 50000, largeRuns, 0.1],
                      ["500,000 entities", join(folder, "large.dxf"), 500000, largeRuns, 0.06]]
    copyFileSync(join(root, "examples/road_plan.dxf"), drawings[0][1])
    for (const [, file, entities] of drawings.slice(1)) {
        execFileSync(python, [join(root, "bench/dxf/make_large_drawing.py"), file, String(entities)])
    }
    for (const [name, file, entities, count, target] of drawings) {
        const size = statSync(file).size
        const label = `${name} (${(size / 1e6).toFixed(1)} MB)`
        const host = await startHost(file)
        row(`${label} tvrhost`, `read and serving after ${ms(host.served)}; what the page asks for ` +
            `first made ${ms(host.ready)} later (a page opened at once waits for it)`)
        const page = await timePage(browser, host.url, count, {pan: entities !== null})
        const reference = await timeBare(browser, bare, file, entities === 500000 ? 1 : count)
        const share = median(page.drawn) / median(reference.drawn)
        const goal = entities === null ? `target < ${target * 1000} ms`
                                       : `target <= ${target} of bare`
        row(`${label} drawn, ${count} runs`,
            `median ${ms(median(page.drawn))}, max ${ms(Math.max(...page.drawn))}; first ` +
            `${ms(median(page.first))}; bare ${ms(median(reference.drawn))}: ` +
            `${share.toFixed(3)} of bare (${goal})`)
        if (page.phases.length > 0) {
            row(`${label} phases, last run`, page.phases.map(({phase, ms: at}) =>
                `${phase} ${ms(at)}`).join(", ") + " (when each began, from the page's start)")
        }
        if (entities === null) {
            const warm = await timePage(browser, host.url, count, {again: true})
            row(`${label} drawn again`, `median ${ms(median(warm.drawn))}, max ` +
                `${ms(Math.max(...warm.drawn))} (the page's files cached)`)
        } else {
            row(`${label} panned, ${page.panned.length} moves`,
                `move to frame p50 ${ms(percentile(page.panned, 50))}, p95 ` +
                `${ms(percentile(page.panned, 95))}, max ${ms(Math.max(...page.panned))}`)
        }
        if (entities === null || entities === 500000) {
            const drag = await timeDrag(browser, host.url, entities === null ? 300 : 100,
                                        entities === null ? ["85", "8C"] : null)
            row(`${label} drag, ${drag.samples.length} samples`,
                `p50 ${ms(percentile(drag.samples, 50))}, p95 ${ms(percentile(drag.samples, 95))}` +
                `, max ${ms(Math.max(...drag.samples))} (target p95 < 20 ms); placed and ` +
                `drawn ${ms(drag.placed)}`)
        }
        const peak = peakResident(host.child.pid)
        row(`${label} memory`, `tvrhost peak ${mb(peak)} = ${(peak / size).toFixed(2)} x the ` +
            `file (target <= 1.3 x + a few MB); browser ${mb(page.memory)}, bare ` +
            `${mb(reference.memory)}`)
        await stopHost(host)
    }
    if (huge) {
        const file = join(folder, "huge.dxf")
        execFileSync(python, [join(root, "bench/dxf/make_large_drawing.py"), file, "1000000"])
        const size = statSync(file).size
        const host = await startHost(file)
        const label = `1,000,000 entities (${(size / 1e6).toFixed(1)} MB)`
        row(`${label} tvrhost`, `read and serving after ${ms(host.served)}; what the page asks for ` +
            `first made ${ms(host.ready)} later`)
        const page = await timePage(browser, host.url, 1)
        row(`${label} drawn`, `${ms(page.drawn[0])}; first ${ms(page.first[0])}`)
        const drag = await timeDrag(browser, host.url, 20)
        const peak = peakResident(host.child.pid)
        row(`${label} placed`, `placed and drawn ${ms(drag.placed)}; tvrhost peak ${mb(peak)} = ` +
            `${(peak / size).toFixed(2)} x the file; browser ${mb(page.memory)}`)
        await stopHost(host)
    }
} finally {
    bare.close()
    await browser.close()
    rmSync(folder, {recursive: true, force: true})
}
