// tvrhost --serve with a drawing as large as users' road plans, in a real browser (Debian's
// chromium, headless, driven by playwright-core): a road plan of 500,000 entities, about 100 MB
// (make_large_drawing.py). The page draws it, shows its labels' extents while it reads it, and is
// used as a person would: zoomed in on each of two labels with the mouse wheel and clicked, the
// copy moved and put down, the drawing saved; check_large_result.py checks the saved file.
//
// Environment as browser_test.mjs's: TVRHOST, TVR_PAGE_DIR, TVR_MAKE_DRAWING, CHROMIUM.
import assert from "node:assert/strict"
import {execFileSync, spawnSync} from "node:child_process"
import {existsSync, mkdtempSync, rmSync} from "node:fs"
import {createRequire} from "node:module"
import {tmpdir} from "node:os"
import {dirname, join} from "node:path"
import {test} from "node:test"
import {fileURLToPath} from "node:url"
import {env} from "./page_test_support.mjs"
import {startHost, stopHost} from "./served_host.mjs"

const {chromium} = createRequire(join(env("TVR_PAGE_DIR"), "package.json"))("playwright-core")
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3"
const here = dirname(fileURLToPath(import.meta.url))

test("a drawing of 500,000 entities: drawn, two labels picked, the copy placed and saved",
     {timeout: 600000}, async () => {
    const folder = mkdtempSync(join(tmpdir(), "tvr-large-"))
    const drawing = join(folder, "plan.dxf")
    execFileSync(python, [env("TVR_MAKE_DRAWING"), drawing, "500000"])
    const host = await startHost(folder, ["-o", join(folder, "out.dxf")], drawing)
    const browser = await chromium.launch({
        executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
        headless: true,
        args: ["--no-sandbox", "--disable-gpu", "--no-first-run",
            "--disable-features=PreloadTopChromeWebUI,WebUIOmniboxPopup,WebUIOmniboxAimPopup"],
    })
    try {
        const page = await browser.newPage({viewport: {width: 1200, height: 800}})
        page.setDefaultTimeout(300000)
        await page.goto(host.url, {waitUntil: "commit"})
        // While it reads the drawing, the page shows its labels' extents.
        await page.waitForFunction(() => window.tvrStats?.firstShownMs !== undefined)
        await page.waitForFunction(() => window.tvrPage.labelCount() === 200000 &&
                                   !window.tvrPage.busy())
        const settled = () => page.waitForFunction(() => !window.tvrPage.busy())
        const labels = await page.evaluate(() =>
            [0, 1000].map(i => window.tvrPage.labelAtIndex(i)))
        const where = label => page.evaluate(({corners}) => window.tvrPage.clientPoint(
            corners.reduce((s, c) => s + c[0], 0) / 4,
            corners.reduce((s, c) => s + c[1], 0) / 4), label)
        const pixelsPerUnit = () => page.evaluate(() =>
            window.tvrPage.clientPoint(1, 0).x - window.tvrPage.clientPoint(0, 0).x)

        await page.click("#tvr")
        await settled()
        for (const label of labels) {
            // Seen whole, then zoomed in on the label until it is about 20 pixels high.
            await page.click("#fit")
            for (let step = 0; step < 300 && await pixelsPerUnit() * 2.5 < 20; step++) {
                const p = await where(label)
                await page.mouse.move(p.x, p.y)
                await page.mouse.wheel(0, -200)
            }
            await settled()
            const p = await where(label)
            await page.mouse.move(p.x, p.y)
            assert.equal(await page.evaluate(() => window.tvrPage.hover()), label.handle)
            await page.mouse.click(p.x, p.y)
            await settled()
        }
        assert.equal(await page.evaluate(() => window.tvrPage.state().asking), "drag")
        for (let i = 0; i < 5; i++) {
            await page.mouse.move(500 + 20 * i, 300 + 10 * i)
            await settled()
        }
        await page.mouse.click(600, 350)
        await settled()
        const placed = await page.evaluate(() => window.tvrPage.labelCount())
        assert.equal(placed, 200001)
        await page.click("#save")
        await settled()
        const clicked = [...(await page.locator("#transcript").textContent())
            .matchAll(/click (-?[\d.]+),(-?[\d.]+)/g)].at(-1).slice(1, 3)
        const {state, text} = await page.evaluate(() => ({
            state: window.tvrPage.state().asking,
            text: document.getElementById("transcript").textContent,
        }))
        assert.equal(state, "command")
        assert.match(text, /Saved .*out\.dxf/)
        const difference = text.match(/"(\d+(?:\.\d+)?)" at/)?.[1]
        assert.ok(difference, "the transcript names the placed label's text")
        const check = spawnSync(python, [join(here, "check_large_result.py"),
            join(folder, "out.dxf"), drawing, labels[0].handle, difference, ...clicked],
        {encoding: "utf8"})
        assert.equal(check.stdout.trim(), "ok", check.stdout + check.stderr)
    } finally {
        await browser.close()
        await stopHost(host)
        rmSync(folder, {recursive: true, force: true})
    }
})
