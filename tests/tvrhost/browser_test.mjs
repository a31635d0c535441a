// tvrhost --serve in a real browser: Debian's chromium, headless, driven by playwright-core.
// The page is used as a person would: labels are picked by clicking where they are drawn, the
// copy is dragged by moving the mouse and put down with a click, the drawing is saved with the
// Save button, and ezdxf checks the saved file.
//
// Environment: TVRHOST (the program), TVR_PAGE_DIR (the page's npm folder, for playwright-core),
// TVR_SAMPLE (examples/road_plan.dxf), TVR_CHECK (check_result.py), TVR_MAKE_DRAWING
// (make_large_drawing.py, which makes drawings of many labels); CHROMIUM (default
// /usr/bin/chromium); TVR_SCREENSHOT, when set, is where the picture of a drag is written;
// TVR_WINE runs the Windows build's tvrhost.exe under Wine (served_host.mjs).
import assert from "node:assert/strict"
import {execFileSync, spawnSync} from "node:child_process"
import {copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync} from "node:fs"
import http from "node:http"
import {tmpdir} from "node:os"
import {join} from "node:path"
import {after, before, describe, test} from "node:test"
import {bundled, bundledText, env, launchChromium} from "./page_test_support.mjs"
import {startHost, stopHost} from "./served_host.mjs"

// The page's own module, bundled as the page gets it: its sources are ES modules that the Node of
// Debian 12 would otherwise take for CommonJS.
const {LabelSet} = await bundled('export {LabelSet} from "./src/label_set.js"')
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3"

// A raw request, so that the test decides every header.
function request(url, {method = "GET", headers = {}, body} = {}) {
    return new Promise((resolve, reject) => {
        if (body !== undefined) headers = {...headers, "Content-Length": Buffer.byteLength(body)}
        const req = http.request(url, {method, headers}, res => {
            let data = ""
            res.on("data", chunk => { data += chunk })
            res.on("end", () => resolve({status: res.statusCode, body: data}))
        })
        req.on("error", reject)
        if (body !== undefined) req.write(body)
        req.end()
    })
}

// `watch` is given the page before it opens the URL.
async function openPage(context, url, watch = () => {}) {
    const page = await context.newPage()
    watch(page)
    // Software WebGL on a busy machine can take long; the test checks behaviour, not speed.
    page.setDefaultTimeout(120000)
    await page.setViewportSize({width: 1200, height: 800})
    await page.goto(url, {waitUntil: "commit"})
    await page.waitForFunction(() => window.tvrPage && window.tvrPage.labelCount() > 0 &&
                               !window.tvrPage.busy())
    return page
}

const settled = page => page.waitForFunction(() => !window.tvrPage.busy())
const transcript = page => page.locator("#transcript").textContent()
const asking = page => page.evaluate(() => window.tvrPage.state().asking)

// Where a label is drawn: the middle of its outline, in page pixels.
async function whereDrawn(page, handle) {
    return page.evaluate(handle => {
        const label = window.tvrPage.labels().find(l => l.handle === handle)
        const x = label.corners.reduce((s, c) => s + c[0], 0) / 4
        const y = label.corners.reduce((s, c) => s + c[1], 0) / 4
        return window.tvrPage.clientPoint(x, y)
    }, handle)
}

async function clickAt(page, point) {
    await page.mouse.move(point.x, point.y)
    await settled(page)
    await page.mouse.click(point.x, point.y)
    await settled(page)
}

async function zoomAt(page, point, steps) {
    await page.mouse.move(point.x, point.y)
    for (let i = 0; i < steps; i++) await page.mouse.wheel(0, -200)
    await page.waitForTimeout(100)
}

// Lit pixels in a square of 24 pixels around a point of the page, as the screen shows it (the
// page's ink() renders a frame first, which would hide what the screen showed).
async function litOnScreen(page, {x, y}) {
    const png = await page.screenshot({clip: {x: x - 12, y: y - 12, width: 24, height: 24}})
    return page.evaluate(async png => {
        const image = new Image()
        image.src = "data:image/png;base64," + png
        await image.decode()
        const canvas = Object.assign(document.createElement("canvas"),
                                     {width: image.width, height: image.height})
        const ctx = canvas.getContext("2d")
        ctx.drawImage(image, 0, 0)
        const data = ctx.getImageData(0, 0, image.width, image.height).data
        let lit = 0
        for (let i = 0; i < data.length; i += 4) lit += data[i] + data[i + 1] + data[i + 2] > 96
        return lit
    }, png.toString("base64"))
}

// Runs tvr by mouse: picks first and second where they are drawn, moves in steps towards `to`
// checking that the dragged copy follows, and clicks there. Returns the clicked drawing point
// as the host read it.
async function runTvr(page, first, second, to, screenshot) {
    await page.click("#tvr")
    await settled(page)
    assert.equal(await asking(page), "pick")
    await clickAt(page, await whereDrawn(page, first))
    assert.deepEqual(await page.evaluate(() => window.tvrPage.picked()), [first])
    await clickAt(page, await whereDrawn(page, second))
    assert.equal(await asking(page), "drag")
    const start = await whereDrawn(page, second)
    for (let i = 1; i <= 5; i++) {
        const x = start.x + (to.x - start.x) * i / 5, y = start.y + (to.y - start.y) * i / 5
        await page.mouse.move(x, y)
        await settled(page)
        const {drag, mouse} = await page.evaluate(([x, y]) => ({
            drag: window.tvrPage.state().drag,
            mouse: window.tvrPage.drawingPoint(x, y),
        }), [x, y])
        assert.ok(drag, "the host shows the copy being dragged")
        const at = drag.type === "TEXT" ? (drag.defaultAlignment ? drag.position : drag.alignment)
                                        : drag.location
        const pixel = await page.evaluate(() => 1 / (window.tvrPage.clientPoint(1, 0).x -
                                                     window.tvrPage.clientPoint(0, 0).x))
        assert.ok(Math.abs(at[0] - mouse.x) <= pixel && Math.abs(at[1] - mouse.y) <= pixel,
                  `the copy follows the mouse: at ${at}, mouse at ${mouse.x},${mouse.y}`)
        assert.equal(drag.source, first)
    }
    if (screenshot) await page.screenshot({path: screenshot})
    const counts = () => page.evaluate(([x, y]) => ({
        labels: window.tvrPage.labelCount(),
        loads: window.tvrStats.loadMs.length,
        ink: window.tvrPage.ink(x, y, 60),
    }), [to.x, to.y])
    const before = await counts()
    await page.mouse.click(to.x, to.y)
    await settled(page)
    assert.equal(await asking(page), "command")
    // The label put down is drawn into the drawing shown, which is not read again; the stand-in
    // for it while it was on its way is gone.
    assert.deepEqual(await page.evaluate(() => window.tvrPage.placed()), [])
    const after = await counts()
    assert.equal(after.labels, before.labels + 1)
    assert.equal(after.loads, before.loads, "only the change is drawn")
    assert.ok(after.ink > before.ink, `the drawing shows the label: ${before.ink} -> ${after.ink} lit pixels`)
    // It can be picked: hovering over it during a pick marks it.
    const placed = await page.evaluate(() => window.tvrPage.labels().at(-1).handle)
    await page.click("#tvr")
    await settled(page)
    await page.mouse.move(...Object.values(await whereDrawn(page, placed)))
    assert.equal(await page.evaluate(() => window.tvrPage.hover()), placed)
    await page.keyboard.press("Escape")
    await settled(page)
    assert.equal(await asking(page), "command")
    const clicks = [...(await transcript(page)).matchAll(/click (-?[\d.]+),(-?[\d.]+)/g)]
    return clicks.at(-1).slice(1, 3)
}

describe("tvrhost --serve in chromium", () => {
    let folder, host, context

    before(async () => {
        folder = mkdtempSync(join(tmpdir(), "tvr-browser-"))
        host = await startHost(folder, ["-o", join(folder, "out.dxf")])
        context = await launchChromium(join(folder, "profile"))
    })

    after(async () => {
        await context?.close()
        if (host) await stopHost(host)
        rmSync(folder, {recursive: true, force: true})
    })

    test("two runs by mouse, saved with the Save button, as ezdxf reads them", async () => {
        const page = await openPage(context, host.url)
        assert.match(await transcript(page), /Command: $/)
        // The worker read the drawing by itself, before the page's script asked.
        assert.equal(await page.evaluate(() => window.tvrStats.opened), true)
        await zoomAt(page, await whereDrawn(page, "85"), 6)
        const target = await whereDrawn(page, "85")
        const first = await runTvr(page, "85", "8C", {x: target.x + 150, y: target.y - 60},
                                   process.env.TVR_SCREENSHOT)
        await page.click("#fit")
        const second = await runTvr(page, "78", "77", {x: 600, y: 300})
        assert.equal(await page.evaluate(() => window.tvrPage.state().modified), true)
        await page.click("#save")
        await settled(page)
        assert.match(await transcript(page), /Saved .*out\.dxf/)
        const check = spawnSync(python, [env("TVR_CHECK"), join(folder, "out.dxf"), host.drawing,
            "85", "161.86", ...first, "78", "100", ...second], {encoding: "utf8"})
        assert.equal(check.stdout.trim(), "ok", check.stdout + check.stderr)
        // The page shows the saved drawing: the new labels are in it and can be picked.
        // The host's outlines after the two placements are the page's, label for label.
        const handles = labels => labels.map(label => label.handle)
        const records = await (await fetch(host.url + "api/labels")).arrayBuffer()
        assert.deepEqual(handles(await page.evaluate(() => window.tvrPage.labels())),
                         handles(new LabelSet(records).toArray()))
        await page.close()
    })

    test("Undo and Redo, by button and by key, take the label away and bring it back " +
         "without reading the drawing again", async () => {
        const page = await openPage(context, host.url)
        await zoomAt(page, await whereDrawn(page, "85"), 6)
        const near = await whereDrawn(page, "85")
        const to = {x: near.x + 120, y: near.y + 90}
        const counts = () => page.evaluate(([x, y]) => ({
            labels: window.tvrPage.labelCount(),
            loads: window.tvrStats.loadMs.length,
            ink: window.tvrPage.ink(x, y, 40),
        }), [to.x, to.y])
        const before = await counts()
        await runTvr(page, "85", "8C", to)
        const placed = await counts()
        const step = async (how, expected) => {
            const shown = (await transcript(page)).length
            await how()
            await settled(page)
            assert.match((await transcript(page)).slice(shown), expected)
            return counts()
        }
        // Ctrl+Z away from the command field; the Redo button.
        await page.evaluate(() => document.activeElement instanceof HTMLElement &&
                                  document.activeElement.blur())
        const undone = await step(() => page.keyboard.press("Control+z"), /Undone A\w+ "161\.86"/)
        assert.equal(undone.labels, before.labels)
        assert.ok(undone.ink < placed.ink, `the label is gone: ${placed.ink} -> ${undone.ink} lit pixels`)
        assert.equal(await page.locator("#redo").isDisabled(), false)
        const redone = await step(() => page.click("#redo"), /Redone A\w+ "161\.86"/)
        assert.equal(redone.labels, placed.labels)
        assert.ok(redone.ink > undone.ink, `the label is back: ${undone.ink} -> ${redone.ink}`)
        // In the command field Ctrl+Z is the field's own.
        await page.fill("#line", "lis")
        const typed = (await transcript(page)).length
        await page.press("#line", "Control+z")
        await settled(page)
        assert.doesNotMatch((await transcript(page)).slice(typed), /Undone/)
        await page.fill("#line", "")
        // The Undo button; Ctrl+Y and Ctrl+Shift+Z redo.
        await step(() => page.click("#undo"), /Undone/)
        await page.evaluate(() => document.activeElement instanceof HTMLElement &&
                                  document.activeElement.blur())
        assert.equal((await step(() => page.keyboard.press("Control+y"), /Redone/)).labels,
                     placed.labels)
        await step(() => page.keyboard.press("Control+z"), /Undone/)
        const last = await step(() => page.keyboard.press("Control+Shift+Z"), /Redone/)
        assert.equal(last.loads, before.loads, "no step read the whole drawing again")
        // The label undone last stays out of the drawing for the tests after this one.
        await step(() => page.click("#undo"), /Undone/)
        assert.equal(await page.locator("#undo").isDisabled(), false)
        await page.close()
    })

    test("a banner offers the unsaved work of a session that did not end cleanly", async () => {
        const made = join(folder, "crashed")
        mkdirSync(made)
        const drawing = join(made, "plan.dxf")
        copyFileSync(env("TVR_SAMPLE"), drawing)
        // A script that stops at a bad line leaves its work in the journal.
        spawnSync(env("TVRHOST"), ["plan.dxf"],
                  {cwd: made, input: "tvr\npick 85\npick 8C\nclick 1,2\nfrobnicate\n"})
        const crashed = await startHost(made, ["-o", "out.dxf"], drawing)
        try {
            const page = await openPage(context, crashed.url)
            await page.locator("#yes").waitFor({state: "visible"})
            assert.match(await page.locator("#bannerText").textContent(),
                         /did not end cleanly: 1 label placed .* was not saved/)
            assert.equal(await asking(page), "question")
            await page.click("#yes")
            await settled(page)
            assert.equal(await page.locator("#banner").isHidden(), true)
            assert.match(await transcript(page), /Recovered: 1 label placed/)
            assert.ok(await page.evaluate(() => window.tvrPage.labels().some(l => l.handle === "A1")))
            await page.click("#save")
            await settled(page)
            const check = spawnSync(python, [env("TVR_CHECK"), join(made, "out.dxf"), drawing,
                "85", "161.86", "1", "2"], {encoding: "utf8"})
            assert.equal(check.stdout.trim(), "ok", check.stdout + check.stderr)
            await page.close()
        } finally {
            await stopHost(crashed)
        }
    })

    test("when tvrhost stops, the page says so and keeps the drawing it had", async () => {
        const made = join(folder, "killed")
        mkdirSync(made)
        copyFileSync(env("TVR_SAMPLE"), join(made, "plan.dxf"))
        const killed = await startHost(made, [], join(made, "plan.dxf"))
        const page = await openPage(context, killed.url)
        await runTvr(page, "85", "8C", {x: 500, y: 300})
        // The page keeps a copy of the drawing a few seconds after it changed.
        await page.waitForTimeout(4000)
        killed.child.kill("SIGKILL")
        await page.locator("#banner.stopped").waitFor({state: "visible", timeout: 10000})
        assert.match(await page.locator("#bannerText").textContent(),
                     /tvrhost has stopped, with changes not saved\. They are kept in its journal: start tvrhost again on plan\.dxf to recover them\. Download gives the drawing as this page last had it\./)
        assert.match(await page.locator("#download").getAttribute("href"), /^blob:/)
        const [download] = await Promise.all([page.waitForEvent("download"),
                                              page.click("#download")])
        assert.equal(download.suggestedFilename(), "plan.dxf")
        assert.match(readFileSync(await download.path(), "utf8"), /\n161\.86\r?\n/)
        await page.close()
        const recovered = spawnSync(env("TVRHOST"), ["--recover", "plan.dxf"],
                                    {cwd: made, input: "list\n", encoding: "utf8"})
        assert.match(recovered.stdout, /Recovered: 1 label placed/)
    })

    test("a drawing dropped onto the page is kept beside the open one under a name of its own " +
         "and opened once the unsaved work is dealt with; every tab shows it, as it was", async () => {
        const made = join(folder, "dropped")
        mkdirSync(made)
        const drawing = join(made, "plan.dxf")
        copyFileSync(env("TVR_SAMPLE"), drawing)
        const served = await startHost(made, [], drawing)
        try {
            // A tab that only watches (the one opened last drives).
            const watcher = await openPage(context, served.url)
            const page = await openPage(context, served.url)
            await runTvr(page, "85", "8C", {x: 500, y: 300})
            const dropped = join(made, "plan (2).dxf")
            const drop = async () => {
                const bytes = readFileSync(env("TVR_SAMPLE")).toString("base64")
                const transfer = await page.evaluateHandle(bytes => {
                    const data = Uint8Array.from(atob(bytes), c => c.charCodeAt(0))
                    const transfer = new DataTransfer()
                    transfer.items.add(new File([data], "plan.dxf"))
                    return transfer
                }, bytes)
                await page.dispatchEvent("#drawing", "drop", {dataTransfer: transfer})
                await page.locator("#yes").waitFor({state: "visible"})
                assert.match(await page.locator("#bannerText").textContent(),
                             /unsaved changes and no output drawing\.\s*Drop them and open .*plan \(2\)\.dxf\?/)
                assert.ok(existsSync(dropped), "the drawing is kept beside the open one, as plan (2).dxf")
            }
            // No: the drawing stays open with its work, and the file dropped goes again.
            await drop()
            await page.click("#no")
            await settled(page)
            assert.match(await transcript(page), /Not opened: .*plan \(2\)\.dxf; the drawing stays open/)
            assert.equal(existsSync(dropped), false)
            assert.equal(await page.evaluate(() => window.tvrPage.state().modified), true)
            // Yes: the work is dropped, the page shows the drawing dropped, and tvr runs on it.
            await drop()
            const reloaded = [page.waitForEvent("load"), watcher.waitForEvent("load")]
            await page.click("#yes")
            for (const tab of [page, watcher]) {
                await reloaded.shift()
                await tab.waitForFunction(() => window.tvrPage &&
                                          window.tvrPage.labels().length > 0 && !window.tvrPage.busy())
                assert.equal(await tab.locator("#name").textContent(), "plan (2).dxf")
            }
            assert.equal(await watcher.locator("#tvr").isDisabled(), true, "the watcher only watches")
            await watcher.close()
            assert.equal(await page.locator("#name").textContent(), "plan (2).dxf")
            assert.equal(await page.locator("#saveTo").textContent(), "plan (2)_tvr.dxf")
            const placed = await runTvr(page, "78", "77", {x: 600, y: 300})
            await page.click("#save")
            await settled(page)
            const check = spawnSync(python, [env("TVR_CHECK"), join(made, "plan (2)_tvr.dxf"),
                dropped, "78", "100", ...placed], {encoding: "utf8"})
            assert.equal(check.stdout.trim(), "ok", check.stdout + check.stderr)
            assert.deepEqual(readFileSync(dropped), readFileSync(env("TVR_SAMPLE")))
            await page.close()
        } finally {
            await stopHost(served)
        }
    })

    test("the drawing follows a drag of the view and what it brings into view is drawn",
         async () => {
        const page = await openPage(context, host.url)
        await zoomAt(page, await whereDrawn(page, "85"), 6)
        await settled(page)
        // A label out of view that a drag within the view brings to the middle.
        const box = await page.locator("#drawing").boundingBox()
        const inView = ({x, y}, margin) => x > box.x + margin && x < box.x + box.width - margin &&
                                           y > box.y + margin && y < box.y + box.height - margin
        const middle = {x: box.x + box.width / 2, y: box.y + box.height / 2}
        const hidden = (await page.evaluate(() => window.tvrPage.labels().map(l => {
            const x = l.corners.reduce((s, c) => s + c[0], 0) / 4
            const y = l.corners.reduce((s, c) => s + c[1], 0) / 4
            return {handle: l.handle, at: window.tvrPage.clientPoint(x, y)}
        }))).find(({at}) => !inView(at, 0) && Math.abs(at.x - middle.x) < box.width * 0.7 &&
                            Math.abs(at.y - middle.y) < box.height * 0.7)
        assert.ok(hidden, "a label out of view")
        const shown = await whereDrawn(page, "85")
        const shift = {x: middle.x - hidden.at.x, y: middle.y - hidden.at.y}
        const from = {x: middle.x - shift.x / 2, y: middle.y - shift.y / 2}
        await page.mouse.move(from.x, from.y)
        await page.mouse.down()
        for (let i = 1; i <= 8; i++) {
            await page.mouse.move(from.x + shift.x * i / 8, from.y + shift.y * i / 8)
        }
        const moved = await whereDrawn(page, "85")
        assert.ok(Math.abs(moved.x - shown.x - shift.x) < 2 && Math.abs(moved.y - shown.y - shift.y) < 2,
                  `the view moved with the mouse: ${JSON.stringify([shown, moved, shift])}`)
        // Seen within a few seconds (the screen is looked at again until then).
        const seen = async handle => {
            for (let i = 0; i < 30; i++) {
                if (await litOnScreen(page, await whereDrawn(page, handle)) > 0) return true
                await page.waitForTimeout(100)
            }
            return false
        }
        assert.ok(await seen(hidden.handle), "the label brought into view is drawn while the mouse is held")
        // Once the drag ends, the screen shows the view as a frame rendered of it anew would.
        await page.mouse.up()
        await settled(page)
        const at = await whereDrawn(page, hidden.handle)
        const lit = await litOnScreen(page, at)
        await page.evaluate(() => window.tvrPage.ink(0, 0, 1))
        assert.equal(await litOnScreen(page, at), lit)
        await page.close()
    })

    test("labels too small to read are drawn as lines, then as glyphs once zoomed in, " +
         "and picked at any size", async () => {
        // A road plan 100 km across: its labels, 2.5 units high, are about 0.03 pixels high when
        // it is seen whole.
        const made = join(folder, "made")
        mkdirSync(made)
        execFileSync(python, [env("TVR_MAKE_DRAWING"), join(made, "spread.dxf"), "40"])
        const spread = await startHost(folder, [], join(made, "spread.dxf"))
        try {
            const page = await openPage(context, spread.url)
            const labels = await page.evaluate(() => window.tvrPage.labels().map(l => l.handle))
            const drawnAs = handle => page.evaluate(handle => window.tvrPage.drawnAs(handle), handle)
            for (const handle of labels) assert.equal(await drawnAs(handle), "lines", handle)
            // Picked by clicking where it is, as at any other size.
            const label = labels[0]
            await page.click("#tvr")
            await settled(page)
            await page.mouse.move(...Object.values(await whereDrawn(page, label)))
            assert.equal(await page.evaluate(() => window.tvrPage.hover()), label)
            await clickAt(page, await whereDrawn(page, label))
            assert.deepEqual(await page.evaluate(() => window.tvrPage.picked()), [label])
            await page.keyboard.press("Escape")
            await settled(page)
            // Zoomed in at the label until it is 24 pixels high: its glyphs are drawn instead.
            const pixelsPerUnit = () => page.evaluate(() =>
                window.tvrPage.clientPoint(1, 0).x - window.tvrPage.clientPoint(0, 0).x)
            for (let step = 0; step < 200 && await pixelsPerUnit() * 2.5 < 24; step++) {
                await page.mouse.move(...Object.values(await whereDrawn(page, label)))
                await page.mouse.wheel(0, -100)
                await page.waitForTimeout(10)
            }
            await settled(page)
            assert.equal(await drawnAs(label), "glyphs")
            // More ink than a line through it: the outlines of its characters.
            const {x, y} = await whereDrawn(page, label)
            const {ink, length} = await page.evaluate(([label, x, y]) => {
                const {corners} = window.tvrPage.labels().find(l => l.handle === label)
                const [a, b, c] = corners.map(([x, y]) => window.tvrPage.clientPoint(x, y))
                return {ink: window.tvrPage.ink(x, y, 160),
                        length: Math.max(Math.hypot(b.x - a.x, b.y - a.y), Math.hypot(c.x - b.x, c.y - b.y))}
            }, [label, x, y])
            assert.ok(ink > 2 * length, `${ink} lit pixels for a label ${length} pixels long`)
            await page.close()
        } finally {
            await stopHost(spread)
        }
    })

    test("the preview shows a dot where each label lies, in the frame the drawing is fitted to",
         async () => {
        // Two labels, around (0, 0) and (100, 50), in a preview of 200 x 100 pixels: the
        // drawing's extents and a tenth more fill its width, with its middle at the middle.
        const script = await bundledText(`import {drawPreview} from "./src/preview.js"
                                          import {LabelSet} from "./src/label_set.js"
                                          window.preview = (records, w, h) => drawPreview(
                                              new LabelSet(new Float64Array(records).buffer), w, h)`,
                                         {format: "iife"})
        const page = await context.newPage()
        await page.setContent("<!doctype html><body></body>")
        await page.addScriptTag({content: script})
        // A record: the handle's 8 bytes (read as a float here) and four corners.
        const label = (x, y) => [0, x - 1, y - 1, x + 1, y - 1, x + 1, y + 1, x - 1, y + 1]
        const dots = await page.evaluate(records => {
            const canvas = window.preview(records, 200, 100)
            const data = canvas.getContext("2d").getImageData(0, 0, 200, 100).data
            const found = []
            for (let i = 0; i < data.length; i += 4) {
                if (data[i] === 0x9a && data[i + 1] === 0x9a && data[i + 2] === 0x9a) {
                    found.push([(i / 4) % 200, Math.floor(i / 4 / 200)])
                }
            }
            return found
        }, [...label(0, 0), ...label(100, 50)])
        assert.deepEqual(dots, [[187, 6], [12, 93]])
        await page.close()
    })

    test("a hatch that names a pattern without defining it is drawn with that pattern",
         async () => {
        // The worker reads dxf-viewer's patterns (patterns.js) only for such a drawing.
        const drawing = join(folder, "hatched.dxf")
        execFileSync(python, ["-c", `
import sys, ezdxf
doc = ezdxf.new("R2010")
hatch = doc.modelspace().add_hatch(color=3)
hatch.set_pattern_fill("ANSI31", scale=0.5)
hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
hatch.pattern = None
doc.modelspace().add_text("K0+100", height=1, dxfattribs={"insert": (0, 12)})
doc.saveas(sys.argv[1])`, drawing])
        const hatched = await startHost(folder, [], drawing)
        try {
            const messages = [], requested = []
            const page = await openPage(context, hatched.url, page => {
                page.on("console", message => messages.push(message.text()))
                page.on("request", request => requested.push(new URL(request.url()).pathname))
            })
            assert.ok(requested.some(path => path.endsWith("/patterns.js")), requested.join(" "))
            assert.deepEqual(messages.filter(text => /pattern/i.test(text)), [])
            assert.equal(await page.locator("#status").textContent(), "")
            await page.close()
        } finally {
            await stopHost(hatched)
        }
    })

    test("Esc while placing leaves the drawing as it was", async () => {
        const page = await openPage(context, host.url)
        const before = await request(host.url + "api/drawing.dxf")
        await page.click("#tvr")
        await settled(page)
        await clickAt(page, await whereDrawn(page, "85"))
        await clickAt(page, await whereDrawn(page, "8C"))
        await page.mouse.move(300, 300)
        await settled(page)
        assert.equal(await asking(page), "drag")
        await page.keyboard.press("Escape")
        await settled(page)
        assert.equal(await asking(page), "command")
        assert.equal((await request(host.url + "api/drawing.dxf")).body, before.body)
        assert.deepEqual(await page.evaluate(() => window.tvrPage.picked()), [])
        await page.close()
    })

    test("a click on empty paper picks nothing, says so as the terminal does and asks again",
         async () => {
        const page = await openPage(context, host.url)
        await page.click("#tvr")
        await settled(page)
        const prompt = await page.evaluate(() => window.tvrPage.state().prompt)
        assert.match(prompt, /桩号/)
        // Paper well away from every label: the left edge of the drawing's area, half-way down.
        const box = await page.locator("#drawing").boundingBox()
        const paper = {x: box.x + 5, y: box.y + box.height / 2}
        await page.mouse.move(paper.x, paper.y)
        assert.equal(await page.evaluate(() => window.tvrPage.hover()), null)
        const before = (await transcript(page)).length
        await clickAt(page, paper)
        const shown = (await transcript(page)).slice(before)
        // As at the terminal: the answer after the prompt, the host's reason, the prompt again.
        const sent = shown.match(/^ pick (\S+)\n/)
        assert.ok(sent, `the pick is on the command line: ${JSON.stringify(shown)}`)
        assert.equal(shown, ` pick ${sent[1]}\nno label at ${sent[1]}\n${prompt.trimStart()}`)
        assert.equal(await asking(page), "pick")
        assert.equal(await page.locator("#prompt").textContent(), prompt.trim())
        assert.deepEqual(await page.evaluate(() => window.tvrPage.picked()), [])
        // The run goes on: the labels are picked by clicking them.
        await clickAt(page, await whereDrawn(page, "85"))
        assert.deepEqual(await page.evaluate(() => window.tvrPage.picked()), ["85"])
        await clickAt(page, await whereDrawn(page, "8C"))
        assert.equal(await asking(page), "drag")
        await page.keyboard.press("Escape")
        await settled(page)
        assert.equal(await asking(page), "command")
        await page.close()
    })

    test("a refused line stays in the status line past the next polls, until the next action",
         async () => {
        const page = await openPage(context, host.url)
        await page.fill("#line", "x".repeat(70000))
        await page.press("#line", "Enter")
        await settled(page)
        const status = page.locator("#status")
        assert.match(await status.textContent(), /a line is at most 65536 bytes/)
        // The page asks the host for its state every second; two answers shown later, it is there.
        const polls = await page.evaluate(() => window.tvrStats.polls)
        await page.waitForFunction(polls => window.tvrStats.polls >= polls + 2, polls)
        assert.match(await status.textContent(), /a line is at most 65536 bytes/)
        await page.click("#tvr")
        await settled(page)
        assert.equal(await asking(page), "pick")
        assert.doesNotMatch(await status.textContent(), /at most/)
        await page.keyboard.press("Escape")
        await settled(page)
        await page.close()
    })

    test("a second tab takes the session over; the first one only watches", async () => {
        const first = await openPage(context, host.url)
        const second = await openPage(context, host.url)
        await first.click("#tvr")
        await settled(first)
        assert.match(await first.locator("#status").textContent(), /another tab/)
        assert.equal(await first.locator("#tvr").isDisabled(), true)
        assert.equal(await asking(second), "command")
        await first.close()
        await second.close()
    })

    test("requests without the token, from another site or malformed are refused", async () => {
        const origin = new URL(host.url).origin
        const json = {"Content-Type": "application/json"}
        const cases = [
            ["no token", origin + "/api/state", {}, 404],
            ["wrong token", origin + "/t/" + "0".repeat(32) + "/api/drawing.dxf", {}, 404],
            ["foreign Host", host.url + "api/state", {headers: {Host: "attacker.example:80"}}, 403],
            ["foreign Origin", host.url + "api/input",
                {method: "POST", headers: {...json, Origin: "http://attacker.example"}, body: "{}"}, 403],
            ["not JSON", host.url + "api/input", {method: "POST", headers: json, body: "{"}, 400],
            ["form post", host.url + "api/input",
                {method: "POST", headers: {"Content-Type": "text/plain"}, body: "line=tvr"}, 415],
            ["no client", host.url + "api/input",
                {method: "POST", headers: json, body: JSON.stringify({line: "list"})}, 400],
            ["not the driving tab", host.url + "api/input",
                {method: "POST", headers: json, body: JSON.stringify({client: "x", line: "list"})}, 409],
            ["bad since", host.url + "api/state?since=-1", {}, 400],
            ["bad revision", host.url + "api/added?revision=x", {}, 400],
            ["change not kept", host.url + "api/added.dxf?revision=999", {}, 404],
        ]
        for (const [name, url, options, status] of cases) {
            const response = await request(url, options)
            assert.equal(response.status, status, `${name}: ${response.body}`)
            assert.ok(JSON.parse(response.body).error, name)
        }
        assert.equal(host.child.exitCode, null, "the host still runs")
    })
})
