// Every code page drawn right: one road plan saved by ezdxf as R2000 in GBK and in ANSI_1252
// (its Chinese as \U+XXXX escapes), as R2010 and as R2018 (UTF-8), each served by tvrhost and
// opened in chromium. The texts the viewer lays out (the drawing as the page's worker reads it,
// parsed by the page's own parser), the host's outlines of the labels, the first view's frame and
// the drawing as the first view shows it, pixel for pixel, are the same for all four; and a Big5
// and a Shift-JIS drawing draw their characters as the same labels saved in UTF-8 do.
//
// Environment: TVRHOST, TVR_PAGE_DIR, TVR_MAKE_PLANS (make_encoded_plans.py); CHROMIUM;
// TVR_WINE runs the Windows build's tvrhost.exe under Wine (served_host.mjs).
import assert from "node:assert/strict"
import {execFileSync} from "node:child_process"
import {existsSync, mkdirSync, mkdtempSync, rmSync} from "node:fs"
import {tmpdir} from "node:os"
import {join} from "node:path"
import {after, before, describe, test} from "node:test"
import {pathToFileURL} from "node:url"
import {bundled, env, launchChromium} from "./page_test_support.mjs"
import {startHost, stopHost} from "./served_host.mjs"

const pageDir = env("TVR_PAGE_DIR")
const {parserReadsBytes} = await import(pathToFileURL(join(pageDir, "dxf_viewer_build.mjs")).href)
const {default: DxfParser} = await bundled(
    'export {default} from "dxf-viewer/src/parser/DxfParser.js"', [parserReadsBytes(pageDir)])
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3"

// The labels' texts as the viewer takes them: TEXT and MTEXT of the drawing the worker reads.
async function viewerTexts(url) {
    const response = await fetch(url + "api/drawing.dxf?text=utf8")
    assert.equal(response.status, 200)
    const dxf = new DxfParser()._parse(new Uint8Array(await response.arrayBuffer()))
    return dxf.entities.filter(e => e.type === "TEXT" || e.type === "MTEXT").map(e => e.text)
}

describe("every code page drawn right", () => {
    let folder, context

    before(async () => {
        folder = mkdtempSync(join(tmpdir(), "tvr-code-pages-"))
        execFileSync(python, [env("TVR_MAKE_PLANS"), join(folder, "plans")])
        context = await launchChromium(join(folder, "profile"))
    })

    after(async () => {
        await context?.close()
        rmSync(folder, {recursive: true, force: true})
    })

    // What a drawing looks like in the page when it first opens.
    async function opened(name) {
        const served = join(folder, name)
        mkdirSync(served)
        const host = await startHost(served, [], join(folder, "plans", name + ".dxf"))
        const page = await context.newPage()
        try {
            page.setDefaultTimeout(120000)
            await page.setViewportSize({width: 1200, height: 800})
            await page.goto(host.url, {waitUntil: "commit"})
            await page.waitForFunction(() => window.tvrPage && window.tvrPage.labels().length > 0 &&
                                       !window.tvrPage.busy())
            return {
                texts: await viewerTexts(host.url),
                outlines: await page.evaluate(() => window.tvrPage.labels().map(l => l.corners)),
                frame: await page.evaluate(() => [window.tvrPage.clientPoint(0, 0),
                                                  window.tvrPage.clientPoint(100, 100)]),
                picture: await page.locator("#drawing").screenshot(),
            }
        } finally {
            await page.close()
            await stopHost(host)
        }
    }

    test("a road plan is drawn the same in every release and encoding", async () => {
        const reference = await opened("plan_r2018")
        assert.deepEqual(reference.texts, [
            "K0+000",
            "K0+100 桩号",
            "管径∅600 坡度±0.5% 转角45°",
            "{\\fSimSun|b0|i0|c134|p2;K0+200 交点}",
            "\\A1;\\C3;K0+300\\P中桩",
            "本段道路设计速度为每小时六十公里，路基宽度十二米，" +
                "沿线设置排水边沟与挡土墙，施工前应复核全部控制桩位。",
        ])
        for (const name of ["plan_r2000_gbk", "plan_r2000_cp1252", "plan_r2010"]) {
            const seen = await opened(name)
            assert.deepEqual(seen.texts, reference.texts, name)
            assert.deepEqual(seen.outlines, reference.outlines, name)
            assert.deepEqual(seen.frame, reference.frame, name)
            assert.ok(seen.picture.equals(reference.picture), `${name} is drawn as R2018 is`)
        }
    })

    test("Big5 and Shift-JIS drawings show their characters", async () => {
        for (const [kind, texts] of [["big5", ["樁號 K1+200", "道路中線\\P測量樁位"]],
                                     ["sjis", ["測点 K1+200 カーブ", "道路中心線\\Pテスト"]]]) {
            const legacy = await opened(kind + "_r2000")
            const utf8 = await opened(kind + "_r2018")
            assert.deepEqual(legacy.texts, texts, kind)
            assert.deepEqual(utf8.texts, texts, kind)
            assert.deepEqual(legacy.frame, utf8.frame, kind)
            assert.ok(legacy.picture.equals(utf8.picture), `${kind} is drawn as in UTF-8`)
        }
    })
})
