// The page's worker parses drawings with dxf-viewer's parser as dxf_viewer_patches.mjs changes it
// (reading group codes and values from the text itself, src/dxf_scanner.js). Here the changed
// parser and the original read the same files, line ends, odd group codes and broken files
// alike, and give the same drawing or the same error.
//
// Environment: TVR_PAGE_DIR (the page's npm folder), TVR_DRAWINGS (tests/data/drawings),
// TVR_SAMPLE (examples/road_plan.dxf).
import assert from "node:assert/strict"
import {readdirSync, readFileSync} from "node:fs"
import {createRequire} from "node:module"
import {join} from "node:path"
import {test} from "node:test"
import {pathToFileURL} from "node:url"

const env = name => {
    const value = process.env[name]
    if (!value) throw new Error(`${name} is not set`)
    return value
}
const pageDir = env("TVR_PAGE_DIR")
const {build} = createRequire(join(pageDir, "package.json"))("esbuild")
const {dxfViewerPatches} = await import(pathToFileURL(join(pageDir, "dxf_viewer_patches.mjs")))

// dxf-viewer's DxfParser, bundled with the given esbuild plugins.
async function parser(plugins) {
    const out = await build({
        stdin: {contents: 'export {default} from "dxf-viewer/src/parser/DxfParser.js"',
                resolveDir: pageDir},
        bundle: true, format: "esm", write: false, logLevel: "silent", plugins,
    })
    const code = Buffer.from(out.outputFiles[0].text).toString("base64")
    return (await import("data:text/javascript;base64," + code)).default
}

const parse = (Parser, text) => {
    try {
        return new Parser().parseSync(text)
    } catch (e) {
        return {error: e.message}
    }
}

test("the changed parser reads every file as dxf-viewer's own does", async () => {
    const [Original, Changed] = await Promise.all([parser([]), parser([dxfViewerPatches(pageDir)])])
    assert.notEqual(Original, Changed)
    const sample = readFileSync(env("TVR_SAMPLE"), "utf8")
    const cases = [
        ["the sample", sample],
        ["CR LF line ends", sample.replaceAll("\n", "\r\n")],
        ["CR line ends", sample.replaceAll("\n", "\r")],
        ["cut short", sample.slice(0, 5000)],
        ["cut after a group code", sample.slice(0, sample.indexOf("ENTITIES") + 12)],
        ["no line end after EOF", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF"],
        ["nothing after a last group code", "  0\nSECTION\n  2\nENTITIES\n  0"],
        ["empty", ""],
        ["a group code that is no number", "  0\nSECTION\n  2\nENTITIES\nabc\nx\n  0\nEOF\n"],
        ["group codes as parseInt reads them",
         "0x0\nSECTION\n  2 \nENTITIES\n\t0\nLINE\n+8\n0\n 10\n1\n-0\nENDSEC\n00\nEOF\n"],
        ["a huge group code", "  0\nSECTION\n  2\nENTITIES\n99999999999\nx\n  0\nENDSEC\n  0\nEOF\n"],
        ["groups after EOF", "  0\nEOF\n  0\nSECTION\n"],
        ...readdirSync(env("TVR_DRAWINGS")).filter(name => name.endsWith(".dxf")).map(name =>
            [name, readFileSync(join(env("TVR_DRAWINGS"), name), "utf8")]),
    ]
    for (const [name, text] of cases) {
        assert.deepEqual(parse(Changed, text), parse(Original, text), name)
    }
})
